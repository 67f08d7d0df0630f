#include "app/mainwindow.h"

#include "app/iqguidedialog.h"
#include "app/iqwizardframe.h"
#include "batch/iqimagebrowserframe.h"
#include "common/fileutils.h"
#include "common/iqsettings.h"
#include "editing/iqeditingframe.h"
#include "services/appconstants.h"
#include "services/ovenv.h"
#include "services/qsimpleupdater.h"
#include "services/webaddress.h"
#include "services/webpathtable.h"

#include "ui_mainwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QLayout>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

Q_LOGGING_CATEGORY(lcMainWindow, "lumora.mainwindow", QtInfoMsg)

namespace {

const QString styleSheetPath = QStringLiteral(":/qss/psblack.css");

// HEIF files that are regular files: a folder, pipe or device named like a photo stays out.
QStringList supportedOnly(const QStringList &paths)
{
    QStringList kept;
    for (const QString &path : paths) {
        if (!path.isEmpty() && QFileInfo(path).isFile() && isSupportedFile(path))
            kept << path;
    }
    return kept;
}

// Dropped files are only ever copied: taking a proposed move would let the source delete them.
bool offersCopy(const QDropEvent *event)
{
    return event->mimeData() && event->mimeData()->hasUrls()
           && (event->possibleActions() & Qt::CopyAction);
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    loadStyleSheet();
    ui->setupUi(this);
    createMenus();
    setAcceptDrops(true);

    QStringList formats;
    for (const QByteArray &format : QImageWriter::supportedImageFormats())
        formats << QString::fromLatin1(format);
    qCDebug(lcMainWindow) << "MainWindow: writable formats" << formats;

    setWindowTitle(QApplication::applicationDisplayName());

    wizard = new IQWizardFrame(this);
    ui->horizontalLayout->addWidget(wizard);
    connect(wizard, SIGNAL(select_file()), this, SLOT(openImageFile()));

    browser = new IQImageBrowserFrame(this);
    ui->horizontalLayout->addWidget(browser);
    browser->hide();

    // The viewing and editing page, after the batch screen.
    connect(browser, &IQImageBrowserFrame::browserItems, this, &MainWindow::browserItems);
    editing = new IQEditingFrame(this);
    ui->horizontalLayout->addWidget(editing);
    editing->hide();
    connect(editing, &IQEditingFrame::imageChanged, this, &MainWindow::imageChanged);
    connect(editing, &IQEditingFrame::editFinished, this, &MainWindow::editFinished);
    editing->setZoomActions(actualSizeAction, fitInAction, zoomInAction, zoomOutAction);

    mode = ModeWizard;
    updateActions();

    updater = QSimpleUpdater::instance();
    const QString url = updateUrl();
    updater->setModuleName(url, appDisplayName());
    updater->setModuleChannel(url, updateChannel());
    const QString downloadDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    qCDebug(lcMainWindow) << "MainWindow: download folder" << downloadDir;
    updater->setDownloadDir(url, downloadDir);
    connect(updater, SIGNAL(checkingFinished(QString)), this, SLOT(updateChangelog(QString)));
}

MainWindow::~MainWindow()
{
    delete ui;
    // The viewing page goes first, before the batch screen.
    delete editing;
    delete browser;
    delete wizard;
}

// Style sheets paint a horizontal slider's sub-page (the part from the minimum to the handle)
// left of the handle whatever the layout direction. A right-to-left slider has its minimum on
// the right, so there the two pages trade their looks.
QString MainWindow::mirroredSliderPages(QString sheet)
{
    const QString addPage = QStringLiteral("QSlider::add-page:horizontal");
    const QString subPage = QStringLiteral("QSlider::sub-page:horizontal");
    const QString marker = QStringLiteral("QSlider::page-being-swapped:horizontal");
    sheet.replace(addPage, marker);
    sheet.replace(subPage, addPage);
    sheet.replace(marker, subPage);
    return sheet;
}

void MainWindow::loadStyleSheet()
{
    QFile file(styleSheetPath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString sheet = QString::fromLatin1(file.readAll());
    // The sheet opens with "QPalette{background:#222222;}": the palette colour stands at 20.
    const QColor background(sheet.mid(20, 7));
    if (background.isValid())
        QApplication::setPalette(QPalette(background));
    qApp->setStyleSheet(QGuiApplication::isRightToLeft() ? mirroredSliderPages(sheet) : sheet);
    file.close();
}

void MainWindow::createMenus()
{
    QMenu *fileMenu = menuBar()->addMenu(tr("IDS_FILE"));
    openAction = fileMenu->addAction(tr("IDS_OPEN"), this, &MainWindow::open);
    openAction->setShortcut(QKeySequence::Open);
    fileMenu->addSeparator();
    QAction *exitAction = fileMenu->addAction(tr("E&xit"), this, &QWidget::close);
    exitAction->setShortcut(QKeySequence(tr("Ctrl+Q"), QKeySequence::NativeText));

    QMenu *viewMenu = menuBar()->addMenu(tr("IDS_VIEW"));
    actualSizeAction = viewMenu->addAction(tr("IDS_MENU_ACTUALSIZE"), this, &MainWindow::zoomActual);
    actualSizeAction->setShortcut(QKeySequence(tr("Ctrl+0"), QKeySequence::NativeText));
    fitInAction = viewMenu->addAction(tr("IDS_MENU_FITIN"), this, &MainWindow::zoomFit);
    fitInAction->setShortcut(QKeySequence(tr("Ctrl+9"), QKeySequence::NativeText));
    zoomInAction = viewMenu->addAction(tr("IDS_MENU_ZOOMIN"), this, &MainWindow::zoomIn);
    zoomInAction->setShortcut(QKeySequence::ZoomIn);
    zoomInAction->setAutoRepeat(true);
    zoomOutAction = viewMenu->addAction(tr("IDS_MENU_ZOOMOUT"), this, &MainWindow::zoomOut);
    zoomOutAction->setShortcut(QKeySequence::ZoomOut);
    zoomOutAction->setAutoRepeat(true);

    QMenu *helpMenu = menuBar()->addMenu(tr("IDS_HELP"));
    QAction *helpAction = helpMenu->addAction(tr("IDS_MENU_ONLINE_HELP"), this, &MainWindow::onlineHelp);
    helpAction->setShortcut(QKeySequence(tr("Ctrl+H"), QKeySequence::NativeText));
    helpMenu->addAction(tr("IDS_MENU_FAQ"), this, &MainWindow::faq);
    helpMenu->addAction(tr("IDS_MENU_CCS"), this, &MainWindow::ccs);
    helpMenu->addSeparator();
    helpMenu->addAction(tr("IDS_ABOUT"), this, &MainWindow::about);

    // A right-to-left menu lays its shortcut column out right to left as well, and a shortcut
    // that ends in signs ("Ctrl++", "Ctrl+-") then shows them before the key name. The column
    // is given to the menu as embedded left-to-right text instead.
    if (QGuiApplication::isRightToLeft()) {
        for (QMenu *menu : {fileMenu, viewMenu, helpMenu}) {
            for (QAction *action : menu->actions()) {
                if (action->shortcut().isEmpty())
                    continue;
                action->setText(action->text() + QLatin1Char('\t') + QChar(0x202A)
                                + action->shortcut().toString(QKeySequence::NativeText)
                                + QChar(0x202C));
            }
        }
    }
}

void MainWindow::updateActions()
{
    switch (mode) {
    case ModeEditing:
        openAction->setEnabled(false);
        // The viewing page sets the four zoom actions from its view.
        if (editing)
            editing->updateZoomActions();
        break;
    case ModeWizard:
    case ModeBrowser:
        openAction->setEnabled(true);
        actualSizeAction->setEnabled(false);
        fitInAction->setEnabled(false);
        zoomInAction->setEnabled(false);
        zoomOutAction->setEnabled(false);
        break;
    default:
        break;
    }
}

void MainWindow::showInBrowser(const QStringList &files)
{
    browser->show();
    browser->addFiles(files);
    if (mode == ModeWizard)
        wizard->close();
    mode = ModeBrowser;
}

void MainWindow::open()
{
    openImageFile();
}

void MainWindow::openImageFile()
{
    QStringList chosen;
    const QString startDir = IQSettings::instance()->lastOpenDir();
    if (openHeifFiles(this, chosen, startDir, QFileDialog::ExistingFiles) != 1 || chosen.isEmpty())
        return;
    IQSettings::instance()->setLastOpenDir(QFileInfo(chosen.first()).path());

    const QStringList files = supportedOnly(chosen);
    if (!files.isEmpty()) {
        if (mode == ModeWizard || mode == ModeBrowser)
            showInBrowser(files);
    }
    updateActions();
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (mode != ModeEditing && offersCopy(event)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::dragMoveEvent(QDragMoveEvent *event)
{
    if (mode != ModeEditing && offersCopy(event)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::dropEvent(QDropEvent *event)
{
    if (mode == ModeEditing || !offersCopy(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();

    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls())
        paths << url.toLocalFile();
    const QStringList files = supportedOnly(paths);
    if (files.isEmpty())
        return;
    showInBrowser(files);
    updateActions();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
}

void MainWindow::checkForUpdates()
{
    QSimpleUpdater::instance()->checkForUpdates(updateUrl());
}

void MainWindow::updateChangelog(QString url)
{
    if (url != updateUrl())
        return;
    qCDebug(lcMainWindow).noquote() << "Changelog:" << updater->getChangelog(url);
}

void MainWindow::onlineHelp()
{
    openWebAddress(QUrl(environment()->webPaths->guideUrl(), QUrl::TolerantMode), this);
}

void MainWindow::faq()
{
    openWebAddress(QUrl(environment()->webPaths->faqUrl(), QUrl::TolerantMode), this);
}

void MainWindow::ccs()
{
    openWebAddress(QUrl(environment()->webPaths->supportUrl(), QUrl::TolerantMode), this);
}

void MainWindow::about()
{
    const QString name = QApplication::applicationDisplayName();
    QMessageBox::about(this, name,
                       name + QStringLiteral("<p></p>") + QCoreApplication::applicationVersion()
                           + QStringLiteral("<p></p>") + appLegalNotice());
}

void MainWindow::showGuide()
{
    IQGuideDialog guide(nullptr);
    guide.exec();
}

QPoint MainWindow::centredPosition(const QSize &window, const QRect &area)
{
    const int x = area.x() + std::max(0, (area.width() - window.width()) / 2);
    const int y = area.y() + std::max(0, (area.height() - window.height()) / 2);
    return QPoint(x, y);
}

QSize MainWindow::fittedSize(const QSize &window, const QSize &minimum, const QSize &needed,
                             const QSize &frame, const QRect &area)
{
    const QSize room = (area.size() - frame).expandedTo(QSize(0, 0));
    return window.boundedTo(room).expandedTo(minimum.boundedTo(room)).expandedTo(needed);
}

void MainWindow::centreOnScreen()
{
    const QScreen *current = screen();
    if (!current)
        current = QGuiApplication::primaryScreen();
    if (!current)
        return;
    const QRect area = current->availableGeometry();
    // On a small or strongly scaled screen (1366x768 at 125 % leaves 1093x614) the window's
    // first size would reach past the screen's edges, and with it the buttons along its bottom.
    const QSize frame = (frameGeometry().size() - size()).expandedTo(QSize(0, 0));
    // At 200 % a 1920x1080 screen is 960x540, less than the window's minimum height: there the
    // minimum gives way, or the buttons along the bottom would be out of the screen. A minimum
    // of 0 in a direction leaves it to the layout, which then keeps it at what the page shown
    // needs.
    const QSize room = area.size() - frame;
    QSize minimum = minimumSize();
    if (minimum.width() > room.width())
        minimum.setWidth(0);
    if (minimum.height() > room.height())
        minimum.setHeight(0);
    if (minimum != minimumSize()) {
        setMinimumSize(minimum);
        if (layout()) {
            layout()->invalidate();
            layout()->activate();
        }
    }
    const QSize fitted = fittedSize(size(), minimumSize(), minimumSizeHint(), frame, area);
    if (fitted != size())
        resize(fitted);
    // The position is the frame's: the frame is what is centred.
    move(centredPosition(size() + frame, area));
}

// Viewing mode: the zoom actions drive the viewing page's image view; they are enabled only
// while that page is shown.

void MainWindow::zoomActual()
{
    editing->zoomActual();
    updateActions();
}

void MainWindow::zoomFit()
{
    editing->zoomFit();
    updateActions();
}

void MainWindow::zoomIn()
{
    editing->zoomIn();
    updateActions();
}

void MainWindow::zoomOut()
{
    editing->zoomOut();
    updateActions();
}

void MainWindow::imageChanged(const QImage *image)
{
    Q_UNUSED(image);
    updateActions();
}

// A double click on a tile opens the viewing page on the batch screen's whole list.
void MainWindow::browserItems(QFrame *frame, QStringList files, int index)
{
    Q_UNUSED(frame);
    browser->hide();
    editing->show();
    editing->setItems(files, index);
    mode = ModeEditing;
    openAction->setEnabled(false);
    editing->updateZoomActions();
}

// Back on the viewing page: the batch screen returns as it was.
void MainWindow::editFinished()
{
    browser->show();
    editing->hide();
    mode = ModeBrowser;
    updateActions();
}
