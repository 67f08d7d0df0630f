#include "editing/iqeditingframe.h"

#include "batch/iqbatchmoduleframe.h"
#include "common/fileutils.h"
#include "common/iqsettings.h"
#include "common/screencolour.h"
#include "convert/batchoptions.h"
#include "convert/iqconvertengine.h"
#include "editing/exportoptions.h"
#include "editing/iqexportdialog.h"
#include "editing/iqexportthread.h"
#include "imageio/heifdecoderpool.h"
#include "imageio/imagereleaser.h"
#include "imageio/iqiconreadthread.h"
#include "imageio/iqimageconvertthread.h"
#include "imageio/iqimagefile.h"
#include "imageio/iqimagereadthread.h"
#include "imageio/qmovieproxy.h"
#include "view/qdoubleslider.h"
#include "view/videoslider.h"
#include "view/viewerwidget.h"
#include "widgets/qwaitingdialog.h"

#include "ui_iqeditingframe.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidgetItem>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QProgressDialog>
#include <QScrollBar>
#include <QSet>
#include <QThread>

#include <utility>

namespace {

constexpr int TaskRole = Qt::UserRole + 1;
constexpr int PathRole = Qt::UserRole + 2;
// The serial number of the tile's thumbnail task: reports find their tile by it.
constexpr int SerialRole = Qt::UserRole + 3;

// Keeps a dialog up while its worker borrows the page's data: neither Escape nor a request to
// close ends it. Only endWhenFinished ends it, when the worker is done.
class HoldOpen : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            return true;
        return QObject::eventFilter(watched, event);
    }
};

// What a worker still running at a quit does: one that writes the user's file finishes, one
// that only reads for the screen has its HEIF requests given up, so the program need not wait
// for a decode nobody will see.
enum class AtQuit { Finish, GiveUp };

// Starts the worker and runs the dialog modally until the worker's finished ends it. The worker
// deletes itself afterwards.
void runWhileWorking(QDialog &dialog, QThread *worker, AtQuit atQuit = AtQuit::Finish)
{
    HoldOpen hold;
    dialog.installEventFilter(&hold);
    QPointer<QThread> running(worker);
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    QObject::connect(worker, &QThread::finished, &dialog, [&dialog]() { dialog.done(0); });
    worker->start(QThread::InheritPriority);
    dialog.exec();
    dialog.removeEventFilter(&hold);
    // Quitting the application ends every event loop, this dialog's too, while the worker may
    // still be using the page's data and writing the user's file: it is let finish. The program
    // is on its way out meanwhile, so nothing of it stays on the screen while it waits. A read
    // (a sequence's first frame takes up to a second, a helper that hangs on a crafted file
    // until it is given up) ends at once instead, its helper ended.
    if (running && !running->isFinished()) {
        if (QWidget *window = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr)
            window->hide();
        dialog.hide();
        HeifDecoderPool &helpers = HeifDecoderPool::instance();
        if (atQuit == AtQuit::GiveUp)
            helpers.abandon(running);
        running->wait();
        if (atQuit == AtQuit::GiveUp)
            helpers.resume(running);
    }
}

// Numbers on the page are written in the digits of the widgets' locale, as its spin boxes and
// progress bars write theirs, without group separators.
QString pageNumber(const QWidget *widget, int value)
{
    QLocale locale = widget->locale();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value);
}

// Width and height in the page's digits.
QString dimensions(const QWidget *widget, int width, int height)
{
    // The letter x would bind the two numbers into one left-to-right run, which a right-to-left
    // line shows height first; the multiplication sign keeps width first in either direction.
    const QString by = widget->isRightToLeft() ? QStringLiteral(" \u00d7 ") : QStringLiteral(" x ");
    return pageNumber(widget, width) + by + pageNumber(widget, height);
}

QString sizeText(const QWidget *widget, int width, int height)
{
    return dimensions(widget, width, height) + QLatin1Char(' ')
           + QCoreApplication::translate("IQEditingFrame", "IDS_PIX");
}

} // namespace

IQEditingFrame::IQEditingFrame(QWidget *parent)
    : IQImageFrameV2(parent)
    , ui(new Ui::IQEditingFrame)
    , currentRow(0)
    , playing(false)
    , applySettings(false)
{
    pool.setMaxThreadCount(5);
    ui->setupUi(this);
    initUi();
    qRegisterMetaType<IQImageFile *>("IQImageFile*");
}

IQEditingFrame::~IQEditingFrame()
{
    // The base deletes the view after this part of the page is gone: nothing of the view may
    // reach the page's slots or hook any more.
    stopSequence();
    if (viewer)
        viewer->disconnect(this);
    disconnect(ui->fileListWidget->horizontalScrollBar(), nullptr, this, nullptr);
    // Tasks still queued are taken back; running ones are waited for before any is freed.
    for (int row = 0; row < ui->fileListWidget->count(); ++row) {
        auto *task = ui->fileListWidget->item(row)->data(TaskRole).value<IQIconReadThread *>();
        retireTask(task);
    }
    // The page goes with the program: thumbnails still being read give their HEIF requests up
    // rather than hold the program until they are done.
    QList<QThread *> givenUp;
    for (IQIconReadThread *task : qAsConst(retiredTasks)) {
        if (QThread *thread = task->runningOn()) {
            HeifDecoderPool::instance().abandon(thread);
            givenUp.append(thread);
        }
    }
    pool.waitForDone();
    for (QThread *thread : qAsConst(givenUp))
        HeifDecoderPool::instance().resume(thread);
    qDeleteAll(retiredTasks);
    retiredTasks.clear();
    delete ui;
    qDeleteAll(files);
    files.clear();
}

void IQEditingFrame::initUi()
{
    ui->workspaceLine->setStyleSheet(QStringLiteral("background-color: black;"));

    ui->fileListWidget->setMovement(QListView::Static);
    ui->fileListWidget->setViewMode(QListView::IconMode);
    ui->fileListWidget->setWrapping(false);
    ui->fileListWidget->setMaximumHeight(80);
    // The thumbnails take the strip's whole height. Once more files are open than fit across,
    // the scroll bar gets room of its own under them rather than covering their lower part.
    QListWidget *strip = ui->fileListWidget;
    QScrollBar *stripBar = strip->horizontalScrollBar();
    const int tilesHeight = strip->maximumHeight();
    connect(stripBar, &QScrollBar::rangeChanged, this,
            [strip, stripBar, tilesHeight](int minimum, int maximum) {
                const int bar = maximum > minimum ? stripBar->sizeHint().height() : 0;
                strip->setFixedHeight(tilesHeight + bar);
            });

    ui->applyCheckBox->setToolTip(tr("IDS_APPLY_SETTINGS"));

    ui->nextFrameButton->setIcon(QIcon(QStringLiteral(":/wc/icon/skip-forward24.png")));
    ui->nextFrameButton->setFlat(true);
    ui->nextFrameButton->setIconSize(QSize(20, 20));
    ui->nextFrameButton->setFocusPolicy(Qt::NoFocus);

    ui->prevFrameButton->setIcon(QIcon(QStringLiteral(":/wc/icon/skip-backwards24.png")));
    ui->prevFrameButton->setFlat(true);
    ui->prevFrameButton->setIconSize(QSize(20, 20));
    ui->prevFrameButton->setFocusPolicy(Qt::NoFocus);

    ui->pauseButton->setIcon(QIcon(QStringLiteral(":/wc/icon/play24.png")));
    ui->pauseButton->setFlat(true);
    ui->pauseButton->setIconSize(QSize(20, 20));

    updateDirectionalPictures();
    ui->backButton->setFlat(true);
    ui->backButton->setIconSize(QSize(12, 12));
    ui->backButton->setText(tr("IDS_BACK"));
    ui->backButton->setFocusPolicy(Qt::NoFocus);

    ui->exportButton->setText(tr("IDS_EXPORT"));
    ui->exportButton->setFocusPolicy(Qt::NoFocus);
    updateExportButton();

    // The name takes the room between the buttons, whatever its length, and is centred in it;
    // a long one never widens the page beyond the window or pushes the buttons aside.
    ui->nameLabel->setSizePolicy(QSizePolicy::Ignored, ui->nameLabel->sizePolicy().verticalPolicy());
    ui->nameLabel->setAlignment(Qt::AlignCenter);
    ui->horizontalLayout->setStretchFactor(ui->nameLabel, 1);
    ui->nameLabel->installEventFilter(this);

    sequenceNoteLabel = new QLabel(this);
    sequenceNoteLabel->setObjectName(QStringLiteral("sequenceNoteLabel"));
    sequenceNoteLabel->setText(tr("IDS_ONLY_COVER_SHOWN"));
    sequenceNoteLabel->hide();
    ui->horizontalLayout_2->insertWidget(ui->horizontalLayout_2->indexOf(ui->sizeLabel) + 1, sequenceNoteLabel);

    // Playback buttons, the frame bar and its counter keep the direction of a tape in every
    // language, as media controls do; the rest of the page follows the layout direction.
    ui->pageFrame->setLayoutDirection(Qt::LeftToRight);

    updatePlayControls(nullptr);
    setupViewer(ui->graphicsLayout);
    setZoomSlider(ui->zoomSlider);
}

void IQEditingFrame::setZoomActions(QAction *actualSize, QAction *fitIn, QAction *zoomIn,
                                    QAction *zoomOut)
{
    actualSizeAction = actualSize;
    fitInAction = fitIn;
    zoomInAction = zoomIn;
    zoomOutAction = zoomOut;
}

IQImageFile *IQEditingFrame::currentFile() const
{
    return currentRow >= 0 && currentRow < files.size() ? files.at(currentRow) : nullptr;
}

void IQEditingFrame::setItems(const QStringList &paths, int index)
{
    const bool wasEmpty = files.isEmpty();
    const int existing = files.size();

    // Known by a set, not by going through a page of thousands for each path.
    QSet<QString> known;
    known.reserve(existing);
    for (int i = 0; i < existing; ++i)
        known.insert(files.at(i)->absoluteFilePath().toCaseFolded());
    QStringList added;
    for (const QString &path : paths)
        if (!known.contains(path.toCaseFolded()))
            added.append(path);

    for (const QString &path : added) {
        auto *file = new IQImageFile(path);
        files.append(file);

        auto *item = new QListWidgetItem;
        item->setData(Qt::SizeHintRole, QSize(80, 80));
        item->setToolTip(plainToolTip(file->fileName()));
        item->setText(file->fileName());
        ui->fileListWidget->addItem(item);

        const int row = ui->fileListWidget->count() - 1;
        auto *task = new IQIconReadThread(file->absoluteFilePath(), row);
        task->setAutoDelete(false);
        task->setShownSize(ui->fileListWidget->iconSize());
        // The report is matched to its tile by the task's serial number: a report of a task of
        // an earlier opening finds no tile, even when a new task took its address or its row.
        const quint64 serial = task->serial();
        connect(task, &IQIconReadThread::readFinished, this,
                [this, serial](QIcon icon, int, QSize originalSize) {
                    onIconReadFinished(serial, icon, originalSize);
                    disposeRetiredTasks();
                },
                Qt::QueuedConnection);
        item->setData(TaskRole, QVariant::fromValue(task));
        item->setData(SerialRole, serial);
        item->setData(PathRole, file->absoluteFilePath());
        stripRows.insert(serial, row);
        pool.start(task, 0);
    }

    if (wasEmpty && !files.isEmpty())
        ui->fileListWidget->setCurrentRow(index);
}

void IQEditingFrame::onIconReadFinished(quint64 taskSerial, QIcon tileIcon, QSize originalSize)
{
    // Found by its serial number, not by going through a strip of thousands.
    const int row = stripRows.value(taskSerial, -1);
    if (row < 0 || row >= ui->fileListWidget->count() || row >= files.size())
        return;
    QListWidgetItem *item = ui->fileListWidget->item(row);
    if (item->data(SerialRole).toULongLong() != taskSerial)
        return;
    item->setIcon(tileIcon);
    item->setText(QString());
    // One pass, so that a % in the file name is not taken for a marker; the size is written as
    // the size label writes it.
    item->setToolTip(plainToolTip(QStringLiteral("%1\r\n%2").arg(
        files.at(row)->fileName(), dimensions(this, originalSize.width(), originalSize.height()))));
}

void IQEditingFrame::on_fileListWidget_currentRowChanged(int row)
{
    currentRow = row;
    if (row >= 0 && row < files.size())
        readImageFile(files.at(row), 0);
}

void IQEditingFrame::readImageFile(IQImageFile *file, int index)
{
    QWaitingDialog dialog(this);
    auto *thread = new IQImageReadThread(file, index, applySettings);
    if (viewer) {
        const QWidget *viewport = viewer->imageViewer()->viewport();
        thread->setShownArea(viewport->size() * viewport->devicePixelRatioF());
    }
    connect(thread, &IQImageReadThread::readStaticFinished, this,
            &IQEditingFrame::onReadStaticFinished);
    connect(thread, &IQImageReadThread::readAnimationFinished, this,
            &IQEditingFrame::onReadAnimationFinished);
    dialog.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    runWhileWorking(dialog, thread, AtQuit::GiveUp);
}

void IQEditingFrame::stopSequence()
{
    playing = false;
    disconnect(viewer, SIGNAL(durationChanged(int,int)), this, SLOT(durationChanged(int,int)));
    disconnect(viewer, SIGNAL(frameChanged(int,QImage)), this, SLOT(frameChanged(int,QImage)));
    disconnect(viewer, SIGNAL(animationPaused(bool)), this, SLOT(animationPaused(bool)));
    viewer->setFrameHook(nullptr, nullptr);
    ImageReleaser::release(std::exchange(uneditedFrame, QImage()));
    frameEdited = false;
}

void IQEditingFrame::setSizeLabel(const QImage &image)
{
    ui->sizeLabel->setText(image.isNull() ? QString() : sizeText(this, image.width(), image.height()));
}

void IQEditingFrame::updateExportButton()
{
    // An empty page, a file that could not be read or a frame that could not be decoded.
    ui->exportButton->setEnabled(currentFile() && !image().isNull());
}

void IQEditingFrame::showSequenceNote(const IQImageFile *file)
{
    sequenceNoteLabel->setVisible(file && file->hasSequenceTrack());
}

void IQEditingFrame::onReadStaticFinished(IQImageFile *imageFile, QImage image,
                                          QImage convertedImage, bool update, QImage shownImage)
{
    Q_UNUSED(update);
    // A file that is no longer selected is not shown in place of the one that is.
    if (imageFile != currentFile())
        return;
    stopSequence();
    ImageReleaser::release(std::exchange(sourceImage, image));
    setImage(convertedImage.isNull() ? image : convertedImage, shownImage);
    showName(imageFile ? imageFile->fileName() : QString());
    setSizeLabel(image.isNull() ? QImage() : this->image());
    showSequenceNote(image.isNull() ? nullptr : imageFile);
    updatePlayControls(imageFile);
    updateExportButton();
    emit imageChanged(&currentImage);
}

void IQEditingFrame::onReadAnimationFinished(IQImageFile *imageFile, QMovieProxy *movie)
{
    if (imageFile != currentFile()) {
        delete movie;
        return;
    }
    // The view frees a movie it refuses, so everything needed from it is read first.
    bool valid = movie && movie->isValid();
    const QRect frameRect = valid ? movie->frameRect() : QRect();
    // A GIF or WebP cut off before its first picture opens all the same, with no frame and no
    // size: there is nothing of it to show or to play. (A sequence whose first picture alone is
    // refused still plays the others.)
    if (valid && frameRect.isEmpty() && movie->frameCount() < 1) {
        delete movie;
        movie = nullptr;
        valid = false;
    }

    connect(viewer, SIGNAL(durationChanged(int,int)), this, SLOT(durationChanged(int,int)),
            Qt::UniqueConnection);
    connect(viewer, SIGNAL(frameChanged(int,QImage)), this, SLOT(frameChanged(int,QImage)),
            Qt::UniqueConnection);
    connect(viewer, SIGNAL(animationPaused(bool)), this, SLOT(animationPaused(bool)),
            Qt::UniqueConnection);
    viewer->setFrameHook(&IQEditingFrame::convertFrame, this);
    setAnimation(movie);
    movie = nullptr;

    showName(imageFile ? imageFile->fileName() : QString());
    showSequenceNote(valid ? imageFile : nullptr);
    if (valid) {
        ui->sizeLabel->setText(sizeText(this, frameRect.width(), frameRect.height()));
        updatePlayControls(imageFile);
    } else {
        // Nothing of the new file is shown: the previous picture must not stay behind as if
        // it were this file's, neither on screen nor as the source of an export.
        stopSequence();
        closeImage();
        ImageReleaser::release(std::exchange(sourceImage, QImage()));
        ui->sizeLabel->clear();
        updatePlayControls(nullptr);
    }
    updateExportButton();
    emit imageChanged(&currentImage);
}

void IQEditingFrame::updateDirectionalPictures()
{
    // The preview switch is drawn like the panels' switches, "on" towards the trailing side.
    ui->applyCheckBox->setStyleSheet(
        IQBatchModuleFrame::headerCheckStyleSheet(ui->applyCheckBox->layoutDirection()));

    // The arrow points the way back: to the left, or to the right in a right-to-left layout.
    QImage arrow(QStringLiteral(":/wc/icon/back.png"));
    if (ui->backButton->isRightToLeft())
        arrow = arrow.mirrored(true, false);
    ui->backButton->setIcon(QIcon(QPixmap::fromImage(arrow)));
}

void IQEditingFrame::changeEvent(QEvent *event)
{
    IQImageFrameV2::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        updateDirectionalPictures();
}

bool IQEditingFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->nameLabel
        && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        fitName();
    return IQImageFrameV2::eventFilter(watched, event);
}

void IQEditingFrame::showName(const QString &name)
{
    shownName = name;
    fitName();
}

void IQEditingFrame::fitName()
{
    QLabel *label = ui->nameLabel;
    const QString shown =
        label->fontMetrics().elidedText(shownName, Qt::ElideMiddle, label->contentsRect().width());
    label->setText(shown);
    label->setToolTip(shown == shownName ? QString() : plainToolTip(shownName));
}

void IQEditingFrame::on_backButton_clicked()
{
    clearItems();
    emit editFinished();
}

void IQEditingFrame::retireTask(IQIconReadThread *task)
{
    if (!task)
        return;
    task->abort();
    if (pool.tryTake(task))
        delete task;
    else
        retiredTasks.append(task);
}

void IQEditingFrame::disposeRetiredTasks()
{
    // Once the pool runs nothing, no retired task is running any more.
    if (retiredTasks.isEmpty() || !pool.waitForDone(0))
        return;
    qDeleteAll(retiredTasks);
    retiredTasks.clear();
}

void IQEditingFrame::clearItems()
{
    closeImage();
    showSequenceNote(nullptr);
    disconnect(ui->fileListWidget, SIGNAL(currentRowChanged(int)), this,
               SLOT(on_fileListWidget_currentRowChanged(int)));
    for (int row = 0; row < ui->fileListWidget->count(); ++row) {
        auto *task = ui->fileListWidget->item(row)->data(TaskRole).value<IQIconReadThread *>();
        retireTask(task);
    }
    ui->fileListWidget->clear();
    stripRows.clear();
    connect(ui->fileListWidget, SIGNAL(currentRowChanged(int)), this,
            SLOT(on_fileListWidget_currentRowChanged(int)));
    stopSequence();
    ImageReleaser::release(std::exchange(sourceImage, QImage()));
    qDeleteAll(files);
    files.clear();
    updateExportButton();
    disposeRetiredTasks();
}

// ---------------------------------------------------------------------------------------------
// Playback, preview and export

void IQEditingFrame::updatePlayControls(IQImageFile *file)
{
    ui->pageFrame->hide();
    if (!file || file->kind() != 2) {
        if (viewer) {
            disconnect(ui->seekBar, &VideoSlider::sliderMovedX, viewer, &ViewerWidget::seek);
            disconnect(ui->prevFrameButton, &QPushButton::clicked, viewer,
                       &ViewerWidget::frameStepBack);
            disconnect(ui->nextFrameButton, &QPushButton::clicked, viewer,
                       &ViewerWidget::frameStep);
            disconnect(ui->pauseButton, &QPushButton::clicked, viewer,
                       &ViewerWidget::pauseResumePlayback);
        }
        return;
    }
    ui->pageFrame->show();
    if (viewer) {
        connect(ui->seekBar, &VideoSlider::sliderMovedX, viewer, &ViewerWidget::seek,
                Qt::UniqueConnection);
        connect(ui->prevFrameButton, &QPushButton::clicked, viewer, &ViewerWidget::frameStepBack,
                Qt::UniqueConnection);
        connect(ui->nextFrameButton, &QPushButton::clicked, viewer, &ViewerWidget::frameStep,
                Qt::UniqueConnection);
        connect(ui->pauseButton, &QPushButton::clicked, viewer,
                &ViewerWidget::pauseResumePlayback, Qt::UniqueConnection);
    }
}

void IQEditingFrame::frameChanged(int frame, QImage image)
{
    // Frames of hundreds of megapixels are given back off this thread.
    ImageReleaser::release(std::exchange(currentImage, image));
    ImageReleaser::release(std::exchange(sourceImage, image));
    ui->positionLabel->setText(pageNumber(this, frame + 1));
    {
        const QSignalBlocker blocker(ui->seekBar);
        ui->seekBar->setValue(frame);
    }
    setSizeLabel(image);
    updateExportButton();
}

void IQEditingFrame::durationChanged(int duration, int frames)
{
    ui->seekBar->setRange(0, frames - 1);
    ui->durationLabel->setText(pageNumber(this, frames));
    ui->positionLabel->clear();
    if (IQImageFile *file = currentFile()) {
        file->setFrameDuration(duration);
        file->setFrameCount(frames);
    }
}

void IQEditingFrame::animationPaused(bool paused)
{
    ui->pauseButton->setIcon(QIcon(paused ? QStringLiteral(":/wc/icon/play24.png")
                                          : QStringLiteral(":/wc/icon/pause24.png")));
    playing = !paused;
}

void IQEditingFrame::on_applyCheckBox_stateChanged(int state)
{
    IQImageFile *file = currentFile();
    applySettings = state == Qt::Checked;
    // A sequence's frame on screen follows the switch at once, also while it is paused.
    if (file && file->kind() == 2 && viewer)
        viewer->showCurrentFrameAgain();
    if (!applySettings) {
        if (file && file->kind() != 2)
            showSourceImage();
        return;
    }
    if (!file || file->kind() == 2)
        return;
    QWaitingDialog dialog(this);
    auto *thread = new IQImageConvertThread(file, sourceImage);
    connect(thread, &IQImageConvertThread::convertFinished, this,
            &IQEditingFrame::onConvertFinished);
    dialog.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    runWhileWorking(dialog, thread);
}

void IQEditingFrame::onConvertFinished(QImage convertedImage, QImage shownImage)
{
    if (convertedImage.size() == sourceImage.size()) {
        replaceImage(convertedImage, shownImage);
    } else {
        setImage(convertedImage, shownImage);
        setSizeLabel(convertedImage);
    }
    updateExportButton();
}

void IQEditingFrame::showSourceImage()
{
    // A picture of another colour space than sRGB is converted for the screen on a worker.
    QImage shown;
    const QImage source = sourceImage;
    if (ScreenColour::needsConversion(source)) {
        QWaitingDialog dialog(this);
        QThread *thread = QThread::create([&shown, source]() { shown = ScreenColour::forScreen(source); });
        dialog.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        runWhileWorking(dialog, thread);
        if (sourceImage.cacheKey() != source.cacheKey())
            shown = QImage();
    }
    if (image().size() == sourceImage.size()) {
        replaceImage(sourceImage, shown);
    } else {
        setImage(sourceImage, shown);
        setSizeLabel(sourceImage);
    }
    updateExportButton();
}

bool IQEditingFrame::convertFrame(QPixmap *frame, void *context)
{
    auto *page = static_cast<IQEditingFrame *>(context);
    if (!page || !frame)
        return true;
    if (!page->applySettings) {
        ImageReleaser::release(std::exchange(page->uneditedFrame, QImage()));
        page->frameEdited = false;
        return true;
    }
    const QImage source = frame->toImage();
    IQConvertEngine engine(batchOptions());
    *frame = QPixmap::fromImage(engine.process(source));
    ImageReleaser::release(std::exchange(page->uneditedFrame, source));
    page->frameEdited = true;
    return true;
}

void IQEditingFrame::on_exportButton_clicked()
{
    exportCurrentFile();
}

bool IQEditingFrame::exportCurrentFile()
{
    IQImageFile *file = currentFile();
    if (!file || image().isNull())
        return false;
    if (playing)
        viewer->pauseResumePlayback();

    IQSettings *settings = IQSettings::instance();
    ExportOptions options;
    options.option = ExportOptions::ExportCurrentFrame;
    options.format = FormatJpeg;
    options.quality = settings->batchQuality();
    options.webpQuality = settings->batchWebpQuality();
    options.duration = file->frameDuration();
    // Everything before the last dot: "trip.day1.heic" and "trip.day2.heic" keep their names.
    options.name = QFileInfo(file->fileName()).completeBaseName();
    // The dialog starts from what the page shows: edited or not.
    options.applySettings = applySettings;

    // The folder dialog stores absolute paths. A relative one (a hand-edited settings file)
    // would name a folder below wherever the program happened to be started: the file's own
    // folder is proposed instead, as when nothing is stored.
    const QString lastSaveDir = settings->lastSaveDir();
    exportFolder = QDir::isAbsolutePath(lastSaveDir) ? lastSaveDir : file->absolutePath();

    IQExportDialog dialog(file, options, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    options = dialog.options();
    settings->setBatchQuality(options.quality);
    settings->setBatchWebpQuality(options.webpQuality);

    QProgressDialog progress(tr("IDS_EXPORT"), QString(), 0, file->frameCount(), this);
    progress.reset();
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setWindowModality(Qt::WindowModal);
    progress.setCancelButton(nullptr);
    progress.setMinimumDuration(5);
    progress.setMinimumWidth(320);
    progress.setMaximumWidth(480);
    progress.setWindowFlags(progress.windowFlags() & ~Qt::WindowCloseButtonHint
                            & ~Qt::MSWindowsFixedSizeDialogHint);

    // A frame the hook has edited would be edited a second time by the export.
    const QImage source = frameEdited ? uneditedFrame : sourceImage;
    auto *thread = new IQExportThread(file, source, options);
    connect(thread, &IQExportThread::saveFinished, this, &IQEditingFrame::onSaveFinished);
    connect(thread, &IQExportThread::saving, &progress, &QProgressDialog::setValue);
    runWhileWorking(progress, thread);
    return true;
}

void IQEditingFrame::onSaveFinished(IQImageFile *imageFile, QString file, bool successed)
{
    Q_UNUSED(imageFile);
    Q_UNUSED(file);
    if (successed)
        return;
    QMessageBox::warning(this, QGuiApplication::applicationDisplayName(),
                         tr("Failed to export file."), QMessageBox::Ok);
}
