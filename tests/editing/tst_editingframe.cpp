#include "support/giftestfiles.h"
#include "support/heiffaults.h"
#include "support/logcatcher.h"
#include "support/jpegtestfiles.h"
#include "support/testregistry.h"
#include "support/trackedframes.h"
#include "modaldriver.h"
#include "view/solidframesmovie.h"

#include "common/embeddedresources.h"
#include "common/iqsettings.h"
#include "common/screencolour.h"
#include "convert/batchoptions.h"
#include "editing/exportoptions.h"
#include "editing/iqeditingframe.h"
#include "editing/iqexportdialog.h"
#include "imageio/heifdecoderpool.h"
#include "imageio/imagereleaser.h"
#include "imageio/iqiconreadthread.h"
#include "imageio/iqimagefile.h"
#include "imageio/qheicmovie.h"
#include "imageio/qstdmovie.h"
#include "view/imageviewerv2.h"
#include "view/videoslider.h"
#include "view/viewerwidget.h"
#include "widgets/qwaitingdialog.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QColorSpace>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMutex>
#include <QProgressDialog>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <QThread>
#include <QTranslator>
#include <QtPlugin>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

template <typename T>
T *child(QObject *parent, const char *name)
{
    T *found = parent->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qWarning("no child %s", name);
    return found;
}

QString data(const char *name)
{
    return LumoraTest::dataPath(QString::fromLatin1(name));
}

bool showsIcon(QPushButton *button, const char *resource)
{
    const QImage shown = button->icon().pixmap(20, 20).toImage();
    const QImage expected = QIcon(QString::fromLatin1(resource)).pixmap(20, 20).toImage();
    return !shown.isNull() && shown == expected;
}

QSize fileSize(const QString &path)
{
    QImageReader reader(path);
    return reader.read().size();
}

// The dialogs shown while it lives, other than the page's waiting dialog, by class name.
class DialogsShown : public QObject
{
public:
    DialogsShown() { qApp->installEventFilter(this); }
    ~DialogsShown() override { qApp->removeEventFilter(this); }
    QStringList seen() const { return shown; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QDialog *>(watched)
            && !qobject_cast<QWaitingDialog *>(watched))
            shown << QString::fromLatin1(watched->metaObject()->className());
        return false;
    }

private:
    QStringList shown;
};

// The page as the main window shows it.
class PageFixture
{
public:
    PageFixture()
    {
        page = std::make_unique<IQEditingFrame>();
        page->resize(640, 560);
        page->show();
        if (!QTest::qWaitForWindowExposed(page.get()))
            qWarning("page not exposed");
    }

    IQEditingFrame *operator->() const { return page.get(); }
    IQEditingFrame *get() const { return page.get(); }
    QListWidget *strip() const { return child<QListWidget>(page.get(), "fileListWidget"); }
    ViewerWidget *view() const { return page->findChild<ViewerWidget *>(); }
    QString label(const char *name) const { return child<QLabel>(page.get(), name)->text(); }
    QPushButton *button(const char *name) const { return child<QPushButton>(page.get(), name); }
    bool allThumbnails() const
    {
        for (int row = 0; row < strip()->count(); ++row) {
            if (strip()->item(row)->icon().isNull())
                return false;
        }
        return true;
    }

    std::unique_ptr<IQEditingFrame> page;
};

// Runs the export dialog that exportCurrentFile opens: the handler may change its controls,
// then Export is pressed (or Cancel when cancel is set).
ModalDriver::Handler exportDialogHandler(std::function<void(IQExportDialog *)> adjust,
                                         bool cancel = false)
{
    return [adjust, cancel](QWidget *modal) {
        auto *dialog = qobject_cast<IQExportDialog *>(modal);
        if (!dialog)
            return false;
        if (adjust)
            adjust(dialog);
        const char *name = cancel ? "cancelButton" : "convertButton";
        QTest::mouseClick(child<QPushButton>(dialog, name), Qt::LeftButton);
        return true;
    };
}

// Exports the page's current picture as it stands (no edits) to PNG through the dialog:
// whether the export was made and the dialog came and went.
bool exportCurrentAsPng(IQEditingFrame *page)
{
    ModalDriver driver(exportDialogHandler([](IQExportDialog *dialog) {
        child<QComboBox>(dialog, "optionComboBox")->setCurrentIndex(0);
        child<QComboBox>(dialog, "formatComboBox")->setCurrentIndex(1);
    }));
    return page->exportCurrentFile() && driver.done();
}

// Notes the range of every progress dialog as it comes up.
class ProgressRanges : public QObject
{
public:
    ProgressRanges() { qApp->installEventFilter(this); }
    ~ProgressRanges() override { qApp->removeEventFilter(this); }
    QList<QPair<int, int>> ranges;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *progress = qobject_cast<QProgressDialog *>(watched))
                ranges << qMakePair(progress->minimum(), progress->maximum());
        }
        return false;
    }
};

// Frames of HEIF sequences decoded, by the thread that decodes them. A gate, when closed, holds
// every decode of a frame asked for off the GUI thread (the read worker's) until it opens.
struct SequenceDecodes
{
    static SequenceDecodes &instance()
    {
        static SequenceDecodes decodes;
        return decodes;
    }

    static void hook(int frame, QHEICMovie::Decode where)
    {
        SequenceDecodes &d = instance();
        std::unique_lock<std::mutex> lock(d.mutex);
        if (QThread::currentThread() == qApp->thread()) {
            d.onGuiThread << frame;
            return;
        }
        ++d.elsewhere;
        if (where != QHEICMovie::Decode::WhenAsked || d.gateOpen)
            return;
        d.held = true;
        d.changed.notify_all();
        d.changed.wait_for(lock, std::chrono::milliseconds(LumoraTest::Patience), [&d] { return d.gateOpen; });
    }

    void reset(bool closeGate)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        onGuiThread.clear();
        elsewhere = 0;
        gateOpen = !closeGate;
        held = false;
    }
    bool waitUntilHeld()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(LumoraTest::Patience), [this] { return held; });
    }
    void openGate()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        gateOpen = true;
        changed.notify_all();
    }
    QList<int> guiFrames()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return onGuiThread;
    }
    int elsewhereCount()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return elsewhere;
    }

    std::mutex mutex;
    std::condition_variable changed;
    QList<int> onGuiThread;
    int elsewhere = 0;
    bool gateOpen = true;
    bool held = false;
};

// Holds every conversion that the page starts for a picture shown by a stand-in until the gate
// opens, or until its own turn is let through (at most for the tests' patience), and counts
// them.
struct ScreenCopyGate
{
    static ScreenCopyGate &instance()
    {
        static ScreenCopyGate gate;
        return gate;
    }

    static void hook()
    {
        ScreenCopyGate &g = instance();
        std::unique_lock<std::mutex> lock(g.mutex);
        const int turn = ++g.started;
        g.changed.notify_all();
        g.changed.wait_for(lock, std::chrono::milliseconds(LumoraTest::Patience),
                           [&g, turn] { return g.open || g.letThrough.contains(turn); });
    }

    void close()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        open = false;
        started = 0;
        letThrough.clear();
    }
    // Lets the conversion that started as the turn-th through.
    void release(int turn)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        letThrough.insert(turn);
        changed.notify_all();
    }
    void openNow()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
    int startedCount()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return started;
    }
    bool waitUntilStarted(int count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(LumoraTest::Patience),
                                [this, count] { return started >= count; });
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool open = true;
    int started = 0;
    QSet<int> letThrough;
};

// Closes the gate and hooks it into the page for the scope; declared after the page, so that
// the gate opens before the page waits for its conversions.
struct ClosedScreenCopyGate
{
    ClosedScreenCopyGate()
    {
        ScreenCopyGate::instance().close();
        IQImageFrameV2::setScreenCopyHook(&ScreenCopyGate::hook);
    }
    ~ClosedScreenCopyGate()
    {
        ScreenCopyGate::instance().openNow();
        IQImageFrameV2::setScreenCopyHook(nullptr);
    }
};

// A photo far larger than the page's view, in four quarters of distinct colours: stored in
// Display P3 (colours given in sRGB, so that none is clipped on the way back), in sRGB or
// without a colour profile.
QString quartersPhoto(const QString &folder, const QString &name, const QColorSpace &space, int shift = 0)
{
    QImage image(1600, 1200, QImage::Format_RGB32);
    const QRgb colours[4] = {qRgb(200, 60 + shift, 40), qRgb(50, 160, 90 + shift),
                             qRgb(70 + shift, 80, 210), qRgb(230, 200, 60 + shift)};
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = colours[(y >= image.height() / 2 ? 2 : 0) + (x >= image.width() / 2 ? 1 : 0)];
    }
    image.setColorSpace(QColorSpace(QColorSpace::SRgb));
    if (space.isValid())
        image.convertToColorSpace(space);
    else
        image.setColorSpace(QColorSpace());
    const QString path = QDir(folder).filePath(name);
    return image.save(path, "PNG", 0) ? path : QString();
}

// The colour painted at a fraction of the picture's place in the view, against the colour of
// the picture in sRGB there.
bool paintsInSrgb(const ImageViewerV2 *view, const QImage &srgb, QPointF at, QString *why)
{
    const QImage painted = view->viewport()->grab().toImage();
    const QRect area = view->imageViewportRect();
    const QColor got = painted.pixelColor(area.left() + int(at.x() * area.width()),
                                          area.top() + int(at.y() * area.height()));
    const QColor want = srgb.pixelColor(int(at.x() * srgb.width()), int(at.y() * srgb.height()));
    *why = QStringLiteral("painted %1, sRGB %2").arg(got.name(), want.name());
    return qAbs(got.red() - want.red()) <= 2 && qAbs(got.green() - want.green()) <= 2
           && qAbs(got.blue() - want.blue()) <= 2;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestEditingFrame : public QObject
{
    Q_OBJECT

private:
    BatchOptions saved;
    std::unique_ptr<QTemporaryDir> folder;
    QTemporaryDir bigFolder;
    QString bigImage;
    QTranslator english;

    // Opens the export dialog of the page and presses Export, which the page refuses with a
    // warning; the dialog stays open and is then cancelled. Returns whether that happened, with
    // the proposed name and the warning.
    static bool exportRefused(IQEditingFrame *page, QString *proposed, QString *warning)
    {
        int step = 0;
        ModalDriver driver([&](QWidget *modal) {
            auto *dialog = qobject_cast<IQExportDialog *>(modal);
            if (step == 0 && dialog) {
                ++step;
                *proposed = child<QLineEdit>(dialog, "nameEdit")->text();
                QTimer::singleShot(0, dialog, [dialog]() {
                    QTest::mouseClick(child<QPushButton>(dialog, "convertButton"), Qt::LeftButton);
                });
                return false;
            }
            if (step == 1 && ModalDriver::closeMessageBox(warning)(modal)) {
                ++step;
                return false;
            }
            if (step == 2 && dialog) {
                QTest::mouseClick(child<QPushButton>(dialog, "cancelButton"), Qt::LeftButton);
                return true;
            }
            return false;
        });
        return !page->exportCurrentFile() && driver.done();
    }

private slots:
    void initTestCase()
    {
        initEmbeddedResources();
        qRegisterMetaType<const QImage *>("const QImage*");
        QVERIFY(english.load(":/qm/language_en"));
        qApp->installTranslator(&english);
        // A noisy picture that takes a while to decode, convert and encode, so that a key
        // press reaches the waiting dialogs while their worker still runs.
        QVERIFY(bigFolder.isValid());
        QImage noise(2400, 1800, QImage::Format_RGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < noise.height(); ++y) {
            auto *line = reinterpret_cast<quint32 *>(noise.scanLine(y));
            for (int x = 0; x < noise.width(); ++x)
                line[x] = 0xff000000u | (random.generate() & 0xffffffu);
        }
        bigImage = bigFolder.filePath("noise.png");
        QVERIFY(noise.save(bigImage, "PNG", 0));
    }
    void cleanupTestCase() { qApp->removeTranslator(&english); }

    void init()
    {
        saved = *batchOptions();
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        IQSettings::instance()->setLastSaveDir(folder->path());
    }
    void cleanup()
    {
        *batchOptions() = saved;
        IQSettings::instance()->setLastSaveDir(QString());
        folder.reset();
    }

    // Thumbnails of large pictures are decoded a few at a time, never more pixels at once
    // than allowed, and a picture larger than the allowance still gets its tile.
    void stripThumbnailsShareDecodeAllowance_data()
    {
        QTest::addColumn<double>("pictures");
        QTest::newRow("two pictures") << 2.0;
        QTest::newRow("half a picture") << 0.5;
    }
    void stripThumbnailsShareDecodeAllowance()
    {
        QFETCH(double, pictures);
        const qint64 picture = qint64(QImageReader(bigImage).size().width())
                               * QImageReader(bigImage).size().height();
        const qint64 allowance = qint64(pictures * picture);
        QStringList paths;
        for (int i = 0; i < 6; ++i) {
            paths << folder->filePath(QStringLiteral("large-%1.png").arg(i));
            QVERIFY(QFile::copy(bigImage, paths.last()));
        }
        IQIconReadThread::setDecodeAllowance(allowance);
        struct Restore
        {
            ~Restore() { IQIconReadThread::setDecodeAllowance(0); }
        } restore;
        {
            PageFixture page;
            page->setItems(paths, 0);
            QTRY_VERIFY_WITH_TIMEOUT(page.allThumbnails(), LumoraTest::Patience);
            for (int row = 0; row < paths.size(); ++row)
                QCOMPARE(page.strip()->item(row)->toolTip(),
                         QStringLiteral("large-%1.png\r\n2400 x 1800").arg(row));
        }
        const qint64 peak = IQIconReadThread::peakDecodePixels();
        QVERIFY2(peak >= picture && peak <= qMax(allowance, picture),
                 qPrintable(QStringLiteral("peak %1, allowance %2").arg(peak).arg(allowance)));
    }

    void openThreeFilesAtRow2()
    {
        PageFixture page;
        QCOMPARE(page.button("backButton")->text(), QString("Back"));
        QCOMPARE(page.button("exportButton")->text(), QString("Export"));
        QCOMPARE(child<QCheckBox>(page.get(), "applyCheckBox")->toolTip(),
                 QString("Apply Convert Settings"));
        QCOMPARE(child<QLabel>(page.get(), "separatorLabel")->text(), QString("/"));

        const QStringList paths = {data("still-101x61.heic"), data("irot90-64x32.heic"),
                                   data("alpha-64x64.heic")};
        QSignalSpy changed(page.get(), &IQEditingFrame::imageChanged);
        page->setItems(paths, 2);
        QCOMPARE(page.strip()->count(), 3);
        QCOMPARE(page.strip()->currentRow(), 2);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).value<const QImage *>(), &page->image());
        QCOMPARE(page->image().size(), QSize(64, 64));
        QCOMPARE(page.label("nameLabel"), QString("alpha-64x64.heic"));
        QCOMPARE(page.label("sizeLabel"), QString("64 x 64 Pix"));
        QVERIFY(child<QWidget>(page.get(), "pageFrame")->isHidden());

        QSet<IQIconReadThread *> tasks;
        for (int row = 0; row < 3; ++row) {
            QListWidgetItem *item = page.strip()->item(row);
            QCOMPARE(item->data(Qt::UserRole + 2).toString(),
                     QFileInfo(paths.at(row)).absoluteFilePath());
            QCOMPARE(item->sizeHint(), QSize(80, 80));
            tasks << item->data(Qt::UserRole + 1).value<IQIconReadThread *>();
            // The name until the thumbnail is there, then the picture alone.
            const QString name = QFileInfo(paths.at(row)).fileName();
            if (item->icon().isNull()) {
                QCOMPARE(item->text(), name);
                QCOMPARE(item->toolTip(), name);
            }
        }
        tasks.remove(nullptr);
        QCOMPARE(tasks.size(), 3);

        QTRY_VERIFY_WITH_TIMEOUT(page.allThumbnails(), LumoraTest::Patience);
        const QStringList tips = {"still-101x61.heic\r\n101 x 61", "irot90-64x32.heic\r\n32 x 64",
                                  "alpha-64x64.heic\r\n64 x 64"};
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(page.strip()->item(row)->toolTip(), tips.at(row));
            QCOMPARE(page.strip()->item(row)->text(), QString());
            // Held at the size the strip shows it.
            QCOMPARE(page.strip()->item(row)->icon().availableSizes(), QList<QSize>{page.strip()->iconSize()});
        }

        // Another item reads that file; the current one reads nothing.
        page.strip()->setCurrentRow(0);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(page.label("nameLabel"), QString("still-101x61.heic"));
        QCOMPARE(page->image().size(), QSize(101, 61));
        QCOMPARE(page.label("sizeLabel"), QString("101 x 61 Pix"));
        page.strip()->setCurrentRow(0);
        QCOMPARE(changed.size(), 2);
    }

    // The View menu's actions follow the view of the page.
    void zoomActionsFollowTheView()
    {
        PageFixture page;
        QAction actual, fit, in, out;
        page->setZoomActions(&actual, &fit, &in, &out);
        auto states = [&]() {
            QString text;
            for (QAction *action : {&actual, &fit, &in, &out})
                text += action->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
            return text;
        };
        page->setItems({data("still-101x61.heic")}, 0);
        // Opened fitted to the window: Fit In and Zoom Out have nothing to do.
        QCOMPARE(states(), QString("1010"));
        page->zoomActual();
        page->updateZoomActions();
        QCOMPARE(states(), QString("0111"));
        page->zoomFit();
        page->updateZoomActions();
        QCOMPARE(states(), QString("1010"));
        for (int i = 0; i < 100 && in.isEnabled(); ++i) {
            page->zoomIn();
            page->updateZoomActions();
        }
        QVERIFY(!in.isEnabled());
        QCOMPARE(page->zoomState(), 3);
        QVERIFY(out.isEnabled());
    }

    // A notch of the wheel over the page's zoom slider zooms the picture as Zoom In does.
    void wheelOverTheZoomSliderZooms()
    {
        PageFixture page;
        page->setItems({data("still-101x61.heic")}, 0);
        PageFixture reference;
        reference->setItems({data("still-101x61.heic")}, 0);
        reference->zoomIn();
        auto *slider = page->findChild<QSlider *>(QStringLiteral("zoomSlider"));
        QVERIFY(slider);
        const double fitted = page->scale();
        const QPoint at(slider->width() / 2, slider->height() / 2);
        QWheelEvent wheel(at, slider->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider, &wheel);
        QVERIFY(page->scale() > fitted);
        QCOMPARE(page->scale(), reference->scale());
    }

    // A sequence of ten frames: the seek bar runs 0..9, the duration shows 10, the position is
    // empty on the first frame and then follows the frame on screen.
    void sequenceLabelsAndSeekBar()
    {
        PageFixture page;
        page->setItems({data("animated-3frames.gif")}, 0);
        QVERIFY(!child<QWidget>(page.get(), "pageFrame")->isHidden());
        QCOMPARE(page.label("durationLabel"), QString("3"));
        QCOMPARE(child<VideoSlider>(page.get(), "seekBar")->maximum(), 2);

        auto *movie = new SolidFramesMovie(SolidFramesMovie::palette(10), QSize(48, 36), 15);
        page->onReadAnimationFinished(page->currentFile(), movie);
        auto *seekBar = child<VideoSlider>(page.get(), "seekBar");
        QCOMPARE(seekBar->minimum(), 0);
        QCOMPARE(seekBar->maximum(), 9);
        QCOMPARE(page.label("durationLabel"), QString("10"));
        QCOMPARE(page.label("positionLabel"), QString());
        QCOMPARE(page.label("sizeLabel"), QString("48 x 36 Pix"));
        QCOMPARE(page->currentFile()->frameCount(), 10);
        QCOMPARE(page->currentFile()->frameDuration(), 15);
        QVERIFY(showsIcon(page.button("pauseButton"), ":/wc/icon/pause24.png"));

        QStringList positions;
        QList<int> seekValues;
        connect(page.view(), &ViewerWidget::frameChanged, page.get(), [&]() {
            positions << page.label("positionLabel");
            seekValues << seekBar->value();
        });
        QTRY_VERIFY_WITH_TIMEOUT(positions.size() >= 11, LumoraTest::Patience);
        QCOMPARE(positions.mid(0, 11),
                 (QStringList{"2", "3", "4", "5", "6", "7", "8", "9", "10", "1", "2"}));
        QCOMPARE(seekValues.mid(0, 11), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1}));
    }

    // The wheel over the seek bar moves its handle as over any slider; the frame shown and its
    // number follow the handle.
    void wheelOverTheSeekBarSeeks()
    {
        PageFixture page;
        page->setItems({data("animated-3frames.gif")}, 0);
        auto *seekBar = child<VideoSlider>(page.get(), "seekBar");
        page.button("pauseButton")->click();
        const QList<QColor> frames = {Qt::red, Qt::green, Qt::blue};
        const QPoint at(seekBar->width() / 2, seekBar->height() / 2);
        for (int delta : {120, -120}) {
            const int before = seekBar->value();
            QWheelEvent wheel(at, seekBar->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(seekBar, &wheel);
            const int frame = seekBar->value();
            QVERIFY(frame != before);
            QCOMPARE(page.label("positionLabel"), QString::number(frame + 1));
            const QImage shown = page->image();
            QCOMPARE(shown.pixelColor(shown.width() / 2, shown.height() / 2), frames.at(frame));
            QVERIFY(!page.view()->imageViewer()->isAnimationRunning());
        }
    }

    // A sequence kept as a track shows its cover, and the page says that only the cover can
    // be shown; the next file takes the note away.
    void sequenceTrackShowsCoverOnly()
    {
        PageFixture page;
        const QString named = folder->filePath("sequence.jpg");
        QVERIFY(QFile::copy(data("sequence-track-msf1.heic"), named));
        page->setItems({data("sequence-track-msf1.heic"), data("brand-msf1.heic"), named}, 0);
        auto *note = child<QLabel>(page.get(), "sequenceNoteLabel");
        QVERIFY(note);
        QCOMPARE(page->image().size(), QSize(101, 61));
        QCOMPARE(page.label("sizeLabel"), QString("101 x 61 Pix"));
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), QString("Only the cover image of this sequence can be shown."));
        page.strip()->setCurrentRow(1);
        QCOMPARE(page->image().size(), QSize(101, 61));
        QVERIFY(!note->isVisible());
        // Found from the boxes, whatever the name.
        page.strip()->setCurrentRow(2);
        QCOMPARE(page->image().size(), QSize(101, 61));
        QVERIFY(note->isVisible());
        page->clearItems();
        QVERIFY(!note->isVisible());
    }

    // A HEIF file under another format's suffix is read by its content: a multi-image one
    // plays as a sequence.
    void heifNamedJpegReadByContent()
    {
        PageFixture page;
        const QString still = folder->filePath("still.jpg");
        const QString sequence = folder->filePath("three.jpg");
        QVERIFY(QFile::copy(data("still-101x61.heic"), still));
        QVERIFY(QFile::copy(data("collection-primary-first.heic"), sequence));
        page->setItems({still, sequence}, 0);
        QCOMPARE(page->image().size(), QSize(101, 61));
        page.strip()->setCurrentRow(1);
        QVERIFY(!child<QWidget>(page.get(), "pageFrame")->isHidden());
        QCOMPARE(page.label("durationLabel"), QString("3"));
    }

    // Pause and play keep working after several sequences in a row; one press of next frame
    // moves exactly one frame.
    void pauseResumeAcrossSequences()
    {
        PageFixture page;
        page->setItems({data("animated-3frames.gif"), data("collection-primary-first.heic"),
                        data("animated-3frames.webp")},
                       0);
        page.strip()->setCurrentRow(1);
        page.strip()->setCurrentRow(2);
        QCOMPARE(page.label("nameLabel"), QString("animated-3frames.webp"));
        QVERIFY(showsIcon(page.button("pauseButton"), ":/wc/icon/pause24.png"));

        QSignalSpy paused(page.view(), &ViewerWidget::animationPaused);
        QTest::mouseClick(page.button("pauseButton"), Qt::LeftButton);
        QCOMPARE(paused.size(), 1);
        QCOMPARE(paused.last().at(0).toBool(), true);
        QVERIFY(showsIcon(page.button("pauseButton"), ":/wc/icon/play24.png"));
        QTest::mouseClick(page.button("pauseButton"), Qt::LeftButton);
        QVERIFY(paused.size() >= 2);
        QCOMPARE(paused.last().at(0).toBool(), false);
        QVERIFY(showsIcon(page.button("pauseButton"), ":/wc/icon/pause24.png"));

        QTest::mouseClick(page.button("pauseButton"), Qt::LeftButton);
        QSignalSpy frames(page.view(), &ViewerWidget::frameChanged);
        const QString position = page.label("positionLabel");
        QTest::mouseClick(page.button("nextFrameButton"), Qt::LeftButton);
        QCOMPARE(frames.size(), 1);
        const int shown = frames.last().at(0).toInt();
        QCOMPARE(page.label("positionLabel"), QString::number(shown + 1));
        if (!position.isEmpty())
            QCOMPARE(shown, position.toInt() % 3);
        QTest::mouseClick(page.button("prevFrameButton"), Qt::LeftButton);
        QCOMPARE(frames.size(), 2);
        QCOMPARE(frames.last().at(0).toInt(), (shown + 2) % 3);
        // The seek bar moves the view as the user drags it.
        emit child<VideoSlider>(page.get(), "seekBar")->sliderMovedX(2);
        QCOMPARE(frames.size(), 3);
        QCOMPARE(frames.last().at(0).toInt(), 2);
        QCOMPARE(page.label("positionLabel"), QString("3"));
    }

    // Opening a HEIF sequence decodes its first frame on the read worker, never on the GUI
    // thread; what the page then shows, says and exports is that frame as a fresh decode gives it.
    void sequenceOpensWithoutDecodingOnTheGuiThread_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("primary first") << "collection-primary-first.heic";
        QTest::newRow("primary second") << "collection-primary-second.heic";
    }
    void sequenceOpensWithoutDecodingOnTheGuiThread()
    {
        QFETCH(QString, file);
        const QString path = folder->filePath(file);
        QVERIFY(QFile::copy(data(qPrintable(file)), path));
        std::vector<QImage> fresh;
        {
            QHEICMovie movie;
            QVERIFY(movie.open(path));
            for (int frame = 0; frame < movie.frameCount(); ++frame) {
                QVERIFY(movie.jumpToFrame(frame));
                fresh.push_back(movie.currentPixmap().toImage());
            }
            QHEICMovie::waitForDecodesAhead();
        }
        QCOMPARE(int(fresh.size()), 3);

        SequenceDecodes &decodes = SequenceDecodes::instance();
        decodes.reset(false);
        QHEICMovie::setDecodeHook(&SequenceDecodes::hook);
        const auto restore = qScopeGuard([] {
            QHEICMovie::setDecodeHook(nullptr);
            QHEICMovie::waitForDecodesAhead();
        });
        PageFixture page;
        // Playback, which goes on at once, decodes small frames here as ever: what counts is
        // what happened until the first frame showed.
        QList<int> decodedBeforeShown;
        bool firstShown = false;
        connect(page.view(), &ViewerWidget::frameChanged, page.get(), [&]() {
            if (!firstShown)
                decodedBeforeShown = decodes.guiFrames();
            firstShown = true;
        });
        QSignalSpy shown(page.view(), &ViewerWidget::frameChanged);
        page->setItems({path}, 0);
        QTest::mouseClick(page.button("pauseButton"), Qt::LeftButton);
        QVERIFY(firstShown);
        QCOMPARE(decodedBeforeShown, QList<int>());
        QVERIFY(decodes.elsewhereCount() >= 1);

        QCOMPARE(shown.first().at(0).toInt(), 0);
        QCOMPARE(shown.first().at(1).value<QImage>(), fresh[0]);
        QCOMPARE(page.label("durationLabel"), QString("3"));
        QCOMPARE(child<VideoSlider>(page.get(), "seekBar")->maximum(), 2);
        const int frame = shown.last().at(0).toInt();
        QCOMPARE(child<VideoSlider>(page.get(), "seekBar")->value(), frame);
        QCOMPARE(page.label("sizeLabel"), QStringLiteral("%1 x %2 Pix").arg(fresh[size_t(frame)].width())
                                                  .arg(fresh[size_t(frame)].height()));
        QCOMPARE(page->image(), fresh[size_t(frame)]);

        QVERIFY(exportCurrentAsPng(page.get()));
        const QImage exported(folder->filePath(QFileInfo(file).completeBaseName() + ".png"));
        QCOMPARE(exported.convertToFormat(QImage::Format_RGB32),
                 fresh[size_t(frame)].convertToFormat(QImage::Format_RGB32));
    }

    // A file chosen while the sequence before it is still being read: the sequence, when it
    // arrives, is neither shown nor kept, and the page stays on the file chosen.
    void sequenceArrivingAfterAnotherFileWasChosen()
    {
        const QString sequence = folder->filePath("sequence.heic");
        QVERIFY(QFile::copy(data("collection-primary-first.heic"), sequence));
        SequenceDecodes &decodes = SequenceDecodes::instance();
        decodes.reset(true);
        QHEICMovie::setDecodeHook(&SequenceDecodes::hook);
        const auto restore = qScopeGuard([] {
            SequenceDecodes::instance().openGate();
            QHEICMovie::setDecodeHook(nullptr);
            QHEICMovie::waitForDecodesAhead();
        });
        PageFixture page;
        QSignalSpy shown(page.view(), &ViewerWidget::frameChanged);
        bool held = false;
        // Runs while the sequence's read is under way, as the user picks the still.
        QTimer::singleShot(0, page.get(), [&]() {
            held = decodes.waitUntilHeld();
            page.strip()->setCurrentRow(1);
            decodes.openGate();
        });
        page->setItems({sequence, data("still-101x61.heic")}, 0);
        QVERIFY(held);
        QCOMPARE(page.strip()->currentRow(), 1);
        QCOMPARE(page.label("nameLabel"), QString("still-101x61.heic"));
        QCOMPARE(page->image().size(), QSize(101, 61));
        QCOMPARE(page.label("sizeLabel"), QString("101 x 61 Pix"));
        QVERIFY(child<QWidget>(page.get(), "pageFrame")->isHidden());
        QVERIFY(!page.view()->imageViewer()->hasAnimation());
        QCOMPARE(shown.size(), 0);
        // The sequence's movie was freed with its opening of the file.
        QTRY_VERIFY_WITH_TIMEOUT(page.allThumbnails(), LumoraTest::Patience);
        QTRY_VERIFY_WITH_TIMEOUT(!LumoraTest::isOpenInProcess(sequence), LumoraTest::Patience);
    }

    void stillAfterSequenceUnwiresControls()
    {
        PageFixture page;
        page->setItems({data("collection-primary-first.heic"), data("still-101x61.heic")}, 0);
        QVERIFY(!child<QWidget>(page.get(), "pageFrame")->isHidden());
        QCOMPARE(page.label("sizeLabel"), QString("64 x 48 Pix"));
        page.strip()->setCurrentRow(1);
        QVERIFY(child<QWidget>(page.get(), "pageFrame")->isHidden());
        QCOMPARE(page->image().size(), QSize(101, 61));
        // None of the four controls is wired to the view any more.
        ViewerWidget *view = page.view();
        QVERIFY(!QObject::disconnect(child<VideoSlider>(page.get(), "seekBar"),
                                     &VideoSlider::sliderMovedX, view, &ViewerWidget::seek));
        QVERIFY(!QObject::disconnect(page.button("pauseButton"), &QPushButton::clicked, view,
                                     &ViewerWidget::pauseResumePlayback));
        QVERIFY(!QObject::disconnect(page.button("nextFrameButton"), &QPushButton::clicked, view,
                                     &ViewerWidget::frameStep));
        QVERIFY(!QObject::disconnect(page.button("prevFrameButton"), &QPushButton::clicked, view,
                                     &ViewerWidget::frameStepBack));
        QVERIFY(!QObject::disconnect(view, SIGNAL(frameChanged(int,QImage)), page.get(),
                                     SLOT(frameChanged(int,QImage))));
        // The sequence's frames no longer replace the still.
        QCOMPARE(page->image().size(), QSize(101, 61));
    }

    void applySettingsOnAStill()
    {
        batchOptions()->rotateEnabled = true;
        batchOptions()->rotateMode = RotateRight;
        PageFixture page;
        page->setItems({data("still-101x61.heic")}, 0);
        QCOMPARE(page.label("sizeLabel"), QString("101 x 61 Pix"));
        page->zoomActual();
        QCOMPARE(page->zoomState(), 1);

        auto *apply = child<QCheckBox>(page.get(), "applyCheckBox");
        apply->setChecked(true);
        QCOMPARE(page->image().size(), QSize(61, 101));
        QCOMPARE(page.label("sizeLabel"), QString("61 x 101 Pix"));
        // Fitted anew.
        QCOMPARE(page->zoomState(), 0);
        // The pixel at the top left of the turned picture is the source's bottom left (blue).
        const QColor corner = page->image().pixelColor(5, 5);
        QVERIFY2(corner.blue() > 180 && corner.red() < 80, qPrintable(corner.name()));

        apply->setChecked(false);
        QCOMPARE(page->image().size(), QSize(101, 61));
        QCOMPARE(page.label("sizeLabel"), QString("101 x 61 Pix"));

        // An edit that keeps the size keeps the zoom and the place.
        batchOptions()->rotateMode = RotateNone;
        batchOptions()->text = QStringLiteral("mark");
        page->zoomIn();
        page->zoomIn();
        const double scale = page->scale();
        QVERIFY(page->zoomState() != 0);
        apply->setChecked(true);
        QCOMPARE(page->image().size(), QSize(101, 61));
        QCOMPARE(page->scale(), scale);

        // The next file is read with the setting on, and Back keeps it.
        batchOptions()->text.clear();
        batchOptions()->rotateMode = RotateRight;
        QTest::mouseClick(page.button("backButton"), Qt::LeftButton);
        page->setItems({data("alpha-64x64.heic"), data("irot90-64x32.heic")}, 1);
        QCOMPARE(page->image().size(), QSize(64, 32));
        QCOMPARE(page.label("sizeLabel"), QString("64 x 32 Pix"));
        QVERIFY(apply->isChecked());
    }

    // Frames of a playing sequence are edited while apply-settings is on, and no longer once
    // it is off.
    void applySettingsOnASequence()
    {
        batchOptions()->rotateEnabled = true;
        batchOptions()->rotateMode = RotateRight;
        PageFixture page;
        page->setItems({data("animated-3frames.gif")}, 0);
        QCOMPARE(page->image().size(), QSize(40, 30));
        child<QCheckBox>(page.get(), "applyCheckBox")->setChecked(true);
        QTRY_COMPARE_WITH_TIMEOUT(page->image().size(), QSize(30, 40), LumoraTest::Patience);
        QTRY_COMPARE_WITH_TIMEOUT(page.label("sizeLabel"), QString("30 x 40 Pix"), LumoraTest::Patience);
        child<QCheckBox>(page.get(), "applyCheckBox")->setChecked(false);
        QTRY_COMPARE_WITH_TIMEOUT(page->image().size(), QSize(40, 30), LumoraTest::Patience);
    }

    // A paused sequence shows its frame edited, or not, as soon as apply-settings is switched,
    // without waiting for another frame.
    void pausedSequenceFollowsApplySettings()
    {
        batchOptions()->rotateEnabled = true;
        batchOptions()->rotateMode = RotateRight;
        PageFixture page;
        page->setItems({data("animated-3frames.gif")}, 0);
        QTest::mouseClick(page.button("pauseButton"), Qt::LeftButton);
        QVERIFY(showsIcon(page.button("pauseButton"), ":/wc/icon/play24.png"));
        QCOMPARE(page->image().size(), QSize(40, 30));
        const QString position = page.label("positionLabel");
        auto *apply = child<QCheckBox>(page.get(), "applyCheckBox");
        QSignalSpy frames(page.view(), &ViewerWidget::frameChanged);

        apply->setChecked(true);
        QCOMPARE(page->image().size(), QSize(30, 40));
        QCOMPARE(page.view()->sourceSize(), QSize(30, 40));
        QCOMPARE(page.label("sizeLabel"), QString("30 x 40 Pix"));
        apply->setChecked(false);
        QCOMPARE(page->image().size(), QSize(40, 30));
        QCOMPARE(page.view()->sourceSize(), QSize(40, 30));
        QCOMPARE(page.label("sizeLabel"), QString("40 x 30 Pix"));

        // The same frame all along, and the sequence stays paused.
        QTest::qWait(300);
        QCOMPARE(frames.size(), 2);
        QCOMPARE(frames.at(0).at(0).toInt(), frames.at(1).at(0).toInt());
        QCOMPARE(page.label("positionLabel"), QString::number(frames.at(0).at(0).toInt() + 1));
        if (!position.isEmpty())
            QCOMPARE(page.label("positionLabel"), position);
        QVERIFY(showsIcon(page.button("pauseButton"), ":/wc/icon/play24.png"));
    }

    // A portrait phone JPEG in Display P3 is stored sideways with an EXIF orientation: turned
    // upright, it keeps its colour space, so that the page and its thumbnail show it in sRGB.
    void turnedWideGamutJpegShownInSrgb()
    {
        QTemporaryDir tmp;
        QImage stored(24, 16, QImage::Format_RGB32);
        stored.fill(QColor(40, 200, 90));
        stored.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        const QString path = tmp.filePath(QStringLiteral("portrait.jpg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(JpegTestFiles::oriented(stored, 6, 100));
        file.close();

        PageFixture page;
        page->setItems({path}, 0);
        const QImage decoded = page->image();
        QCOMPARE(decoded.size(), QSize(16, 24));
        QCOMPARE(decoded.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
        const QImage expected = decoded.convertedToColorSpace(QColorSpace::SRgb)
                                    .convertToFormat(QImage::Format_RGB32);
        const QImage shown = page.view()->sharedPixmap()->toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(shown == expected);

        QTRY_VERIFY_WITH_TIMEOUT(page.allThumbnails(), LumoraTest::Patience);
        const QSize iconSize = page.strip()->iconSize();
        const QImage tile = page.strip()->item(0)->icon().pixmap(iconSize).toImage();
        const QColor thumbnail = tile.pixelColor(tile.width() / 2, tile.height() / 2);
        const QColor want = expected.pixelColor(8, 12);
        QVERIFY2(qAbs(thumbnail.red() - want.red()) <= 3 && qAbs(thumbnail.green() - want.green()) <= 3
                     && qAbs(thumbnail.blue() - want.blue()) <= 3,
                 qPrintable(thumbnail.name() + " " + want.name()));
    }

    // A wide-gamut photo (a phone's Display P3) is shown in sRGB, as its thumbnail is: fitted,
    // at actual size, edited, and every frame of a collection. The page's picture, which the
    // export writes and the edits start from, stays as decoded; an sRGB photo is shown as it
    // is, without a copy of its pixels.
    void wideGamutShownInSrgb_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("wideGamut");
        QTest::addColumn<bool>("solid");
        QTest::newRow("Display P3 ICC profile") << "p3-exif-64x48.heic" << true << false;
        QTest::newRow("Display P3 nclx") << "nclx-p3-32x32.heic" << true << true;
        QTest::newRow("no colour profile") << "still-101x61.heic" << false << false;
        QTest::newRow("Display P3 collection") << "collection-p3.heic" << true << true;
    }
    void wideGamutShownInSrgb()
    {
        QFETCH(QString, file);
        QFETCH(bool, wideGamut);
        QFETCH(bool, solid);
        const QColorSpace p3(QColorSpace::DisplayP3);
        auto rgb = [](const QImage &image) { return image.convertToFormat(QImage::Format_RGB32); };
        auto inSrgb = [&](const QImage &image) {
            return wideGamut ? image.convertedToColorSpace(QColorSpace::SRgb) : image;
        };

        PageFixture page;
        page->setItems({data(qPrintable(file))}, 0);
        const bool sequence = file.startsWith("collection");
        if (sequence)
            QTest::mouseClick(page.button("pauseButton"), Qt::LeftButton);
        const ImageViewerV2 *view = page.view()->imageViewer();
        // The picture on screen against the sRGB conversion of the page's picture: the pixmap
        // the view shows, and what it paints at a quarter of the picture's width and height.
        auto showsInSrgb = [&](const char *when) {
            const QImage decoded = page->image();
            QVERIFY2(!decoded.isNull(), when);
            QVERIFY2((decoded.colorSpace() == p3) == wideGamut, when);
            const QImage expected = rgb(inSrgb(decoded));
            const QImage shown = page.view()->sharedPixmap()->toImage();
            QVERIFY2(rgb(shown) == expected, when);
            if (!wideGamut)
                QVERIFY2(shown.constBits() == decoded.constBits(), when);
            const QImage painted = view->viewport()->grab().toImage();
            const QRect area = view->imageViewportRect();
            const QColor got = painted.pixelColor(area.left() + area.width() / 4,
                                                  area.top() + area.height() / 4);
            const QColor want = expected.pixelColor(expected.width() / 4, expected.height() / 4);
            QVERIFY2(qAbs(got.red() - want.red()) <= 2 && qAbs(got.green() - want.green()) <= 2
                         && qAbs(got.blue() - want.blue()) <= 2,
                     qPrintable(QStringLiteral("%1: painted %2, sRGB %3").arg(when, got.name(), want.name())));
        };
        showsInSrgb("fitted");
        if (QTest::currentTestFailed())
            return;
        page->zoomActual();
        showsInSrgb("actual size");
        if (QTest::currentTestFailed())
            return;
        page->zoomFit();

        if (solid) {
            // The thumbnail shows the same colour.
            QTRY_VERIFY_WITH_TIMEOUT(page.allThumbnails(), LumoraTest::Patience);
            const QSize iconSize = page.strip()->iconSize();
            const QImage tile = page.strip()->item(0)->icon().pixmap(iconSize).toImage();
            const QColor thumbnail = tile.pixelColor(tile.width() / 2, tile.height() / 2);
            const QColor shown = page.view()->sharedPixmap()->toImage().pixelColor(1, 1);
            QVERIFY2(qAbs(thumbnail.red() - shown.red()) <= 2 && qAbs(thumbnail.green() - shown.green()) <= 2
                         && qAbs(thumbnail.blue() - shown.blue()) <= 2,
                     qPrintable(thumbnail.name() + " " + shown.name()));
        }

        if (sequence) {
            for (int frame = 1; frame < 3; ++frame) {
                QTest::mouseClick(page.button("nextFrameButton"), Qt::LeftButton);
                QTRY_VERIFY_WITH_TIMEOUT(view->awaitedAnimationFrame() < 0, LumoraTest::Patience);
                QCOMPARE(page.label("positionLabel"), QString::number(frame + 1));
                showsInSrgb(qPrintable(QStringLiteral("frame %1").arg(frame + 1)));
                if (QTest::currentTestFailed())
                    return;
            }
        } else {
            // Edited (turned) and back: the edited picture keeps the photo's colour space.
            batchOptions()->rotateEnabled = true;
            batchOptions()->rotateMode = RotateRight;
            auto *apply = child<QCheckBox>(page.get(), "applyCheckBox");
            const QSize size = page->image().size();
            apply->setChecked(true);
            QCOMPARE(page->image().size(), size.transposed());
            QCOMPARE(page.view()->sharedPixmap()->size(), size.transposed());
            showsInSrgb("edited");
            if (QTest::currentTestFailed())
                return;
            apply->setChecked(false);
            showsInSrgb("edit switched off");
            if (QTest::currentTestFailed())
                return;
        }

        // The export writes the picture as decoded, with its colour profile.
        const QImage decoded = page->image();
        QVERIFY(exportCurrentAsPng(page.get()));
        const QImage exported(folder->filePath(QFileInfo(file).completeBaseName() + ".png"));
        QVERIFY(!exported.isNull());
        QCOMPARE(rgb(exported), rgb(decoded));
        if (wideGamut)
            QCOMPARE(exported.colorSpace(), p3);
    }

    // A large wide-gamut photo is first painted from a small copy brought into sRGB, in the
    // place, at the scale and with the size the photo itself has; the whole picture converted
    // then replaces it without anything moving, and is painted exactly as it would have been
    // without the copy. The page's picture is the photo as decoded all along.
    void largeWideGamutShownFirstFromAStandIn()
    {
        const QString path = quartersPhoto(folder->path(), "p3.png", QColorSpace(QColorSpace::DisplayP3));
        QVERIFY(!path.isEmpty());
        PageFixture page;
        ClosedScreenCopyGate gate;
        page->setItems({path}, 0);
        QVERIFY(ScreenCopyGate::instance().waitUntilStarted(1));

        ImageViewerV2 *view = page.view()->imageViewer();
        const QImage decoded = page->image();
        QCOMPARE(decoded.size(), QSize(1600, 1200));
        QCOMPARE(decoded.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
        const QImage srgb = decoded.convertedToColorSpace(QColorSpace::SRgb).convertToFormat(QImage::Format_RGB32);
        QVERIFY(page->awaitsScreenCopy());
        QVERIFY(view->showsStandIn());
        QCOMPARE(view->sourceSize(), decoded.size());
        QCOMPARE(page.label("sizeLabel"), QString("1600 x 1200 Pix"));
        QVERIFY(view->sharedPixmap()->width() * 2 <= decoded.width());
        QCOMPARE(page->zoomState(), 0);
        const QPointF quarters[4] = {{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}};
        QString why;
        for (const QPointF &at : quarters)
            QVERIFY2(paintsInSrgb(view, srgb, at, &why), qPrintable("stand-in: " + why));

        // The page's layout settles first (the labels change with the photo).
        QTest::qWait(50);
        QVERIFY(view->showsStandIn());
        const float scale = view->currentScale();
        const QRect place = view->imageViewportRect();
        ScreenCopyGate::instance().openNow();
        QTRY_VERIFY_WITH_TIMEOUT(!page->awaitsScreenCopy(), LumoraTest::Patience);
        QVERIFY(!view->showsStandIn());
        QVERIFY(view->sharedPixmap()->toImage().convertToFormat(QImage::Format_RGB32) == srgb);
        QCOMPARE(view->currentScale(), scale);
        QCOMPARE(view->imageViewportRect(), place);
        QCOMPARE(view->sourceSize(), decoded.size());
        QVERIFY(page->image().constBits() == decoded.constBits());
        for (const QPointF &at : quarters)
            QVERIFY2(paintsInSrgb(view, srgb, at, &why), qPrintable("whole: " + why));

        // Painted as the page paints the picture converted in one go.
        const QImage staged = view->viewport()->grab().toImage();
        page->setImage(decoded);
        QVERIFY(!view->showsStandIn());
        QCOMPARE(view->imageViewportRect(), place);
        QVERIFY(view->viewport()->grab().toImage() == staged);

        page->zoomActual();
        QVERIFY(view->sharedPixmap()->toImage().convertToFormat(QImage::Format_RGB32) == srgb);
    }

    // Zoomed in beyond the stand-in before the whole picture has arrived, the page waits for it
    // and shows its pixels: nothing is painted from the stand-in at actual size.
    void zoomBeyondStandInShowsTheWholePicture()
    {
        const QString path = quartersPhoto(folder->path(), "p3.png", QColorSpace(QColorSpace::DisplayP3));
        QVERIFY(!path.isEmpty());
        PageFixture page;
        ClosedScreenCopyGate gate;
        page->setItems({path}, 0);
        QVERIFY(ScreenCopyGate::instance().waitUntilStarted(1));
        ImageViewerV2 *view = page.view()->imageViewer();
        QVERIFY(view->showsStandIn());
        const QImage srgb = page->image().convertedToColorSpace(QColorSpace::SRgb).convertToFormat(QImage::Format_RGB32);

        std::thread opener([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ScreenCopyGate::instance().openNow();
        });
        page->zoomActual();
        opener.join();
        QVERIFY(!view->showsStandIn());
        QVERIFY(!page->awaitsScreenCopy());
        QCOMPARE(page->zoomState(), 1);
        QCOMPARE(view->currentScale(), 1.0f);
        QVERIFY(view->sharedPixmap()->toImage().convertToFormat(QImage::Format_RGB32) == srgb);
        // The conversion, shown already, is not shown a second time.
        QSignalSpy scales(page.view(), &ViewerWidget::scaleChanged);
        QTRY_VERIFY_WITH_TIMEOUT(page->findChildren<QThread *>().isEmpty(), LumoraTest::Patience);
        QCOMPARE(scales.count(), 0);
    }

    // A photo shown or edited before the whole picture of the previous one has arrived is never
    // replaced by that picture.
    void lateScreenCopyDropped_data()
    {
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("edit");
        QTest::newRow("next photo, small") << "still-101x61.heic" << false;
        QTest::newRow("next photo, also wide-gamut") << "other-p3.png" << false;
        QTest::newRow("same photo, edited") << QString() << true;
    }
    void lateScreenCopyDropped()
    {
        QFETCH(QString, next);
        QFETCH(bool, edit);
        const QString first = quartersPhoto(folder->path(), "p3.png", QColorSpace(QColorSpace::DisplayP3));
        const QString other = quartersPhoto(folder->path(), "other-p3.png", QColorSpace(QColorSpace::DisplayP3), 40);
        QVERIFY(!first.isEmpty() && !other.isEmpty());
        QStringList paths{first};
        if (!next.isEmpty())
            paths << (next == "other-p3.png" ? other : data(qPrintable(next)));
        PageFixture page;
        ClosedScreenCopyGate gate;
        page->setItems(paths, 0);
        QVERIFY(ScreenCopyGate::instance().waitUntilStarted(1));
        ImageViewerV2 *view = page.view()->imageViewer();
        QVERIFY(view->showsStandIn());

        if (edit) {
            batchOptions()->rotateEnabled = true;
            batchOptions()->rotateMode = RotateRight;
            child<QCheckBox>(page.get(), "applyCheckBox")->setChecked(true);
            QCOMPARE(page->image().size(), QSize(1200, 1600));
        } else {
            page.strip()->setCurrentRow(1);
            QCOMPARE(page->image().size(), fileSize(paths.at(1)));
        }
        const QImage shown = page->image();
        QVERIFY(!page->awaitsScreenCopy() || view->showsStandIn());
        // The next photo's own conversion, if any, is let through first: the earlier one comes
        // last.
        const int started = ScreenCopyGate::instance().startedCount();
        if (started == 2) {
            ScreenCopyGate::instance().release(2);
            QTRY_VERIFY_WITH_TIMEOUT(!page->awaitsScreenCopy(), LumoraTest::Patience);
            QVERIFY(page->findChildren<QThread *>().size() == 1);
        }
        ScreenCopyGate::instance().openNow();
        // Every conversion done and its report delivered.
        QTRY_VERIFY_WITH_TIMEOUT(page->findChildren<QThread *>().isEmpty() && !page->awaitsScreenCopy(),
                                 LumoraTest::Patience);
        QCoreApplication::processEvents();
        QVERIFY(!view->showsStandIn());
        QCOMPARE(view->sourceSize(), shown.size());
        const QImage expected = (ScreenColour::needsConversion(shown) ? shown.convertedToColorSpace(QColorSpace::SRgb)
                                                                      : shown)
                                    .convertToFormat(QImage::Format_RGB32);
        QVERIFY(view->sharedPixmap()->toImage().convertToFormat(QImage::Format_RGB32) == expected);
    }

    // A large sRGB photo, or one without a colour profile, is shown as it is, at once: no
    // stand-in, no conversion, the view's pixmap shares the page's pixels.
    void largeSrgbShownWithoutStandIn_data()
    {
        QTest::addColumn<bool>("profile");
        QTest::newRow("sRGB") << true;
        QTest::newRow("no colour profile") << false;
    }
    void largeSrgbShownWithoutStandIn()
    {
        QFETCH(bool, profile);
        const QString path = quartersPhoto(folder->path(), "photo.png",
                                           profile ? QColorSpace(QColorSpace::SRgb) : QColorSpace());
        QVERIFY(!path.isEmpty());
        PageFixture page;
        ClosedScreenCopyGate gate;
        page->setItems({path}, 0);
        ImageViewerV2 *view = page.view()->imageViewer();
        QVERIFY(!page->awaitsScreenCopy());
        QVERIFY(!view->showsStandIn());
        QCOMPARE(view->sourceSize(), QSize(1600, 1200));
        QVERIFY(view->sharedPixmap()->toImage().constBits() == page->image().constBits());
        QCOMPARE(ScreenCopyGate::instance().startedCount(), 0);
    }

    // The export dialog's own apply-settings box starts as the page's switch stands.
    void exportDialogStartsWithThePagesSwitch_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("on");
        QTest::newRow("still, off") << "still-101x61.heic" << false;
        QTest::newRow("still, on") << "still-101x61.heic" << true;
        QTest::newRow("sequence, off") << "animated-3frames.gif" << false;
        QTest::newRow("sequence, on") << "animated-3frames.gif" << true;
    }
    void exportDialogStartsWithThePagesSwitch()
    {
        QFETCH(QString, file);
        QFETCH(bool, on);
        PageFixture page;
        page->setItems({data(qPrintable(file))}, 0);
        child<QCheckBox>(page.get(), "applyCheckBox")->setChecked(on);
        Qt::CheckState shown = Qt::PartiallyChecked;
        ModalDriver driver(exportDialogHandler(
            [&](IQExportDialog *dialog) {
                shown = child<QCheckBox>(dialog, "applyCheckBox")->checkState();
            },
            true));
        QVERIFY(!page->exportCurrentFile());
        QVERIFY(driver.done());
        QCOMPARE(shown, on ? Qt::Checked : Qt::Unchecked);
    }

    // The progress of an export runs over the file's frames: 0 … 0 (a busy bar) for a still,
    // 0 … the number of frames for a sequence.
    void progressRange_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("movieFrames"); // a movie of this many frames shown instead
        QTest::addColumn<int>("maximum");
        QTest::newRow("still") << "still-101x61.heic" << 0 << 0;
        QTest::newRow("GIF of three frames") << "animated-3frames.gif" << 0 << 3;
        QTest::newRow("HEIF of three images") << "collection-primary-first.heic" << 0 << 3;
        QTest::newRow("sequence of ten frames") << "animated-3frames.gif" << 10 << 10;
    }
    void progressRange()
    {
        QFETCH(QString, file);
        QFETCH(int, movieFrames);
        QFETCH(int, maximum);
        PageFixture page;
        page->setItems({data(qPrintable(file))}, 0);
        if (movieFrames > 0) {
            page->onReadAnimationFinished(
                page->currentFile(),
                new SolidFramesMovie(SolidFramesMovie::palette(movieFrames), QSize(48, 36), 15));
        }
        ProgressRanges progress;
        ModalDriver driver(exportDialogHandler(nullptr));
        QVERIFY(page->exportCurrentFile());
        QVERIFY(driver.done());
        QVERIFY(!progress.ranges.isEmpty());
        for (const auto &range : progress.ranges)
            QCOMPARE(range, qMakePair(0, maximum));
    }

    // The export proposes everything before the last dot of the file name, so files whose
    // names differ after the first dot get outputs of their own.
    void exportProposesTheCompleteBaseName()
    {
        IQSettings::instance()->setLastSaveDir(QString());
        const QStringList sources = {folder->filePath("trip.day1.heic"),
                                     folder->filePath("trip.day2.heic")};
        for (const QString &source : sources)
            QVERIFY(QFile::copy(data("still-101x61.heic"), source));
        PageFixture page;
        page->setItems(sources, 0);
        QStringList proposed;
        for (int row = 0; row < sources.size(); ++row) {
            page.strip()->setCurrentRow(row);
            ModalDriver driver(exportDialogHandler([&](IQExportDialog *dialog) {
                proposed << child<QLineEdit>(dialog, "nameEdit")->text();
            }));
            QVERIFY(page->exportCurrentFile());
            QVERIFY(driver.done());
        }
        QCOMPARE(proposed, (QStringList{"trip.day1", "trip.day2"}));
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files, QDir::Name),
                 (QStringList{"trip.day1.heic", "trip.day1.jpg", "trip.day2.heic",
                              "trip.day2.jpg"}));
        QCOMPARE(fileSize(folder->filePath("trip.day2.jpg")), QSize(101, 61));
    }

    // A HEIF file named like a JPEG, exported next to itself with the proposed name and
    // format: the dialog says that the export would replace it and stays open; the file stays.
    void exportNeverReplacesItsSource()
    {
        IQSettings::instance()->setLastSaveDir(QString());
        const QString source = folder->filePath("x.jpg");
        QVERIFY(QFile::copy(data("collection-primary-first.heic"), source));
        const QByteArray bytes = contents(source);
        PageFixture page;
        page->setItems({source}, 0);
        QVERIFY(!page->image().isNull());
        QString proposed;
        QString warning;
        QVERIFY(exportRefused(page.get(), &proposed, &warning));
        QCOMPARE(proposed, QString("x"));
        QCOMPARE(warning, QString("The export would replace the file it is made from. "
                                  "Choose another name or folder."));
        QCOMPARE(contents(source), bytes);
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"x.jpg"});
    }

    // A movie the view refuses is the view's to free; the page then shows nothing rather than
    // the previous file under the new name, and there is nothing to export.
    void refusedMovie()
    {
        PageFixture page;
        page->setItems({data("still-101x61.heic")}, 0);
        QVERIFY(!page->image().isNull());
        int deletions = 0;
        auto *movie = new SolidFramesMovie(SolidFramesMovie::palette(3), QSize(20, 20), 50,
                                           &deletions);
        movie->valid = false;
        QSignalSpy changed(page.get(), &IQEditingFrame::imageChanged);
        page->onReadAnimationFinished(page->currentFile(), movie);
        QCOMPARE(deletions, 1);
        QCOMPARE(changed.size(), 1);
        QVERIFY(page->image().isNull());
        QCOMPARE(page.label("sizeLabel"), QString());
        QVERIFY(!page->exportCurrentFile());
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files), QStringList());
    }

    // An animation cut off before its first picture (an interrupted download) has nothing to
    // show: no size, no frame counter, no playback controls, and the picture shown before it
    // goes; the name still says which file it is.
    void animationCutBeforeItsFirstPicture_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("kept");
        QTest::newRow("GIF cut after its header") << "animated-3frames.gif" << 40;
        QTest::newRow("WebP cut in its first frame") << "animated-3frames.webp" << 100;
    }
    void animationCutBeforeItsFirstPicture()
    {
        QFETCH(QString, source);
        QFETCH(int, kept);
        QFile whole(LumoraTest::dataPath(source));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QString cut = folder->filePath(QStringLiteral("cut.") + QFileInfo(source).suffix());
        QFile part(cut);
        QVERIFY(part.open(QIODevice::WriteOnly));
        QCOMPARE(part.write(whole.read(kept)), qint64(kept));
        part.close();

        PageFixture page;
        page->setItems({data("still-101x61.heic"), cut}, 0);
        QVERIFY(!page->image().isNull());
        QSignalSpy changed(page.get(), &IQEditingFrame::imageChanged);
        page.strip()->setCurrentRow(1);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(page->currentFile()->kind(), 2);
        QCOMPARE(page.label("nameLabel"), QFileInfo(cut).fileName());
        QCOMPARE(page.label("sizeLabel"), QString());
        QVERIFY(child<QWidget>(page.get(), "pageFrame")->isHidden());
        QVERIFY(page->image().isNull());
        QVERIFY(!page.view()->isDisplaying());
        QVERIFY(!page->exportCurrentFile());
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files), QStringList{QFileInfo(cut).fileName()});
    }

    // A sequence whose first picture alone cannot be shown still offers the others.
    void sequenceWithoutItsFirstPictureStillPlays()
    {
        PageFixture page;
        page->setItems({data("animated-3frames.gif")}, 0);
        auto *movie = new SolidFramesMovie(SolidFramesMovie::palette(3), QSize(20, 20), 50);
        movie->sizes[0] = QSize();
        page->onReadAnimationFinished(page->currentFile(), movie);
        QVERIFY(!child<QWidget>(page.get(), "pageFrame")->isHidden());
        QCOMPARE(page.label("durationLabel"), QString("3"));
        page.button("nextFrameButton")->click();
        QCOMPARE(page->image().size(), QSize(20, 20));
        QCOMPARE(page.label("sizeLabel"), QString("20 x 20 Pix"));
    }

    // Export is offered only while a picture is shown: not on an empty page, not for a file
    // that could not be read, and not after Back.
    void exportOfferedOnlyWithAPicture_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("offered");
        QTest::newRow("still") << data("still-101x61.heic") << true;
        QTest::newRow("animated GIF") << data("animated-3frames.gif") << true;
        QTest::newRow("HEIF cut short") << data("truncated.heic") << false;
        QTest::newRow("HEIF with damaged data") << data("bad-payload.heic") << false;
        QTest::newRow("HEIF refused by the decoder") << data("damaged-overlay.heic") << false;
    }
    void exportOfferedOnlyWithAPicture()
    {
        QFETCH(QString, file);
        QFETCH(bool, offered);
        PageFixture page;
        QPushButton *exportButton = page.button("exportButton");
        QVERIFY(!exportButton->isEnabled());
        page->setItems({file}, 0);
        QCOMPARE(!page->image().isNull(), offered);
        QCOMPARE(exportButton->isEnabled(), offered);
        page.button("backButton")->click();
        QVERIFY(!exportButton->isEnabled());
    }

    // Stepping onto a frame that cannot be decoded takes Export away, and the next good frame
    // gives it back.
    void exportFollowsTheFrameShown()
    {
        PageFixture page;
        page->setItems({data("animated-3frames.gif")}, 0);
        auto *movie = new SolidFramesMovie(SolidFramesMovie::palette(3), QSize(20, 20), 50);
        movie->undecodableFrom = 1;
        page->onReadAnimationFinished(page->currentFile(), movie);
        page.button("pauseButton")->click();
        QVERIFY(showsIcon(page.button("pauseButton"), ":/wc/icon/play24.png"));
        QPushButton *exportButton = page.button("exportButton");
        QVERIFY(exportButton->isEnabled());
        const QList<bool> offered{false, false, true};
        for (int step = 0; step < offered.size(); ++step) {
            page.button("nextFrameButton")->click();
            QCOMPARE(page.label("positionLabel"), QString::number((step + 1) % 3 + 1));
            QCOMPARE(exportButton->isEnabled(), offered.at(step));
        }
    }

    // More files than fit across the strip: the scroll bar comes with room of its own, and
    // the thumbnails keep their whole height; with few files again it goes with its room.
    void stripScrollBarLeavesThumbnailsWhole()
    {
        PageFixture page;
        QListWidget *strip = page.strip();
        const int tileHeight = strip->gridSize().height();
        const int stripHeight = strip->height();
        QScrollBar *bar = strip->horizontalScrollBar();
        const int fitting = page->width() / strip->gridSize().width();
        for (int files : {fitting + 6, 2}) {
            page->setItems(QVector<QString>(files, data("still-101x61.heic")).toList(), 0);
            QCOMPARE(strip->count(), files);
            const bool scrolls = files > fitting;
            QTRY_COMPARE(bar->isVisible(), scrolls);
            QTRY_VERIFY(strip->viewport()->height() >= tileHeight);
            QCOMPARE(strip->height(), scrolls ? stripHeight + bar->height() : stripHeight);
            const QRect lastTile = strip->visualItemRect(strip->item(files - 1));
            QCOMPARE(lastTile.height(), tileHeight);
            page.button("backButton")->click();
        }
    }

    // A long file name gives way in its middle, between the Back and Export buttons, when the
    // main window is at its smallest: the page asks for no more room than the window has, both
    // buttons keep theirs, the name keeps its start and its end, and its tip holds it whole. Given
    // room, the whole name shows; a short one shows as it is, without a tip.
    void longNameFitsBetweenTheButtons()
    {
        const QString name = QStringLiteral("Birthday party at grandma's house with the whole family "
                                            "and the dog, summer 2023 (edited copy) IMG_20230812_142311.heic");
        const QString path = folder->path() + QLatin1Char('/') + name;
        QVERIFY(QFile::copy(data("still-101x61.heic"), path));
        QWidget window; // the main window at its smallest, as the page is laid out in it
        window.resize(800, 535);
        auto *page = new IQEditingFrame(&window);
        page->setGeometry(window.rect());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        page->setItems({path, data("still-101x61.heic")}, 0);
        QCoreApplication::processEvents();

        auto *title = child<QLabel>(page, "nameLabel");
        const auto fits = [](const QLabel *label) {
            return label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width();
        };
        QVERIFY2(page->minimumSizeHint().width() <= window.width(),
                 qPrintable(QString::number(page->minimumSizeHint().width())));
        QVERIFY2(fits(title), qPrintable(title->text()));
        QVERIFY2(title->text().startsWith(QStringLiteral("Birthday")), qPrintable(title->text()));
        QVERIFY2(title->text().endsWith(QStringLiteral(" IMG_20230812_142311.heic")), qPrintable(title->text()));
        QCOMPARE(title->toolTip(), name);
        for (const char *buttonName : {"backButton", "exportButton"}) {
            QPushButton *button = child<QPushButton>(page, buttonName);
            QVERIFY2(button->width() >= button->sizeHint().width(), buttonName);
            const QRect onPage(button->mapTo(page, QPoint()), button->size());
            QVERIFY2(page->rect().contains(onPage), buttonName);
        }

        window.resize(1400, 535);
        page->setGeometry(window.rect());
        QCoreApplication::processEvents();
        QCOMPARE(title->text(), name);

        page->resize(800, 535);
        QCoreApplication::processEvents();
        QVERIFY2(fits(title), qPrintable(title->text()));
        QVERIFY(title->text() != name);
        child<QListWidget>(page, "fileListWidget")->setCurrentRow(1);
        QCOMPARE(title->text(), QStringLiteral("still-101x61.heic"));
        QVERIFY(title->toolTip().isEmpty());
    }

    // A file named like markup is named as it stands: in the page's title and the strip's tips.
    void markupInNamesShownAsText()
    {
        const QString name = QStringLiteral("<h1>day &lt;2.heic");
        const QString path = folder->path() + QLatin1Char('/') + name;
        QVERIFY(QFile::copy(data("still-101x61.heic"), path));
        PageFixture page;
        page->setItems({path}, 0);
        const QLabel *title = child<QLabel>(page.get(), "nameLabel");
        QCOMPARE(LumoraTest::shownText(title->text(), title->textFormat()), name);
        QListWidgetItem *item = page.strip()->item(0);
        if (item->icon().isNull())
            QCOMPARE(LumoraTest::shownText(item->toolTip()), name);
        QTRY_VERIFY_WITH_TIMEOUT(page.allThumbnails(), LumoraTest::Patience);
        QCOMPARE(LumoraTest::shownText(item->toolTip()), name + QStringLiteral("\n101 x 61"));
    }

    // Reports of thumbnails of an earlier opening never land on the new list, and emptying
    // the strip leaves one connection of the row signal.
    void backWhileThumbnailsLoadThenReopen()
    {
        PageFixture page;
        QStringList many;
        for (int i = 0; i < 16; ++i)
            many << data("still-101x61.heic");
        page->setItems(many, 0);
        QSignalSpy finished(page.get(), &IQEditingFrame::editFinished);
        QTest::mouseClick(page.button("backButton"), Qt::LeftButton);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(page.strip()->count(), 0);
        QVERIFY(page->image().isNull());
        QVERIFY(page->currentFile() == nullptr);

        page->setItems({data("alpha-64x64.heic"), data("irot90-64x32.heic")}, 1);
        QCOMPARE(page.strip()->count(), 2);
        QCOMPARE(page.label("nameLabel"), QString("irot90-64x32.heic"));
        QTRY_VERIFY_WITH_TIMEOUT(page.allThumbnails(), LumoraTest::Patience);
        // Give reports of the first list that are still under way the chance to arrive.
        QTest::qWait(300);
        QCOMPARE(page.strip()->item(0)->toolTip(), QString("alpha-64x64.heic\r\n64 x 64"));
        QCOMPARE(page.strip()->item(1)->toolTip(), QString("irot90-64x32.heic\r\n32 x 64"));

        // After another Back, exactly one connection of the row signal is left.
        QTest::mouseClick(page.button("backButton"), Qt::LeftButton);
        QVERIFY(QObject::disconnect(page.strip(), SIGNAL(currentRowChanged(int)), page.get(),
                                    SLOT(on_fileListWidget_currentRowChanged(int))));
        QVERIFY(!QObject::disconnect(page.strip(), SIGNAL(currentRowChanged(int)), page.get(),
                                     SLOT(on_fileListWidget_currentRowChanged(int))));
    }

    void exportOptionsFromThePage_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("formatRow");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("current frame") << 0 << 1 << QStringList{"collection-primary-first.png"};
        QTest::newRow("all frames")
            << 1 << 0
            << QStringList{"collection-primary-first_1.jpg", "collection-primary-first_2.jpg",
                           "collection-primary-first_3.jpg"};
        QTest::newRow("animation") << 2 << 0 << QStringList{"collection-primary-first.gif"};
    }
    void exportOptionsFromThePage()
    {
        QFETCH(int, option);
        QFETCH(int, formatRow);
        QFETCH(QStringList, files);
        PageFixture page;
        page->setItems({data("collection-primary-first.heic")}, 0);
        QVERIFY(showsIcon(page.button("pauseButton"), ":/wc/icon/pause24.png"));
        QString shownName, shownFolder;
        int shownDuration = 0;
        ModalDriver driver(exportDialogHandler([&](IQExportDialog *dialog) {
            shownName = child<QLineEdit>(dialog, "nameEdit")->text();
            shownFolder = child<QLineEdit>(dialog, "outputEdit")->text();
            child<QComboBox>(dialog, "optionComboBox")->setCurrentIndex(option);
            child<QComboBox>(dialog, "formatComboBox")->setCurrentIndex(formatRow);
            child<QSlider>(dialog, "qualitySlider")->setValue(77);
            shownDuration = child<QSpinBox>(dialog, "durationSpinBox")->value();
        }));
        QVERIFY(page->exportCurrentFile());
        QVERIFY(driver.done());
        QCOMPARE(shownName, QString("collection-primary-first"));
        QCOMPARE(shownFolder, folder->path());
        QCOMPARE(shownDuration, 100);
        // Playback was paused for the export.
        QVERIFY(showsIcon(page.button("pauseButton"), ":/wc/icon/play24.png"));
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files, QDir::Name), files);
        if (option == 2) {
            QImageReader gif(folder->filePath(files.first()));
            QCOMPARE(gif.imageCount(), 3);
        }
        if (option != 0 || formatRow == 0)
            QCOMPARE(IQSettings::instance()->batchQuality(), 77);
    }

    // Without a stored folder the export goes next to the file; a cancelled dialog changes
    // nothing and leaves playback paused.
    void cancelledExport()
    {
        IQSettings::instance()->setLastSaveDir(QString());
        IQSettings::instance()->setBatchQuality(85);
        PageFixture page;
        page->setItems({data("animated-3frames.gif")}, 0);
        QString shownFolder;
        int shownQuality = 0;
        ModalDriver driver(exportDialogHandler(
            [&](IQExportDialog *dialog) {
                shownFolder = child<QLineEdit>(dialog, "outputEdit")->text();
                shownQuality = child<QSlider>(dialog, "qualitySlider")->value();
                child<QSlider>(dialog, "qualitySlider")->setValue(60);
            },
            true));
        QVERIFY(!page->exportCurrentFile());
        QVERIFY(driver.done());
        QCOMPARE(shownFolder, QFileInfo(data("animated-3frames.gif")).absolutePath());
        QCOMPARE(shownQuality, 85);
        QCOMPARE(IQSettings::instance()->batchQuality(), 85);
        QVERIFY(showsIcon(page.button("pauseButton"), ":/wc/icon/play24.png"));
    }

    // Stepping back through an animated GIF whose earlier frames are got ready off the GUI
    // thread: the frame number, the seek bar, the picture and the exported current frame are
    // all of the frame shown.
    void gifSteppedBackShowsAndExportsThatFrame()
    {
        QTemporaryDir source;
        QVERIFY(source.isValid());
        const QString path = source.filePath("steps.gif");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write(GifTestFiles::animation(30, 0, true)) > 0);
        }
        std::vector<QImage> fresh;
        QImageReader reader(path, "gif");
        while (reader.canRead())
            fresh.push_back(reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied));
        QCOMPARE(int(fresh.size()), 30);
        // Room for three frames: most steps back need the worker.
        QStdMovie::setKeptBytesLimit(3 * fresh.front().sizeInBytes());
        const auto restore = qScopeGuard([] {
            QStdMovie::setKeptBytesLimit(-1);
            QStdMovie::waitForPreparedFrames();
        });

        PageFixture page;
        page->setItems({path}, 0);
        QTest::mouseClick(page.button("pauseButton"), Qt::LeftButton);
        const ImageViewerV2 *view = page.view()->imageViewer();
        auto *seekBar = child<VideoSlider>(page.get(), "seekBar");
        auto shows = [&](int frame) {
            QTRY_VERIFY_WITH_TIMEOUT(view->awaitedAnimationFrame() < 0, LumoraTest::Patience);
            QCOMPARE(page.label("positionLabel"), QString::number(frame + 1));
            QCOMPARE(seekBar->value(), frame);
            QVERIFY2(page->image().convertToFormat(QImage::Format_ARGB32_Premultiplied)
                             == fresh[size_t(frame)],
                     qPrintable(QStringLiteral("frame %1").arg(frame)));
        };
        emit seekBar->sliderMovedX(29);
        shows(29);
        for (int frame = 28; frame >= 24; --frame) {
            QTest::mouseClick(page.button("prevFrameButton"), Qt::LeftButton);
            shows(frame);
        }
        QTest::mouseClick(page.button("nextFrameButton"), Qt::LeftButton);
        shows(25);
        emit seekBar->sliderMovedX(7);
        QTest::mouseClick(page.button("prevFrameButton"), Qt::LeftButton);
        shows(6);

        QVERIFY(exportCurrentAsPng(page.get()));
        const QImage exported(folder->filePath("steps.png"));
        QVERIFY(exported.convertToFormat(QImage::Format_ARGB32_Premultiplied) == fresh[6]);
    }

    // The current frame of a sequence played with apply-settings on is exported edited once.
    void exportOfAnEditedFrameEditsOnce()
    {
        batchOptions()->rotateEnabled = true;
        batchOptions()->rotateMode = RotateRight;
        PageFixture page;
        page->setItems({data("animated-3frames.gif")}, 0);
        child<QCheckBox>(page.get(), "applyCheckBox")->setChecked(true);
        QTRY_COMPARE_WITH_TIMEOUT(page->image().size(), QSize(30, 40), LumoraTest::Patience);
        ModalDriver driver(exportDialogHandler([](IQExportDialog *dialog) {
            child<QComboBox>(dialog, "formatComboBox")->setCurrentIndex(1);
        }));
        QVERIFY(page->exportCurrentFile());
        QCOMPARE(fileSize(folder->filePath("animated-3frames.png")), QSize(30, 40));
    }

    void exportFailureWarns()
    {
        PageFixture page;
        page->setItems({data("still-101x61.heic")}, 0);
        // A folder where the file should go: the write fails.
        QVERIFY(QDir(folder->path()).mkdir("still-101x61.jpg"));
        QString warning;
        bool sawDialog = false;
        ModalDriver driver([&](QWidget *modal) {
            if (!sawDialog)
                return (sawDialog = exportDialogHandler(nullptr)(modal)) && false;
            return ModalDriver::closeMessageBox(&warning)(modal);
        });
        QVERIFY(page->exportCurrentFile());
        QTRY_VERIFY_WITH_TIMEOUT(driver.done(), LumoraTest::Patience);
        QCOMPARE(warning, QString("Failed to export file."));
    }

    // A stored folder that is not absolute (a hand-edited settings file) names no folder of its
    // own: the export is proposed beside the file, never below wherever the program was started.
    void relativeStoredFolderIsNotTaken()
    {
        QTemporaryDir start;
        QVERIFY(start.isValid());
        QVERIFY(QDir(start.path()).mkdir("photos"));
        const QString startedIn = QDir::currentPath();
        QVERIFY(QDir::setCurrent(start.path()));
        IQSettings::instance()->setLastSaveDir(QStringLiteral("photos"));
        const QString source = folder->filePath("trip.heic");
        QVERIFY(QFile::copy(data("still-101x61.heic"), source));
        QString shown;
        bool exported = false;
        {
            PageFixture page;
            page->setItems({source}, 0);
            ModalDriver driver(exportDialogHandler([&](IQExportDialog *dialog) {
                shown = child<QLineEdit>(dialog, "outputEdit")->text();
            }));
            exported = page->exportCurrentFile() && driver.done();
        }
        QDir::setCurrent(startedIn);
        QVERIFY(exported);
        QCOMPARE(shown, folder->path());
        QVERIFY(QFileInfo(folder->filePath("trip.jpg")).isFile());
        QCOMPARE(QDir(start.filePath("photos")).entryList(QDir::Files), QStringList());
    }

    // The stored folder was removed since the last export: the dialog says so and stays open
    // until it is cancelled; nothing is written.
    void exportIntoAVanishedFolder()
    {
        const QString gone = folder->filePath("gone");
        QVERIFY(QDir().mkdir(gone));
        IQSettings::instance()->setLastSaveDir(gone);
        QVERIFY(QDir().rmdir(gone));
        PageFixture page;
        page->setItems({data("still-101x61.heic")}, 0);
        QString proposed;
        QString warning;
        QVERIFY(exportRefused(page.get(), &proposed, &warning));
        QCOMPARE(warning, QString("The selected folder does not exist."));
        QVERIFY(!QFileInfo::exists(gone));
    }

    // Escape and close requests do not end the waiting and progress dialogs while their worker
    // runs; the result still arrives.
    void escapeWhileWorkersRun()
    {
        batchOptions()->rotateEnabled = true;
        batchOptions()->rotateMode = RotateRight;
        batchOptions()->resizeEnabled = true;
        batchOptions()->resizeMode = ResizeByPercent;
        batchOptions()->percent = 150;
        batchOptions()->enlarge = true;
        PageFixture page;

        int escapes = 0;
        int survived = 0;
        auto pressEscape = [&](QDialog *dialog) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            dialog->close();
            ++escapes;
            if (dialog->isVisible())
                ++survived;
        };
        {
            ModalDriver driver([&](QWidget *modal) {
                auto *waiting = qobject_cast<QWaitingDialog *>(modal);
                if (waiting)
                    pressEscape(waiting);
                return waiting != nullptr;
            }, LumoraTest::Patience, 0);
            page->setItems({bigImage}, 0);
            QVERIFY(driver.done());
        }
        QCOMPARE(page->image().size(), QSize(2400, 1800));
        {
            ModalDriver driver([&](QWidget *modal) {
                auto *waiting = qobject_cast<QWaitingDialog *>(modal);
                if (waiting)
                    pressEscape(waiting);
                return waiting != nullptr;
            }, LumoraTest::Patience, 0);
            child<QCheckBox>(page.get(), "applyCheckBox")->setChecked(true);
            QVERIFY(driver.done());
        }
        QCOMPARE(page->image().size(), QSize(2700, 3600));
        bool progressEndsItself = true;
        Qt::WindowModality progressModality = Qt::NonModal;
        {
            bool accepted = false;
            ModalDriver driver([&](QWidget *modal) {
                if (!accepted) {
                    accepted = exportDialogHandler([](IQExportDialog *dialog) {
                        child<QComboBox>(dialog, "formatComboBox")->setCurrentIndex(1);
                        child<QCheckBox>(dialog, "applyCheckBox")->setChecked(false);
                    })(modal);
                    return false;
                }
                auto *progress = qobject_cast<QProgressDialog *>(modal);
                if (progress) {
                    // Reaching the maximum must not end it before the worker does either.
                    progressEndsItself = progress->autoClose() || progress->autoReset();
                    progressModality = progress->windowModality();
                    pressEscape(progress);
                }
                return progress != nullptr;
            }, LumoraTest::Patience, 0);
            QVERIFY(page->exportCurrentFile());
            QVERIFY(driver.done());
        }
        QVERIFY(!progressEndsItself);
        QCOMPARE(progressModality, Qt::WindowModal);
        QCOMPARE(escapes, 3);
        QCOMPARE(survived, 3);
        QCOMPARE(fileSize(folder->filePath("noise.png")), QSize(2400, 1800));
    }

    // Quitting the application while an export runs (the window closed by the system, a
    // signal) ends every event loop at once: the export still finishes before the page goes
    // on, so the file is whole and no temporary file is left behind.
    void quitWhileExporting()
    {
        PageFixture page;
        page->setItems({bigImage}, 0);
        QTRY_COMPARE_WITH_TIMEOUT(page->image().size(), QSize(2400, 1800), LumoraTest::Patience);
        bool accepted = false;
        bool quitDuringWork = false;
        {
            ModalDriver driver([&](QWidget *modal) {
                if (!accepted) {
                    accepted = exportDialogHandler([](IQExportDialog *dialog) {
                        child<QComboBox>(dialog, "formatComboBox")->setCurrentIndex(1);
                    })(modal);
                    return false;
                }
                if (!qobject_cast<QProgressDialog *>(modal))
                    return false;
                quitDuringWork = true;
                QCoreApplication::exit(0);
                return true;
            }, LumoraTest::Patience, 0);
            page->exportCurrentFile();
            QVERIFY(driver.done());
        }
        QVERIFY(quitDuringWork);
        const QStringList left = QDir(folder->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        // Event loops refuse to run after an exit until the application's own loop has run.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        qApp->exec();
        QCOMPARE(left, QStringList{"noise.png"});
        QCOMPARE(fileSize(folder->filePath("noise.png")), QSize(2400, 1800));
    }

    // Quitting the application while the first frame of a sequence is read, its decoder helper
    // hanging until it is given up: the page and its waiting dialog go at once, the read ends
    // soon after with its helper ended rather than when the helper is given up, and so does the
    // thumbnail's read when the page goes. Nothing of it looks like a fault: no warning of the
    // program, no dialog.
    // Going on to another file, the page, its view and the movie let go of the pictures of the
    // file they showed: a still or a sequence's frames of hundreds of megabytes each (a few
    // hundred bytes of GIF can declare a 16000 x 16000 canvas). Giving a gigabyte's pages back
    // holds the thread for a tenth of a second: none of them is freed on the GUI thread.
    void switchingFilesFreesLargePicturesOffTheGuiThread_data()
    {
        QTest::addColumn<bool>("sequence");
        QTest::addColumn<bool>("edited"); // the preview of the edits on
        QTest::newRow("still") << false << false;
        QTest::newRow("sequence") << true << false;
        QTest::newRow("sequence with the edits previewed") << true << true;
    }
    void switchingFilesFreesLargePicturesOffTheGuiThread()
    {
        QFETCH(bool, sequence);
        QFETCH(bool, edited);
        using namespace LumoraTest;
        const QString large = folder->filePath("large.lumtrack");
        const QSize size(4200, 4200);
        QVERIFY(qint64(size.width()) * size.height() * 4 > ImageReleaser::LargeBytes);
        QVERIFY(TrackedFrames::write(large, size.width(), size.height(), 4));
        TrackedFrames::reset();

        // The page reads no format of the tests': the first file's read is handed the tracked
        // pictures as its worker would deliver them.
        int shown = 0; // frames, counted while the page lasts
        PageFixture page;
        page->setItems({data("exif-orientation6-40x20.jpg"), data("still-101x61.heic")}, 0);
        IQImageFile *file = page->currentFile();
        QVERIFY(file);
        if (!sequence) {
            const QImage still = QImageReader(large, "lumtrack").read();
            QCOMPARE(still.size(), size);
            page->onReadStaticFinished(file, still, QImage(), false);
            QCOMPARE(page->image().size(), size);
        } else {
            file->setKind(2);
            auto *movie = new QStdMovie;
            QVERIFY(movie->open(large, "lumtrack"));
            connect(page.view(), &ViewerWidget::frameChanged, page.get(), [&shown] { ++shown; });
            page->onReadAnimationFinished(file, movie);
            if (edited)
                child<QCheckBox>(page.get(), "applyCheckBox")->setChecked(true);
            // Played past the last frame, so that frames are let go of and decoded again.
            QTRY_VERIFY_WITH_TIMEOUT(shown >= 6, LumoraTest::Patience);
        }
        page.strip()->setCurrentRow(1);
        QCOMPARE(page->image().size(), QSize(101, 61));
        QStdMovie::waitForPreparedFrames();
        ImageReleaser::waitForReleases();
        QCOMPARE(TrackedFrames::freedOnGuiThread() + TrackedFrames::freedElsewhere(), TrackedFrames::made());
        QVERIFY(TrackedFrames::made() >= (sequence ? 6 : 1));
        QCOMPARE(TrackedFrames::freedOnGuiThread(), 0);
    }

    void quitWhileReadingASequence()
    {
        const QString path = folder->filePath("hangs.heic");
        QVERIFY(LumoraTest::writeWithFault(data("collection-primary-first.heic"), path, "hang@0"));
        const int timeout = HeifDecoderPool::requestTimeout();
        HeifDecoderPool::setRequestTimeout(3000);
        static std::atomic<bool> firstFrameAsked;
        firstFrameAsked = false;
        QHEICMovie::setDecodeHook([](int frame, QHEICMovie::Decode where) {
            if (frame == 0 && where == QHEICMovie::Decode::WhenAsked)
                firstFrameAsked = true;
        });
        const auto restore = qScopeGuard([timeout] {
            HeifDecoderPool::setRequestTimeout(timeout);
            QHEICMovie::setDecodeHook(nullptr);
        });
        LogCatcher warnings;
        DialogsShown dialogs;

        PageFixture page;
        QElapsedTimer clock;
        qint64 hiddenAt = -1;
        bool pageShownThen = true;
        struct HideWatch : QObject
        {
            std::function<void()> onHide;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Hide && onHide)
                    onHide();
                return false;
            }
        } watch;
        watch.onHide = [&] {
            if (hiddenAt < 0) {
                hiddenAt = clock.elapsed();
                pageShownThen = page->isVisible();
            }
        };
        {
            QElapsedTimer asked;
            ModalDriver driver([&](QWidget *modal) {
                if (!qobject_cast<QWaitingDialog *>(modal) || !firstFrameAsked)
                    return false;
                // The frame's request reaches the helper, which hangs in it.
                if (!asked.isValid())
                    asked.start();
                if (asked.elapsed() < 200)
                    return false;
                modal->installEventFilter(&watch);
                clock.start();
                QCoreApplication::exit(0);
                return true;
            }, LumoraTest::Patience, 0);
            page->setItems({path}, 0);
            QVERIFY(driver.done());
        }
        const qint64 readEnded = clock.elapsed();
        QVERIFY(hiddenAt >= 0);
        QVERIFY(!pageShownThen);
        // The helper would be given up after 3 s.
        QVERIFY2(readEnded < 1000, qPrintable(QStringLiteral("hidden at %1 ms, read ended at %2 ms")
                                                   .arg(hiddenAt).arg(readEnded)));
        // What the read thread reported reaches the page with the next turn of the event loop.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        qApp->exec();
        // The thumbnail of the same file hangs as well; the page waits for it as it goes.
        QElapsedTimer closing;
        closing.start();
        page.page.reset();
        QVERIFY2(closing.elapsed() < 1000, qPrintable(QStringLiteral("the page took %1 ms to go").arg(closing.elapsed())));
        QVERIFY2(warnings.problems().isEmpty(), qPrintable(warnings.problems().join(QLatin1Char('\n'))));
        QVERIFY2(dialogs.seen().isEmpty(), qPrintable(dialogs.seen().join(QLatin1Char('\n'))));
    }

    // A sequence plays while its next frame, decoded ahead, hangs in the decoder helper; the
    // page goes (the program quits). The movie goes with the view, and the decode ahead ends at
    // once with its helper, rather than hold the program until the helper is given up.
    void closedWhileTheNextFrameHangs()
    {
        const QString path = folder->filePath("next-hangs.heic");
        QVERIFY(LumoraTest::writeWithFault(data("collection-primary-first.heic"), path, "hang@1"));
        const int timeout = HeifDecoderPool::requestTimeout();
        HeifDecoderPool::setRequestTimeout(5000);
        static std::atomic<bool> nextFrameAsked;
        nextFrameAsked = false;
        QHEICMovie::setDecodeHook([](int frame, QHEICMovie::Decode where) {
            if (frame == 1 && where == QHEICMovie::Decode::Ahead)
                nextFrameAsked = true;
        });
        // Its frames count as photos': playback waits for the next one without holding the GUI
        // thread.
        QHEICMovie::setQuickDecodePixels(0);
        const auto restore = qScopeGuard([timeout] {
            HeifDecoderPool::setRequestTimeout(timeout);
            QHEICMovie::setDecodeHook(nullptr);
            QHEICMovie::setQuickDecodePixels(-1);
        });
        LogCatcher warnings;
        DialogsShown dialogs;

        PageFixture page;
        page->setItems({path}, 0);
        QVERIFY(!child<QWidget>(page.get(), "pageFrame")->isHidden());
        // The request reaches the helper, which hangs in it.
        QTRY_VERIFY_WITH_TIMEOUT(nextFrameAsked, LumoraTest::Patience);
        QTest::qWait(300);
        QElapsedTimer closing;
        closing.start();
        page.page.reset();
        QHEICMovie::waitForDecodesAhead();
        QVERIFY2(closing.elapsed() < 2500, qPrintable(QStringLiteral("the decode ahead ended %1 ms after the page went")
                                                           .arg(closing.elapsed())));
        QCOMPARE(HeifDecoderPool::instance().abandonedThreads(), 0);
        QVERIFY2(warnings.problems().isEmpty(), qPrintable(warnings.problems().join(QLatin1Char('\n'))));
        QVERIFY2(dialogs.seen().isEmpty(), qPrintable(dialogs.seen().join(QLatin1Char('\n'))));
    }
};

Q_IMPORT_PLUGIN(TrackedFramesPlugin)

LUMORA_TEST(TestEditingFrame)
#include "tst_editingframe.moc"
