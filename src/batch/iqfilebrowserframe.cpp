#include "batch/iqfilebrowserframe.h"

#include "common/fileutils.h"
#include "imageio/iqiconreadthread.h"

#include <QFileInfo>
#include <QListWidget>
#include <QListWidgetItem>

#include <algorithm>

namespace {

constexpr int TaskRole = Qt::UserRole + 1;
constexpr int PathRole = Qt::UserRole + 2;
// The serial number of the tile's task: reports find their tile by it.
constexpr int SerialRole = Qt::UserRole + 3;
// The file the tile's path reached when it was added (fileIdentity()), empty when none did.
constexpr int FileRole = Qt::UserRole + 4;

IQIconReadThread *taskOf(const QListWidgetItem *item)
{
    return item->data(TaskRole).value<IQIconReadThread *>();
}

} // namespace

IQFileBrowserFrame::IQFileBrowserFrame(QWidget *parent)
    : QFrame(parent)
{
    qRegisterMetaType<IQIconReadThread *>("IQIconReadThread*");
    pool.setMaxThreadCount(5);
}

IQFileBrowserFrame::~IQFileBrowserFrame()
{
    // Stop every task first, so the wait below covers only the ones already decoding.
    std::vector<IQIconReadThread *> tasks;
    if (listWidget) {
        for (int row = 0; row < listWidget->count(); ++row) {
            if (IQIconReadThread *task = taskOf(listWidget->item(row))) {
                task->aborted = true;
                tasks.push_back(task);
            }
        }
    }
    for (IQIconReadThread *task : retiredTasks)
        task->aborted = true;
    pool.clear();
    pool.waitForDone();
    for (IQIconReadThread *task : tasks)
        delete task;
    for (IQIconReadThread *task : retiredTasks)
        delete task;
    for (const QPointer<IQIconReadThread> &task : qAsConst(dyingTasks))
        delete task.data();
    if (listWidget) {
        for (int row = 0; row < listWidget->count(); ++row)
            listWidget->item(row)->setData(TaskRole, QVariant());
    }
}

bool IQFileBrowserFrame::isSupported(const QString &path)
{
    Q_UNUSED(path);
    return true;
}

void IQFileBrowserFrame::init()
{
}

bool IQFileBrowserFrame::addFiles(const QStringList &files)
{
    if (!listWidget)
        return true;
    deleteFinishedRetired();
    for (const QString &path : files) {
        // Paths name files exactly: IMG.heic and img.heic are two files here. One file by
        // another path (a linked folder, a hard link, "./") is the same photo.
        if (listedPaths.contains(path))
            continue;
        const QString identity = fileIdentity(path);
        // A listed file that was deleted since may have left its number to a new one.
        if (!identity.isEmpty() && listedFiles.contains(identity)
            && fileIdentity(listedFiles.value(identity)) == identity)
            continue;
        fileList.append(path);
        listedPaths.insert(path);
        if (!identity.isEmpty())
            listedFiles.insert(identity, path);

        auto *item = new QListWidgetItem(QFileInfo(path).fileName());
        item->setData(Qt::TextAlignmentRole, int(Qt::AlignHCenter | Qt::AlignVCenter));
        item->setSizeHint(QSize(120, 140));
        listWidget->addItem(item);

        auto *task = new IQIconReadThread(path, fileList.size() - 1);
        task->setAutoDelete(false);
        task->setShownSize(listWidget->iconSize());
        // The report carries the task's serial number, not its row: rows move when tiles are
        // removed, and a report already queued when its task is retired is still delivered.
        const quint64 serial = task->serial();
        connect(task, &IQIconReadThread::readFinished, this,
                [this, serial](QIcon tileIcon, int, QSize originalSize) {
                    onIconReadFinished(serial, tileIcon, originalSize);
                });
        item->setData(TaskRole, QVariant::fromValue(task));
        item->setData(SerialRole, serial);
        item->setData(PathRole, path);
        item->setData(FileRole, identity);
        tilesBySerial.insert(serial, item);
        pool.start(task, 0);
    }
    return true;
}

void IQFileBrowserFrame::removeSelected()
{
    if (!listWidget)
        return;
    const QList<QListWidgetItem *> selected = listWidget->selectedItems();
    // The selection goes first, in one change: a selected tile that goes is a change of the
    // selection each time, and thousands of them kept the screen busy for seconds.
    listWidget->clearSelection();
    QSet<QString> removed;
    for (QListWidgetItem *item : selected) {
        if (IQIconReadThread *task = taskOf(item)) {
            tilesBySerial.remove(item->data(SerialRole).toULongLong());
            item->setData(TaskRole, QVariant());
            item->setData(SerialRole, QVariant());
            retireTask(task);
        }
        const QString path = item->data(PathRole).toString();
        removed.insert(path);
        listedPaths.remove(path);
        const QString identity = item->data(FileRole).toString();
        if (listedFiles.value(identity) == path)
            listedFiles.remove(identity);
        delete item;
    }
    fileList.erase(std::remove_if(fileList.begin(), fileList.end(),
                                  [&removed](const QString &path) { return removed.contains(path); }),
                   fileList.end());
    deleteFinishedRetired();
}

QStringList IQFileBrowserFrame::selectedFiles() const
{
    QStringList paths;
    if (!listWidget)
        return paths;
    const QList<QListWidgetItem *> selected = listWidget->selectedItems();
    for (const QListWidgetItem *item : selected)
        paths << item->data(PathRole).toString();
    return paths;
}

void IQFileBrowserFrame::onIconReadFinished(quint64 taskSerial, QIcon tileIcon,
                                            QSize originalSize)
{
    if (!listWidget)
        return;
    // A report belongs to the tile that holds its task; a tile that is gone gets nothing.
    if (QListWidgetItem *item = tileOfTask(taskSerial)) {
        item->setIcon(tileIcon);
        // One pass, so that a % in the file name is not taken for a marker.
        item->setToolTip(plainToolTip(QStringLiteral("%1\r\n%2 x %3")
                                          .arg(item->text(), QString::number(originalSize.width()),
                                               QString::number(originalSize.height()))));
    }
    deleteFinishedRetired();
}

QListWidgetItem *IQFileBrowserFrame::tileOfTask(quint64 taskSerial) const
{
    QListWidgetItem *item = tilesBySerial.value(taskSerial);
    if (item && taskOf(item) && item->data(SerialRole).toULongLong() == taskSerial)
        return item;
    return nullptr;
}

void IQFileBrowserFrame::retireTask(IQIconReadThread *task)
{
    task->aborted = true;
    if (pool.tryTake(task)) {
        delete task;
        return;
    }
    // Running or done: its result, if any, finds no tile any more.
    disconnect(task, nullptr, this, nullptr);
    retiredTasks.push_back(task);
}

void IQFileBrowserFrame::deleteFinishedRetired()
{
    // A task may only be deleted once no pool thread can still be inside its run(); with no
    // thread active, every task that was not taken back has returned.
    dyingTasks.removeAll(nullptr);
    if (retiredTasks.empty() || pool.activeThreadCount() != 0)
        return;
    for (IQIconReadThread *task : retiredTasks) {
        task->deleteLater();
        dyingTasks.append(task);
    }
    retiredTasks.clear();
}
