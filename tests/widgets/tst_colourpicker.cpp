/*
 * Tests the colour picker button, its popup grid of colour cells with an optional dialog cell, and
 * the swatch drawn in the button's icon. Colours reach the picker through setCurrentColor,
 * insertColor, cell clicks, keys and the colour dialog; each test checks the cell list, the
 * current colour, colorChanged emissions, and whether the popup is open and the button checked.
 * The helpers read cells by grid position from the popup's QGridLayout, and DialogAnswer polls for
 * the modal QColorDialog and answers it from inside the dialog's own loop. The pixel tests grab
 * widgets and measure runs of colour along lines, and the scaled-screen tests rerun two of them
 * through ScaledTestRun at other scale factors.
 */
#include "support/scaledtestrun.h"
#include "support/testregistry.h"

#include "widgets/colorpickerbutton.h"
#include "widgets/colorpickeritem.h"
#include "widgets/colorpickerpopup.h"
#include "widgets/qtcolorpicker.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

QGridLayout *gridOf(ColorPickerPopup *popup)
{
    // Null when the popup's layout is not a QGridLayout.
    return qobject_cast<QGridLayout *>(popup->layout());
}

QWidget *cellAt(ColorPickerPopup *popup, int row, int column)
{
    // itemAtPosition gives null for an empty grid place, so a place past the last cell reads as
    // null instead of failing.
    QLayoutItem *item = gridOf(popup)->itemAtPosition(row, column);
    return item ? item->widget() : nullptr;
}

ColorPickerButton *dialogCell(ColorPickerPopup *popup)
{
    // The first ColorPickerButton under the popup, or null when the picker was built without the
    // dialog cell.
    return popup->findChild<ColorPickerButton *>();
}

// Answers the next colour dialog with a colour, or cancels it when the colour is invalid.
class DialogAnswer : public QObject
{
public:
    // The timer starts at construction, before the click that opens the dialog, because the tests
    // check seen() right after the click returns; the timeouts are handled inside the modal
    // dialog's event loop.
    explicit DialogAnswer(const QColor &answer)
        : m_answer(answer)
    {
        connect(&m_timer, &QTimer::timeout, this, [this]() {
            // Gives up after 1000 ticks of 20 ms, about 20 seconds, so a dialog that never opens
            // does not leave the timer running.
            if (++m_ticks > 1000) {
                m_timer.stop();
                return;
            }
            auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
            // Ticks before the dialog is up are skipped.
            if (!dialog || !dialog->isVisible())
                return;
            // Stops first so the dialog is answered once; the starting colour, alpha option and
            // popup state are recorded before answering, for the test to check.
            m_timer.stop();
            m_seen = true;
            m_start = dialog->currentColor();
            m_alpha = dialog->testOption(QColorDialog::ShowAlphaChannel);
            m_popupOpen = QApplication::activePopupWidget() != nullptr;
            // An invalid answer colour means cancel.
            if (m_answer.isValid()) {
                dialog->setCurrentColor(m_answer);
                dialog->accept();
            } else {
                dialog->reject();
            }
        });
        m_timer.start(20);
    }
    bool seen() const { return m_seen; }
    QColor start() const { return m_start; }
    bool alpha() const { return m_alpha; }
    bool popupOpen() const { return m_popupOpen; }

private:
    QColor m_answer;
    QTimer m_timer;
    // Counts ticks for the give-up limit.
    int m_ticks = 0;
    bool m_seen = false;
    bool m_alpha = false;
    bool m_popupOpen = false;
    QColor m_start;
};

} // namespace

// The colour picker button with its popup of colour cells and its dialog cell.
class ColourPickerTest : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void setCurrentColorRules();
    void insertColorFirstBecomesCurrent();
    void gridGrowsSquare_data();
    void gridGrowsSquare();
    void clickingCellChoosesIt();
    void dialogColours();
    void keyboardOnFirstOpening();
    void keyboardMoves();
    void escapeAndOutsideClickClose();
    void popupStaysOnScreen_data();
    void popupStaysOnScreen();
    void standardColours();
    void cellFramesEven_data();
    void cellFramesEven();
    void cellFramesOnScaledScreens_data();
    void cellFramesOnScaledScreens();
    void swatchFrameEven_data();
    void swatchFrameEven();
    void swatchOnScaledScreens_data();
    void swatchOnScaledScreens();
};

void ColourPickerTest::construction()
{
    QtColorPicker picker;
    QCOMPARE(picker.text(), QStringLiteral("Black"));
    QVERIFY(picker.isCheckable());
    QVERIFY(!picker.autoDefault());
    QCOMPARE(picker.currentColor(), QColor(Qt::black));
    QVERIFY(picker.colorDialogEnabled());
    QVERIFY(!picker.colorAt(0).isValid());
    QCOMPARE(picker.focusPolicy(), Qt::StrongFocus);

    ColorPickerPopup *popup = picker.popup();
    QVERIFY(popup->windowFlags() & Qt::Popup);
    QVERIFY(dialogCell(popup));
    // With no colour cells the dialog cell takes the first grid place, (0,0).
    QCOMPARE(cellAt(popup, 0, 0), dialogCell(popup));
    QCOMPARE(dialogCell(popup)->size(), QSize(24, 21));

    // With the third argument false the popup has no dialog cell.
    QtColorPicker noDialog(nullptr, 3, false);
    QVERIFY(!noDialog.colorDialogEnabled());
    QVERIFY(!dialogCell(noDialog.popup()));
}

void ColourPickerTest::setCurrentColorRules()
{
    QtColorPicker picker;
    QSignalSpy spy(&picker, &QtColorPicker::colorChanged);

    // An invalid colour is ignored and black is already current, so neither call emits.
    picker.setCurrentColor(QColor());
    picker.setCurrentColor(Qt::black);
    QCOMPARE(spy.count(), 0);

    // A new colour becomes current, gets a cell at the end of the list and is selected, and the
    // signal fires once; the button text is empty since no name was given.
    picker.setCurrentColor(QColor(10, 20, 30, 40));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.last().at(0).value<QColor>(), QColor(10, 20, 30, 40));
    QCOMPARE(picker.currentColor(), QColor(10, 20, 30, 40));
    QCOMPARE(picker.colorAt(0), QColor(10, 20, 30, 40));
    QVERIFY(picker.text().isEmpty());
    QVERIFY(picker.popup()->find(QColor(10, 20, 30, 40))->isSelected());

    // Setting the current colour again emits nothing.
    picker.setCurrentColor(QColor(10, 20, 30, 40));
    QCOMPARE(spy.count(), 1);
    picker.setCurrentColor(Qt::red);
    QCOMPARE(spy.count(), 2);
    // Red is appended at index 1; colorAt outside 0 to count-1, negatives included, gives an
    // invalid colour.
    QCOMPARE(picker.colorAt(1), QColor(Qt::red));
    QVERIFY(!picker.colorAt(2).isValid());
    QVERIFY(!picker.colorAt(-1).isValid());
}

void ColourPickerTest::insertColorFirstBecomesCurrent()
{
    QtColorPicker picker;
    QSignalSpy spy(&picker, &QtColorPicker::colorChanged);
    // The first inserted colour becomes current and its name the text, without colorChanged; later
    // inserts leave it current.
    picker.insertColor(Qt::blue, QStringLiteral("Blue"));
    QCOMPARE(picker.currentColor(), QColor(Qt::blue));
    QCOMPARE(picker.text(), QStringLiteral("Blue"));
    picker.insertColor(Qt::green, QStringLiteral("Green"));
    QCOMPARE(picker.currentColor(), QColor(Qt::blue));
    QCOMPARE(spy.count(), 0);
    // Out-of-range positions append instead of failing.
    picker.insertColor(Qt::yellow, QString(), 99);
    QCOMPARE(picker.colorAt(2), QColor(Qt::yellow));
    // Position 0 puts cyan in front, giving cyan, blue, green, yellow.
    picker.insertColor(Qt::cyan, QString(), 0);
    QCOMPARE(picker.colorAt(0), QColor(Qt::cyan));
    // A colour that is there already gets no second cell.
    picker.insertColor(Qt::green);
    // Green is there already, so the list still has 4 colours and index 4 is invalid.
    QVERIFY(!picker.colorAt(4).isValid());
}

void ColourPickerTest::gridGrowsSquare_data()
{
    QTest::addColumn<int>("colours");
    QTest::newRow("1") << 1;
    QTest::newRow("2") << 2;
    QTest::newRow("4") << 4;
    QTest::newRow("5") << 5;
    QTest::newRow("9") << 9;
    QTest::newRow("10") << 10;
}

void ColourPickerTest::gridGrowsSquare()
{
    QFETCH(int, colours);
    QtColorPicker picker;
    // Hues 30 degrees apart keep each colour distinct, so each call adds a cell.
    for (int i = 0; i < colours; ++i)
        picker.setCurrentColor(QColor::fromHsv(i * 30, 255, 200));
    // Choosing a colour twice adds no cell.
    picker.setCurrentColor(QColor::fromHsv(0, 255, 200));

    ColorPickerPopup *popup = picker.popup();
    // Columns are ceil(sqrt(n)): 5 colours give 3 columns, cells from (0,0) to (1,1), and the
    // dialog cell at (1,2); 10 colours give 4 columns and the dialog cell at (2,2).
    const int columns = int(std::ceil(std::sqrt(double(colours))));
    for (int i = 0; i < colours; ++i) {
        auto *cell = qobject_cast<ColorPickerItem *>(cellAt(popup, i / columns, i % columns));
        QVERIFY2(cell, qPrintable(QString::number(i)));
        QCOMPARE(cell->color(), QColor::fromHsv(i * 30, 255, 200));
        QCOMPARE(cell->size(), QSize(24, 21));
    }
    // The dialog cell comes right after the last colour in row-major order.
    QCOMPARE(cellAt(popup, colours / columns, colours % columns), dialogCell(popup));
    // Exactly n ColorPickerItem children: the repeated hue 0 added none, and the dialog cell is
    // not counted among them.
    QCOMPARE(popup->findChildren<ColorPickerItem *>().size(), colours);
}

void ColourPickerTest::clickingCellChoosesIt()
{
    QtColorPicker picker;
    picker.setCurrentColor(Qt::red);
    picker.setCurrentColor(Qt::green);
    picker.show();
    QSignalSpy spy(&picker, &QtColorPicker::colorChanged);

    // Checking the button opens the popup; QTRY_VERIFY keeps the event loop running until it
    // shows.
    picker.setChecked(true);
    ColorPickerPopup *popup = picker.popup();
    QTRY_VERIFY(popup->isVisible());
    auto *red = popup->find(Qt::red);
    // Press then release: the choice emits once, hides the popup, unchecks the button and leaves
    // only the clicked cell selected.
    QTest::mousePress(red, Qt::LeftButton);
    QTest::mouseRelease(red, Qt::LeftButton);

    QCOMPARE(spy.count(), 1);
    QCOMPARE(picker.currentColor(), QColor(Qt::red));
    QVERIFY(red->isSelected());
    QVERIFY(!popup->find(Qt::green)->isSelected());
    QVERIFY(!popup->isVisible());
    QVERIFY(!picker.isChecked());
    QCOMPARE(popup->lastSelectedColor(), QColor(Qt::red));
}

void ColourPickerTest::dialogColours()
{
    QtColorPicker picker;
    picker.show();
    QSignalSpy spy(&picker, &QtColorPicker::colorChanged);
    ColorPickerPopup *popup = picker.popup();

    // A new colour from the dialog gets a cell, becomes current and closes the popup.
    picker.setChecked(true);
    QTRY_VERIFY(popup->isVisible());
    {
        // Each DialogAnswer is scoped, so its timer is gone before the next opening; the dialog
        // offers alpha and starts from the current colour.
        DialogAnswer answer(QColor(200, 100, 50, 128));
        QTest::mouseClick(dialogCell(popup), Qt::LeftButton);
        QVERIFY(answer.seen());
        QVERIFY(answer.alpha());
        QCOMPARE(answer.start(), QColor(Qt::black));
    }
    QCOMPARE(spy.count(), 1);
    // A colour with alpha 128 is kept with its alpha and becomes the first cell and the current
    // colour.
    QCOMPARE(picker.currentColor(), QColor(200, 100, 50, 128));
    QCOMPARE(picker.colorAt(0), QColor(200, 100, 50, 128));
    QVERIFY(!popup->isVisible());

    // The current colour again: no new cell and no signal. (Qt closes the popup as soon as
    // the modal dialog opens, and the button follows.)
    picker.setChecked(true);
    QTRY_VERIFY(popup->isVisible());
    {
        // The current colour again from the dialog.
        DialogAnswer answer(QColor(200, 100, 50, 128));
        QTest::mouseClick(dialogCell(popup), Qt::LeftButton);
        QVERIFY(answer.seen());
        QVERIFY(!answer.popupOpen());
        QCOMPARE(answer.start(), QColor(200, 100, 50, 128));
    }
    QCOMPARE(spy.count(), 1);
    QVERIFY(!picker.colorAt(1).isValid());
    QVERIFY(!picker.isChecked());

    // A cancelled dialog changes nothing.
    picker.setChecked(true);
    QTRY_VERIFY(popup->isVisible());
    {
        // Braces, because DialogAnswer answer(QColor()) would declare a function rather than an
        // object.
        DialogAnswer answer{QColor()};
        QTest::mouseClick(dialogCell(popup), Qt::LeftButton);
        QVERIFY(answer.seen());
    }
    QCOMPARE(spy.count(), 1);
    QVERIFY(!picker.colorAt(1).isValid());
    QCOMPARE(picker.currentColor(), QColor(200, 100, 50, 128));
    // Even a cancelled dialog leaves the button unchecked.
    QVERIFY(!picker.isChecked());
}

void ColourPickerTest::keyboardOnFirstOpening()
{
    QtColorPicker picker;
    picker.show();
    // The window must be active for key events to reach the popup's focus.
    QVERIFY(QTest::qWaitForWindowActive(&picker));
    ColorPickerPopup *popup = picker.popup();
    picker.setChecked(true);
    QTRY_VERIFY(popup->isVisible());
    // With no colours, the popup itself has the focus rather than a cell.
    QTRY_VERIFY(popup->hasFocus());

    // The first Return only moves the focus to the dialog cell.
    QTest::keyClick(popup, Qt::Key_Return);
    QVERIFY(dialogCell(popup)->hasFocus());
    QVERIFY(popup->isVisible());

    // The second opens the dialog.
    QSignalSpy spy(&picker, &QtColorPicker::colorChanged);
    DialogAnswer answer(Qt::magenta);
    // Return on the focused dialog cell opens the dialog; DialogAnswer is already built, so its
    // timer is running.
    QTest::keyClick(dialogCell(popup), Qt::Key_Return);
    QVERIFY(answer.seen());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(picker.currentColor(), QColor(Qt::magenta));
}

void ColourPickerTest::keyboardMoves()
{
    QtColorPicker picker;
    // Four colours: two columns, two full rows, the dialog cell alone on the third.
    for (QColor c : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue), QColor(Qt::cyan)})
        picker.setCurrentColor(c);
    picker.show();
    QVERIFY(QTest::qWaitForWindowActive(&picker));
    ColorPickerPopup *popup = picker.popup();
    picker.setChecked(true);
    QTRY_VERIFY(popup->isVisible());
    // The selected (current) cell has the focus.
    QTRY_VERIFY(popup->find(Qt::cyan)->hasFocus());
    // Four colours give ceil(sqrt(4)) = 2 columns: red (0,0), green (0,1), blue (1,0), cyan (1,1),
    // and the dialog cell at (2,0).
    QCOMPARE(cellAt(popup, 1, 1), popup->find(Qt::cyan));

    // Down from a column the last row does not reach: that row's last filled place.
    QTest::keyClick(popup, Qt::Key_Down);
    // From cyan in column 1, the third row has only column 0, so Down lands on the dialog cell.
    QVERIFY(dialogCell(popup)->hasFocus());
    QTest::keyClick(popup, Qt::Key_Up);
    // Up from the dialog cell in column 0 reaches blue, then red.
    QVERIFY(popup->find(Qt::blue)->hasFocus());
    QTest::keyClick(popup, Qt::Key_Up);
    QVERIFY(popup->find(Qt::red)->hasFocus());
    // Right at the last cell of a row: the start of the next row.
    QTest::keyClick(popup, Qt::Key_Right);
    // Red to green stays in the row; green to blue wraps from (0,1) to (1,0).
    QVERIFY(popup->find(Qt::green)->hasFocus());
    QTest::keyClick(popup, Qt::Key_Right);
    QVERIFY(popup->find(Qt::blue)->hasFocus());
    // Left at the start of a row: the end of the row above.
    QTest::keyClick(popup, Qt::Key_Left);
    QVERIFY(popup->find(Qt::green)->hasFocus());
    // Up in the first row: the first place.
    QTest::keyClick(popup, Qt::Key_Up);
    QVERIFY(popup->find(Qt::red)->hasFocus());

    QSignalSpy spy(&picker, &QtColorPicker::colorChanged);
    // Right from red to green, then Space chooses the focused cell like a click.
    QTest::keyClick(popup, Qt::Key_Right);
    QTest::keyClick(popup, Qt::Key_Space);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(picker.currentColor(), QColor(Qt::green));
    QVERIFY(!popup->isVisible());
    QVERIFY(!picker.isChecked());
}

void ColourPickerTest::escapeAndOutsideClickClose()
{
    QtColorPicker picker;
    picker.setCurrentColor(Qt::red);
    picker.show();
    ColorPickerPopup *popup = picker.popup();
    QSignalSpy spy(&picker, &QtColorPicker::colorChanged);

    picker.setChecked(true);
    QTRY_VERIFY(popup->isVisible());
    // Escape closes without choosing.
    QTest::keyClick(popup, Qt::Key_Escape);
    QVERIFY(!popup->isVisible());
    QVERIFY(!picker.isChecked());

    picker.setChecked(true);
    QTRY_VERIFY(popup->isVisible());
    // (-5,-5) in the popup's coordinates lies outside it, so the release closes it; neither way of
    // closing emits or changes the colour.
    QMouseEvent outside(QEvent::MouseButtonRelease, QPointF(-5, -5), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(popup, &outside);
    QVERIFY(!popup->isVisible());
    QVERIFY(!picker.isChecked());
    QCOMPARE(spy.count(), 0);
    QCOMPARE(picker.currentColor(), QColor(Qt::red));
}

void ColourPickerTest::popupStaysOnScreen_data()
{
    QTest::addColumn<QString>("corner");
    // Letters place the window: t and l for the top-left of the available area, r for near its
    // right edge, b for near its bottom; a row with two letters applies both.
    QTest::newRow("top left") << "tl";
    QTest::newRow("bottom right") << "br";
    QTest::newRow("right") << "r";
    QTest::newRow("bottom") << "b";
}

void ColourPickerTest::popupStaysOnScreen()
{
    QFETCH(QString, corner);
    QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    const QRect area = screen->availableGeometry();

    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    auto *layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *picker = new QtColorPicker(&window);
    layout->addWidget(picker);
    // 16 colours give 4 columns and 5 rows with the dialog cell, a popup wider and taller than the
    // 60x30 window, so near an edge it must move to fit.
    for (int i = 0; i < 16; ++i)
        picker->setCurrentColor(QColor::fromHsv(i * 20, 200, 200));
    window.resize(60, 30);
    QPoint where = area.topLeft();
    if (corner.contains(QLatin1Char('r')))
        where.setX(area.right() - 40);
    if (corner.contains(QLatin1Char('b')))
        where.setY(area.bottom() - 20);
    window.move(where);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The platform may place a top-level window a few pixels off the asked position; measure
    // that once with a plain window.
    QWidget probe(nullptr, Qt::Popup);
    probe.move(area.center());
    probe.show();
    // The shift is subtracted from the popup's position so that only the picker's own placement is
    // measured.
    const QPoint platformShift = probe.pos() - area.center();
    probe.hide();

    picker->setChecked(true);
    ColorPickerPopup *popup = picker->popup();
    QTRY_VERIFY(popup->isVisible());
    const QRect shown(popup->pos() - platformShift, popup->sizeHint());
    QVERIFY2(area.contains(shown), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                 .arg(shown.x()).arg(shown.y())
                                                 .arg(shown.width()).arg(shown.height())));
    // The global point of the picker's bottom-left pixel: with room, the popup's top-left lands
    // there, over the button's last row.
    const QPoint below = picker->mapToGlobal(QPoint(0, picker->height() - 1));
    if (corner == QLatin1String("tl")) {
        QCOMPARE(shown.topLeft(), below);
    } else {
        // Moved left and/or up just enough to fit.
        if (corner.contains(QLatin1Char('r')))
            QCOMPARE(shown.right(), area.right());
        if (corner.contains(QLatin1Char('b')))
            QCOMPARE(shown.bottom(), area.bottom());
    }
    popup->hide();
}

void ColourPickerTest::standardColours()
{
    QtColorPicker picker;
    // 17 standard colours, black first and light grey at index 16; each cell carries its name as
    // both text and tooltip, and black stays current.
    picker.setStandardColors();
    QCOMPARE(picker.colorAt(0), QColor(Qt::black));
    QCOMPARE(picker.colorAt(16), QColor(Qt::lightGray));
    QVERIFY(!picker.colorAt(17).isValid());
    QCOMPARE(picker.popup()->find(Qt::darkRed)->text(), QStringLiteral("Dark red"));
    QCOMPARE(picker.popup()->find(Qt::darkRed)->toolTip(), QStringLiteral("Dark red"));
    QCOMPARE(picker.text(), QStringLiteral("Black"));

    // The stand-alone popup returns the first colour when closed without a choice.
    QTimer::singleShot(0, [] {
        // getColor waits in a popup of its own; this single shot closes it from inside that wait,
        // and the repeating closer below catches a popup that was not yet active on the first
        // tick.
        if (auto *popup = qobject_cast<ColorPickerPopup *>(QApplication::activePopupWidget()))
            popup->hide();
    });
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto *popup = qobject_cast<ColorPickerPopup *>(QApplication::activePopupWidget()))
            popup->hide();
    });
    closer.start(20);
    QCOMPARE(QtColorPicker::getColor(QPoint(10, 10)), QColor(Qt::black));
}

namespace {

// Lengths of the runs of one colour along a line of pixels, from its start.
QVector<QPair<QRgb, int>> runsOf(const QImage &image, const QPoint &start, const QPoint &step)
{
    // Walks from start by step until it leaves the image: red, red, grey, grey, grey gives
    // (red,2), (grey,3). A start outside the image gives an empty list.
    QVector<QPair<QRgb, int>> runs;
    for (QPoint at = start; image.rect().contains(at); at += step) {
        const QRgb pixel = image.pixel(at);
        if (!runs.isEmpty() && runs.last().first == pixel)
            ++runs.last().second;
        else
            runs.append({pixel, 1});
    }
    return runs;
}

} // namespace

void ColourPickerTest::swatchFrameEven_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::newRow("red") << QColor(Qt::red);
    QTest::newRow("green") << QColor(0x12, 0x9a, 0x57);
}

// The swatch in the button's icon is drawn for the screen's pixels: its grey frame is as thick
// on the right as on the left, and the swatch as wide as high, whatever the scale. A swatch drawn
// at 100 % and stretched to 125 % or 150 % has frame lines one and two pixels thick.
void ColourPickerTest::swatchFrameEven()
{
    QFETCH(QColor, colour);
    // As the program runs: icons give pixmaps for the screen's pixels.
    const bool highDpiPixmaps = QCoreApplication::testAttribute(Qt::AA_UseHighDpiPixmaps);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    const auto restore = qScopeGuard([highDpiPixmaps] {
        QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, highDpiPixmaps);
    });
    QtColorPicker picker;
    picker.setCurrentColor(colour);
    // As in the text watermark panel: the swatch alone.
    picker.setText(QString());
    picker.resize(picker.sizeHint());
    // RGB32 makes every pixel opaque, so pixel values compare equal to QColor::rgb().
    const QImage shot = picker.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = picker.devicePixelRatioF();
    // The grab keeps the device pixel ratio, so all lengths below are in device pixels.
    QCOMPARE(qreal(shot.devicePixelRatio()), ratio);

    // The swatch's inside, found by its colour.
    const QRgb inside = colour.rgb();
    QRect swatch;
    // The swatch is the bounding box of every pixel of its colour; any other pixel of that colour
    // in the button would widen it.
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (shot.pixel(x, y) == inside)
                swatch |= QRect(x, y, 1, 1);
        }
    }
    QVERIFY2(!swatch.isEmpty(), "no swatch in the button");
    QCOMPARE(swatch.width(), swatch.height());
    // The style's small icon size of 16 points leaves 10 of them inside the frame.
    QVERIFY2(std::abs(swatch.width() - 10 * ratio) <= 1.0,
             qPrintable(QStringLiteral("inside %1 pixels wide at %2")
                            .arg(swatch.width())
                            .arg(ratio)));

    const QRgb frame = QColor(Qt::gray).rgb();
    const QPoint middle = swatch.center();
    // From just outside each side through the middle, walking outward: the first run must be the
    // grey frame, and at least one more run must follow, so the frame ends.
    const auto left = runsOf(shot, QPoint(swatch.left() - 1, middle.y()), QPoint(-1, 0));
    const auto right = runsOf(shot, QPoint(swatch.right() + 1, middle.y()), QPoint(1, 0));
    const auto top = runsOf(shot, QPoint(middle.x(), swatch.top() - 1), QPoint(0, -1));
    const auto bottom = runsOf(shot, QPoint(middle.x(), swatch.bottom() + 1), QPoint(0, 1));
    for (const auto &side : {left, right, top, bottom}) {
        QVERIFY(side.size() >= 2);
        QCOMPARE(side.at(0).first, frame);
    }
    // All four sides equal the ratio rounded, at least 1: 1 at 1.25, 2 at 1.5, 2 at 2.
    QCOMPARE(right.at(0).second, left.at(0).second);
    QCOMPARE(bottom.at(0).second, top.at(0).second);
    QCOMPARE(top.at(0).second, left.at(0).second);
    QCOMPARE(left.at(0).second, qMax(1, qRound(ratio)));
}

void ColourPickerTest::swatchOnScaledScreens_data()
{
    QTest::addColumn<QString>("scaleFactor");
    QTest::newRow("125 %") << QStringLiteral("1.25");
    QTest::newRow("150 %") << QStringLiteral("1.5");
    QTest::newRow("200 %") << QStringLiteral("2");
}

void ColourPickerTest::swatchOnScaledScreens()
{
    QFETCH(QString, scaleFactor);
    // Reruns swatchFrameEven at the given scale and reports its output when it fails.
    const ScaledTestRun child = ScaledTestRun::run(
        scaleFactor, {QStringLiteral("ColourPickerTest"), QStringLiteral("swatchFrameEven")});
    QVERIFY2(child.passed, qPrintable(child.output));
    // 2 is the number of swatchFrameEven_data rows.
    QCOMPARE(child.passes(QStringLiteral("ColourPickerTest::swatchFrameEven")), 2);
}

void ColourPickerTest::cellFramesEven_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("focused");
    QTest::newRow("plain") << false << false;
    QTest::newRow("selected") << true << false;
    QTest::newRow("selected, with focus") << true << true;
}

// A colour cell of the popup is drawn in the screen's pixels: across its middle, from either
// end, the same frames of the same thickness meet, and the black one touches the colour. Drawn
// in points, at 125 %, 150 % and even 200 % a gap of the background opened between the black
// frame and the colour on one side only, and at 150 % the bottom of the black frame was lost.
void ColourPickerTest::cellFramesEven()
{
    QFETCH(bool, selected);
    QFETCH(bool, focused);
    QWidget window;
    auto *cell = new ColorPickerItem(QColor(Qt::red), QString(), &window);
    cell->move(3, 3);
    cell->setSelected(selected);
    if (focused) {
        // Focus needs a shown, active window; only the focused row pays that cost.
        cell->setFocusPolicy(Qt::StrongFocus);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        cell->setFocus();
        QTRY_VERIFY(cell->hasFocus());
    }
    // Only the cell is grabbed, so each line runs from the cell's edge inward.
    const QImage shot = cell->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb colour = QColor(Qt::red).rgb();
    const QRgb black = QColor(Qt::black).rgb();

    const QPoint middle(shot.width() / 2, shot.height() / 2);
    // One horizontal and one vertical line through the middle of the grab.
    const QVector<QPair<QPoint, QPoint>> lines = {
        {QPoint(0, middle.y()), QPoint(1, 0)},
        {QPoint(middle.x(), 0), QPoint(0, 1)}};
    for (const auto &line : lines) {
        // From each end up to the colour.
        auto fromStart = runsOf(shot, line.first, line.second);
        // The other end of the same line, walked back with the negated step.
        const QPoint end = line.second.x() ? QPoint(shot.width() - 1, middle.y())
                                           : QPoint(middle.x(), shot.height() - 1);
        auto fromEnd = runsOf(shot, end, -line.second);
        for (auto *runs : {&fromStart, &fromEnd}) {
            // Everything from the first run of the colour on is dropped, leaving only the frames
            // outside it, outermost first.
            const auto inside = std::find_if(runs->begin(), runs->end(), [colour](const auto &run) {
                return run.first == colour;
            });
            QVERIFY2(inside != runs->end() && inside != runs->begin(), "no colour inside a frame");
            // The run just before the colour must be black.
            QCOMPARE((inside - 1)->first, black);
            runs->erase(inside, runs->end());
        }
        // Equal lists mean the same frames in the same order and thickness from both ends.
        QCOMPARE(fromEnd, fromStart);
        const bool grey = std::any_of(fromStart.begin(), fromStart.end(), [](const auto &run) {
            return run.first == QColor(Qt::gray).rgb();
        });
        // A grey frame appears only on a selected cell.
        QCOMPARE(grey, selected);
        // The outermost run is black only when the cell has the focus.
        QCOMPARE(fromStart.first().first == black, focused);
    }
}

void ColourPickerTest::cellFramesOnScaledScreens_data()
{
    QTest::addColumn<QString>("scaleFactor");
    QTest::newRow("125 %") << QStringLiteral("1.25");
    QTest::newRow("150 %") << QStringLiteral("1.5");
    QTest::newRow("200 %") << QStringLiteral("2");
}

void ColourPickerTest::cellFramesOnScaledScreens()
{
    QFETCH(QString, scaleFactor);
    const ScaledTestRun child = ScaledTestRun::run(
        scaleFactor, {QStringLiteral("ColourPickerTest"), QStringLiteral("cellFramesEven")});
    QVERIFY2(child.passed, qPrintable(child.output));
    // 3 is the number of cellFramesEven_data rows.
    QCOMPARE(child.passes(QStringLiteral("ColourPickerTest::cellFramesEven")), 3);
}

LUMORA_TEST(ColourPickerTest)
#include "tst_colourpicker.moc"
