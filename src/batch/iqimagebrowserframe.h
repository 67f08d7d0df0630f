#pragma once

#include "batch/iqfilebrowserframe.h"

#include <QPointer>
#include <QStringList>

class IQBatchOptionFrame;
class IQConvertThread;
class QAction;
class QListWidgetItem;
class QMenu;
class QProgressDialog;

namespace Ui {
class IQImageBrowserFrame;
}

// The batch screen: tiles of the photos to convert, the option panel with the edit chain at
// the right, and the buttons that add and remove photos and start a batch.
class IQImageBrowserFrame : public IQFileBrowserFrame
{
    Q_OBJECT

public:
    explicit IQImageBrowserFrame(QWidget *parent = nullptr);
    ~IQImageBrowserFrame() override;

    bool isSupported(const QString &path) override;
    bool addFiles(const QStringList &files) override;
    void init() override;

    // Runs the open dialog and adds the HEIF files chosen.
    void addPhotos();
    // Runs the batch dialog and, when it is accepted, converts files in a worker thread under
    // a progress dialog.
    void startConvert(const QStringList &files);

    // How many failed files a warning names before it only counts the rest.
    static constexpr int FailuresNamed = 5;

signals:
    void browserItems(QFrame *frame, QStringList list, int index);
    void back(QFrame *frame);

public slots:
    void convertStart(int count);
    void converting(int index, QString file);
    // shortfall is an IQConvertThread::Shortfall: a file written short of what it holds is
    // named with the reason.
    void convertFailed(int index, QString file, int shortfall = 0);
    void convertEnd(QStringList files);

private slots:
    void on_selectTileButn_clicked();
    void on_removeTileButn_clicked();
    void on_tileListView_itemDoubleClicked(QListWidgetItem *item);
    void on_convertButton_clicked();
    void onConvertMenu_Triggered(QAction *action);

private:
    void on_list_selection_changed();
    void reportFailures(const QStringList &failed);

    Ui::IQImageBrowserFrame *ui;
    IQBatchOptionFrame *optionFrame = nullptr;
    QProgressDialog *progressDialog = nullptr;
    QMenu *convertMenu = nullptr;
    QAction *convertSelectedAction = nullptr;
    QAction *convertAllAction = nullptr;
    // Files of the running batch that could not be converted fully, each with the reason
    // when there is one.
    QStringList failedFiles;
    // The last batch's worker, until it has deleted itself.
    QPointer<IQConvertThread> worker;
};
