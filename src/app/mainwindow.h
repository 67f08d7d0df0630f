#pragma once

#include <QMainWindow>
#include <QStringList>

class QFrame;
class QImage;

class IQEditingFrame;
class IQImageBrowserFrame;
class IQWizardFrame;
class QAction;
class QSimpleUpdater;

namespace Ui {
class MainWindow;
}

// The program's only top-level window: the style sheet, the menus, and three pages of which the
// mode shows exactly one (start page, batch screen, viewing and editing page). Files reach the
// batch screen from here: the Open action, the start page's Import button and dropped files.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    enum Mode {
        ModeWizard = 0,
        ModeBrowser = 1,
        ModeEditing = 2,
    };

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    int currentMode() const { return mode; }

    // Starts the update check of the update document address.
    void checkForUpdates();
    // Runs the guide dialog modally.
    void showGuide();

    // Where a window of the given size sits centred in the screen area; never left of or above
    // the area, so that a window larger than the screen keeps its title bar reachable.
    static QPoint centredPosition(const QSize &window, const QRect &area);
    // The size a window of the given size takes in a screen area: shrunk to the area where it is
    // larger (with room for the frame the window manager adds), never below its minimum size
    // where the area holds that. Where the area is smaller than the minimum, the minimum gives
    // way to the area, down to what the window's layout needs (needed).
    static QSize fittedSize(const QSize &window, const QSize &minimum, const QSize &needed,
                            const QSize &frame, const QRect &area);
    // Fits the window into the screen it is on and moves it, with its frame, to the centre of
    // that screen. On a screen smaller than the window's minimum size, that minimum is lifted
    // in the direction that does not fit, and the layout's own minimum holds there instead.
    void centreOnScreen();

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

public slots:
    void open();
    void zoomFit();
    void zoomActual();
    void zoomIn();
    void zoomOut();
    void onlineHelp();
    void faq();
    void ccs();
    void about();
    void openImageFile();
    void updateChangelog(QString url);
    void imageChanged(const QImage *image);
    void browserItems(QFrame *frame, QStringList files, int index);
    void editFinished();

private:
    void createMenus();
    void updateActions();
    void loadStyleSheet();
    static QString mirroredSliderPages(QString sheet);
    // Hands HEIF files to the batch screen and shows it; the start page closes for good.
    void showInBrowser(const QStringList &files);

    QSimpleUpdater *updater = nullptr;
    int mode = ModeWizard;
    QAction *actualSizeAction = nullptr;
    QAction *fitInAction = nullptr;
    QAction *zoomInAction = nullptr;
    QAction *zoomOutAction = nullptr;
    QAction *openAction = nullptr;
    Ui::MainWindow *ui = nullptr;
    IQWizardFrame *wizard = nullptr;
    IQEditingFrame *editing = nullptr;
    IQImageBrowserFrame *browser = nullptr;
};
