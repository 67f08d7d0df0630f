#pragma once

#include <QFrame>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QIcon>
#include <QSet>
#include <QSize>
#include <QStringList>
#include <QThreadPool>

#include <vector>

class IQIconReadThread;
class QListWidget;
class QListWidgetItem;

// A frame that shows one 120 x 140 tile per file in a list widget: the file name at once and
// a thumbnail once a task of the frame's own pool has read it. The derived page supplies the
// list widget in its init.
class IQFileBrowserFrame : public QFrame
{
    Q_OBJECT

public:
    explicit IQFileBrowserFrame(QWidget *parent = nullptr);
    ~IQFileBrowserFrame() override;

    virtual bool isSupported(const QString &path);
    // Takes the selected tiles away; a thumbnail still being read for them is dropped.
    virtual void removeSelected();
    // Adds one tile per path that is not listed yet (compared exactly, letter case included)
    // and whose file is not listed by another path (a link, "./"), and starts reading its
    // thumbnail. Returns true.
    virtual bool addFiles(const QStringList &files);
    virtual void init();

    // Paths of the selected tiles, in the order the list widget reports them.
    QStringList selectedFiles() const;

    // Puts a thumbnail on the tile whose task has this serial number; a report for a tile that
    // is gone is dropped.
    void onIconReadFinished(quint64 taskSerial, QIcon tileIcon, QSize originalSize);

protected:
    QThreadPool pool;
    QStringList fileList;
    QListWidget *listWidget = nullptr;

private:
    QListWidgetItem *tileOfTask(quint64 taskSerial) const;
    // Stops a task whose tile goes away: a queued one is taken back and deleted, a running one
    // is kept until no pool thread runs any more.
    void retireTask(IQIconReadThread *task);
    void deleteFinishedRetired();

    // The listed paths, and the tile of each task by its serial number: a screen of ten
    // thousand photos finds a path or a tile without going through every tile.
    QSet<QString> listedPaths;
    // The listed files (device and inode) that could be looked up when they were added, with
    // the path each was listed by.
    QHash<QString, QString> listedFiles;
    QHash<quint64, QListWidgetItem *> tilesBySerial;
    // Removed tiles' tasks that may still be running.
    std::vector<IQIconReadThread *> retiredTasks;
    // Retired tasks that have returned, deleted through the event queue so that a result they
    // posted is delivered (and dropped) first.
    QList<QPointer<IQIconReadThread>> dyingTasks;
};
