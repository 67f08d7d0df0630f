#include "batch/iqimagebrowserframe.h"

#include "ui_iqimagebrowserframe.h"

#include "batch/iqbatchdialog.h"
#include "batch/iqbatchoptionframe.h"
#include "batch/tilenamedelegate.h"
#include "common/fileutils.h"
#include "common/iqsettings.h"
#include "convert/batchoptions.h"
#include "convert/iqconvertengine.h"
#include "convert/iqconvertthread.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>

namespace {

// The progress dialog of a batch. Nothing may stop a batch, and the panels must stay out of
// reach while the worker reads the options: Escape and the window's close button do nothing
// until the batch has ended.
class BatchProgressDialog : public QProgressDialog
{
public:
    using QProgressDialog::QProgressDialog;

    void finish()
    {
        ended = true;
        done(QDialog::Accepted);
    }

    void reject() override
    {
        if (ended)
            QProgressDialog::reject();
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (!ended) {
            event->ignore();
            return;
        }
        QProgressDialog::closeEvent(event);
    }

private:
    bool ended = false;
};

} // namespace

IQImageBrowserFrame::IQImageBrowserFrame(QWidget *parent)
    : IQFileBrowserFrame(parent)
    , ui(new Ui::IQImageBrowserFrame)
{
    ui->setupUi(this);
    init();
}

IQImageBrowserFrame::~IQImageBrowserFrame()
{
    // The worker has reported its end before the progress dialog let anyone close the
    // screen, but it may still be returning from its run; at a quit it may still be running,
    // and stops at the next file boundary.
    if (worker) {
        worker->stop();
        worker->wait();
    }
    delete ui;
    delete convertMenu;
}

bool IQImageBrowserFrame::isSupported(const QString &path)
{
    return isSupportedFile(path);
}

void IQImageBrowserFrame::init()
{
    IQFileBrowserFrame::init();
    listWidget = ui->tileListView;
    ui->bottomLine->setStyleSheet(QStringLiteral("background-color: black;"));

    ui->selectTileButn->setText(tr("IDS_ADD_PHOTOS"));
    ui->removeTileButn->setText(tr("IDS_REMOVE_PHOTOS"));
    ui->removeTileButn->setEnabled(false);

    ui->tileListView->setViewMode(QListView::IconMode);
    ui->tileListView->setDragEnabled(false);
    ui->tileListView->setIconSize(QSize(120, 120));
    // A name too long for its tile loses its middle, not its end and suffix, where photos of
    // one camera differ ("IMG_20230812_143501.heic"). The ellipsis stays inside the name in a
    // right-to-left layout too, where one at the end of a Latin name would be drawn at its left
    // and read as a cut-off beginning.
    ui->tileListView->setItemDelegate(new TileNameDelegate(ui->tileListView));
    ui->tileListView->setTextElideMode(Qt::ElideMiddle);
    connect(ui->tileListView, &QListWidget::itemSelectionChanged, this,
            &IQImageBrowserFrame::on_list_selection_changed);

    optionFrame = new IQBatchOptionFrame(nullptr);
    ui->convertFrame->addWidget(optionFrame);

    ui->convertButton->setText(tr("IDS_START_CONVERT"));
    ui->convertButton->setEnabled(false);

    convertMenu = new QMenu(nullptr);
    connect(convertMenu, SIGNAL(triggered(QAction *)), this,
            SLOT(onConvertMenu_Triggered(QAction *)));
    convertSelectedAction = new QAction(convertMenu);
    convertAllAction = new QAction(convertMenu);
    convertMenu->addAction(convertSelectedAction);
    convertMenu->addAction(convertAllAction);
    convertSelectedAction->setText(tr("IDS_CONVERT_SELECT"));
    convertAllAction->setText(tr("IDS_CONVERT_ALL"));
}

bool IQImageBrowserFrame::addFiles(const QStringList &files)
{
    const bool added = IQFileBrowserFrame::addFiles(files);
    ui->convertButton->setEnabled(ui->tileListView->count() > 0);
    return added;
}

void IQImageBrowserFrame::addPhotos()
{
    QStringList chosen;
    if (openHeifFiles(this, chosen, IQSettings::instance()->lastOpenDir(),
                      QFileDialog::ExistingFiles) != QDialog::Accepted
        || chosen.isEmpty())
        return;
    IQSettings::instance()->setLastOpenDir(QFileInfo(chosen.first()).absolutePath());
    QStringList heif;
    for (const QString &path : qAsConst(chosen)) {
        if (isSupportedFile(path))
            heif << path;
    }
    if (!heif.isEmpty())
        addFiles(heif);
}

void IQImageBrowserFrame::startConvert(const QStringList &files)
{
    int result;
    {
        IQBatchDialog dialog;
        result = dialog.exec();
        dialog.setFiles(files);
    }
    if (result != QDialog::Accepted)
        return;

    BatchOptions *options = batchOptions();
    worker = new IQConvertThread(files, options, new IQConvertEngine(options));
    IQConvertThread *thread = worker;
    connect(thread, &IQConvertThread::convertStart, this, &IQImageBrowserFrame::convertStart);
    connect(thread, &IQConvertThread::converting, this, &IQImageBrowserFrame::converting);
    connect(thread, &IQConvertThread::convertFailed, this, &IQImageBrowserFrame::convertFailed);
    connect(thread, &IQConvertThread::convertEnd, this, &IQImageBrowserFrame::convertEnd);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // A quit (SIGTERM, a logout) ends the batch at the next file boundary rather than after
    // every file.
    connect(qApp, &QCoreApplication::aboutToQuit, thread, &IQConvertThread::stop,
            Qt::DirectConnection);
    thread->start(QThread::InheritPriority);
}

void IQImageBrowserFrame::convertStart(int count)
{
    failedFiles.clear();

    auto *dialog = new BatchProgressDialog(tr("IDS_CONVERT"), QString(), 0, count, this);
    // The label shows each file's path as it stands, never as markup.
    if (auto *label = dialog->findChild<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    // The batch ends the dialog, never the bar.
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    dialog->reset();
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setCancelButton(nullptr);
    dialog->setMinimumDuration(5);
    dialog->setMinimumWidth(320);
    dialog->setMaximumWidth(480);
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowCloseButtonHint);
    progressDialog = dialog;

    // converting and convertEnd arrive inside this wait, often within setValue's own event
    // processing: convertEnd only ends the wait, and the dialog goes once it has returned.
    QPointer<IQImageBrowserFrame> self(this);
    QPointer<QProgressDialog> guard(dialog);
    dialog->exec();
    if (!self)
        return;
    progressDialog = nullptr;
    delete guard.data();

    const QStringList failed = failedFiles;
    failedFiles.clear();
    if (!failed.isEmpty())
        reportFailures(failed);
}

void IQImageBrowserFrame::converting(int index, QString file)
{
    if (!progressDialog)
        return;
    progressDialog->setLabelText(file);
    // The dialog grows only so far: a longer path gives way in its folders, so that the file's
    // own name stays in sight; the whole path is the label's tip.
    if (auto *label = progressDialog->findChild<QLabel *>()) {
        const QFontMetrics metrics = label->fontMetrics();
        const int room = label->contentsRect().width();
        if (metrics.horizontalAdvance(file) > room) {
            const QString name = QFileInfo(file).fileName();
            const int nameWidth = metrics.horizontalAdvance(name);
            label->setText(nameWidth < room
                               ? metrics.elidedText(file.left(file.size() - name.size()),
                                                    Qt::ElideMiddle, room - nameWidth)
                                     + name
                               : metrics.elidedText(file, Qt::ElideLeft, room));
        }
        label->setToolTip(file);
    }
    progressDialog->setValue(index);
}

void IQImageBrowserFrame::convertFailed(int index, QString file, int shortfall)
{
    Q_UNUSED(index);
    QString line = QDir::toNativeSeparators(file);
    switch (shortfall) {
    case IQConvertThread::OnlyCoverImage:
        line += QStringLiteral(" (") + tr("IDS_CONVERT_ONLY_COVER") + QLatin1Char(')');
        break;
    case IQConvertThread::FrameUnreadable:
        line += QStringLiteral(" (") + tr("IDS_CONVERT_FRAME_UNREADABLE") + QLatin1Char(')');
        break;
    default:
        break;
    }
    failedFiles << line;
}

void IQImageBrowserFrame::convertEnd(QStringList files)
{
    Q_UNUSED(files);
    if (progressDialog)
        static_cast<BatchProgressDialog *>(progressDialog)->finish();
}

void IQImageBrowserFrame::reportFailures(const QStringList &failed)
{
    QStringList lines;
    for (int i = 0; i < failed.size() && i < FailuresNamed; ++i)
        lines << failed.at(i);
    QString text = tr("IDS_CONVERT_FAILED") + QLatin1String("\n\n") + lines.join(QLatin1Char('\n'));
    // The count takes its language's plural form and the locale's digits.
    if (failed.size() > FailuresNamed)
        text += QLatin1Char('\n') + tr("IDS_CONVERT_FAILED_MORE", nullptr, failed.size() - FailuresNamed);
    QMessageBox::warning(this, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok);
}

void IQImageBrowserFrame::on_selectTileButn_clicked()
{
    addPhotos();
}

void IQImageBrowserFrame::on_removeTileButn_clicked()
{
    removeSelected();
    ui->convertButton->setEnabled(ui->tileListView->count() > 0);
}

void IQImageBrowserFrame::on_list_selection_changed()
{
    if (!ui->tileListView->selectedItems().isEmpty()) {
        ui->removeTileButn->setEnabled(true);
        ui->convertButton->setMenu(convertMenu);
    } else {
        ui->removeTileButn->setEnabled(false);
        ui->convertButton->setMenu(nullptr);
    }
}

void IQImageBrowserFrame::on_tileListView_itemDoubleClicked(QListWidgetItem *item)
{
    emit browserItems(this, fileList, ui->tileListView->row(item));
}

void IQImageBrowserFrame::on_convertButton_clicked()
{
    startConvert(fileList);
}

void IQImageBrowserFrame::onConvertMenu_Triggered(QAction *action)
{
    if (action == convertAllAction)
        startConvert(fileList);
    else if (action == convertSelectedAction)
        startConvert(selectedFiles());
}
