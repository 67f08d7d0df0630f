/*
 * Drives the batch edit panels and checks what they show against the shared record returned by
 * batchOptions(). The panels() table describes each panel by its factory, the record member
 * holding its enabled flag, its title key and English title, its size after construction, whether
 * its scroll area has a fixed width, and which controls the header check box disables or leaves
 * enabled. PanelBaseTest runs each shared check once per table entry. ResizePanelTest,
 * RotatePanelTest and RenamePanelTest operate one panel's controls through QTest and read the
 * fields back from the record. Every class registers embedded resources once and calls
 * resetOptions before each test function, because all panels read and write the same global
 * record.
 */
#include "support/testregistry.h"

#include "panelstesttools.h"

#include "batch/iqbatchmoduleframe.h"
#include "batch/iqborderframe.h"
#include "batch/iqimagestampframe.h"
#include "batch/iqrenameframe.h"
#include "batch/iqresizeframe.h"
#include "batch/iqrotateframe.h"
#include "batch/iqtextframe.h"
#include "convert/batchoptions.h"
#include "convert/iqconvertengine.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QValidator>

#include <functional>
#include <memory>

using PanelsTest::resetOptions;

namespace {

using Factory = std::function<IQBatchModuleFrame *()>;
using Flag = bool BatchOptions::*;

// One row of the panels() table; every table-driven test in PanelBaseTest reads its expectations
// from here.
struct PanelInfo
{
    // Returns a new panel on the heap; each test wraps it in a unique_ptr, which deletes it at the
    // end of the test.
    Factory make;
    // Applied with .* to the record, as in (*batchOptions()).*info.flag, so that one test body
    // reads each panel's own enabled field.
    Flag flag;
    // The text the title label shows when no catalogue is loaded; title below is what it shows
    // with the English catalogue.
    const char *titleKey;
    const char *title;
    // The exact size the frame has right after construction.
    QSize formSize;
    // True when the scroll area's maximum width must equal its 284 minimum, so it cannot widen;
    // false when the maximum must differ from 284.
    bool fixedScrollWidth;
    QStringList valueControls;   // disabled with the header
    QStringList stayEnabled;     // never disabled by the header
};

// Builds the map anew on each call, and callers copy the entry out. QMap keeps its keys sorted, so
// data rows come out as border, rename, resize, rotate, stamp, text.
QMap<QString, PanelInfo> panels()
{
    QMap<QString, PanelInfo> map;
    map.insert(QStringLiteral("resize"),
               {[] { return new IQResizeFrame; }, &BatchOptions::resizeEnabled, "IDS_RESIZE_UPPER",
                "Resize", QSize(286, 542), true,
                {"widthEdit", "heightEdit", "resolutionEdit", "modeComboBox", "enlargeCheck"},
                {"modeDescLabel", "widthDescLabel", "resolutionDescLabel", "dpiLabel"}});
    map.insert(QStringLiteral("rename"),
               {[] { return new IQRenameFrame; }, &BatchOptions::renameEnabled, "IDS_BASIC_RENAME",
                "Rename", QSize(286, 434), true,
                {"newNameEdit", "suffixEdit", "prefixEdit", "startSpinBox"},
                {"prefixDescLabel", "startLabel", "sampleNameLabel", "startIndexNoteLabel"}});
    map.insert(QStringLiteral("rotate"),
               {[] { return new IQRotateFrame; }, &BatchOptions::rotateEnabled, "IDS_ROTATE_UPPER",
                "Rotate", QSize(312, 434), false,
                {"radioButton_1", "radioButton_2", "radioButton_3", "radioButton_4"},
                {}});
    map.insert(QStringLiteral("border"),
               {[] { return new IQBorderFrame; }, &BatchOptions::borderEnabled, "IDS_BASIC_BORDER",
                "Border", QSize(286, 282), false, {"colorWidget", "widthSpinBox"},
                {"opacitySlider", "widthDescLabel", "colorLabel", "opacityLabel"}});
    map.insert(QStringLiteral("text"),
               {[] { return new IQTextFrame; }, &BatchOptions::textEnabled, "IDS_TEXT_STAMP",
                "Text Watermark", QSize(304, 480), true,
                {"plainTextEdit", "styleComboBox", "fontComboBox", "colorButn", "sizeComboBox",
                 "fontSizeComboBox", "angelSlider", "positionComboBox", "xSpinBox", "ySpinBox"},
                {"textDescLabel", "angelValueLabel", "positionWidget", "xDescLabel"}});
    map.insert(QStringLiteral("stamp"),
               {[] { return new IQImageStampFrame; }, &BatchOptions::stampEnabled,
                "IDS_IMAGE_STAMP", "Image Watermark", QSize(286, 502), true,
                {"selectButn", "opacitySlider", "scaleSlider", "angelSlider", "positionComboBox"},
                {"xSpinBox", "ySpinBox", "opacitylDescLabel", "positionWidget"}});
    return map;
}

// findChild searches all descendants and returns nullptr when no child has that name and type.
// Most callers dereference the result directly, so a renamed widget fails as a crash rather than
// as a failed check.
template<typename T>
T *child(QObject *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

} // namespace

// What every edit panel shares: construction, the header row and check box, translations,
// the virtual operations.
class PanelBaseTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initEmbeddedResources(); }
    void init() { resetOptions(); }

    void commonForm_data();
    void commonForm();
    void headerCheckTogglesControls_data() { commonForm_data(); }
    void headerCheckTogglesControls();
    void clearedFlagOpensUnchecked_data() { commonForm_data(); }
    void clearedFlagOpensUnchecked();
    void titleWithoutCatalogueIsKey_data() { commonForm_data(); }
    void titleWithoutCatalogueIsKey();
    void adjustHeightAndSwitching_data() { commonForm_data(); }
    void adjustHeightAndSwitching();
    void headerIconsEmbedded();
    void tabWalksTheControls_data() { commonForm_data(); }
    void tabWalksTheControls();
};

// Every other _data slot of this class reuses this one, so all table-driven checks run over the
// same six panels.
void PanelBaseTest::commonForm_data()
{
    QTest::addColumn<QString>("panel");
    for (const QString &name : panels().keys())
        QTest::newRow(qPrintable(name)) << name;
}

void PanelBaseTest::commonForm()
{
    QFETCH(QString, panel);
    // value() returns a default PanelInfo for an unknown name; only names taken from
    // panels().keys() reach here.
    const PanelInfo info = panels().value(panel);
    PanelsTest::EnglishCatalogue english;
    // A catalogue that fails to load stops the test here, before the title comparison could fail
    // for an unrelated reason.
    QVERIFY(english.isLoaded());
    std::unique_ptr<IQBatchModuleFrame> frame(info.make());

    QCOMPARE(frame->size(), info.formSize);
    auto *title = child<QLabel>(frame.get(), "moduleNameLabel");
    QVERIFY(title);
    QCOMPARE(title->text(), QString::fromLatin1(info.title));
    QVERIFY(title->font().bold());
    QCOMPARE(title->font().pointSize(), 12);

    auto *check = child<QCheckBox>(frame.get(), "moduleCheck");
    QVERIFY(check);
    QVERIFY(check->text().isEmpty());
    QCOMPARE(check->checkState(), Qt::Checked);
    // The indicator is sized 24 by 14, the same size headerIconsEmbedded requires of the two check
    // icons the rules point to.
    QCOMPARE(check->styleSheet(),
             QStringLiteral("QCheckBox::indicator {width:24px;height:14px;border-radius:0px}"
                            "QCheckBox::indicator:checked {image: url(:/wc/icon/check_on.png);}"
                            "QCheckBox::indicator:unchecked {image: url(:/wc/icon/check_off.png);}"));
    QCOMPARE(check->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(check->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);

    auto *line = child<QFrame>(frame.get(), "moduleLine");
    QVERIFY(line);
    QCOMPARE(line->styleSheet(), QStringLiteral("background-color: black;"));
    QCOMPARE(line->frameShape(), QFrame::HLine);

    auto *scroll = child<QScrollArea>(frame.get(), "scrollArea");
    QVERIFY(scroll);
    QCOMPARE(scroll->minimumWidth(), 284);
    // Every panel keeps a 284 minimum; only panels marked fixedScrollWidth also have 284 as their
    // maximum.
    QCOMPARE(scroll->maximumWidth() == 284, info.fixedScrollWidth);
    QCOMPARE(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(scroll->widgetResizable());
    QVERIFY(child<QFrame>(scroll->widget(), "filmGrainBox"));
    QCOMPARE(scroll->widget()->objectName(), QStringLiteral("scrollAreaWidgetContents"));

    // Construction leaves the flag set, and every value control enabled.
    QVERIFY((*batchOptions()).*info.flag);
    // These names are checked to exist here; the later table-driven tests dereference them without
    // a null check.
    for (const QString &name : info.valueControls) {
        auto *w = frame->findChild<QWidget *>(name);
        QVERIFY2(w, qPrintable(name));
        QVERIFY2(w->isEnabled(), qPrintable(name));
    }
}

void PanelBaseTest::headerCheckTogglesControls()
{
    QFETCH(QString, panel);
    const PanelInfo info = panels().value(panel);
    std::unique_ptr<IQBatchModuleFrame> frame(info.make());
    auto *check = child<QCheckBox>(frame.get(), "moduleCheck");

    // Unchecking must write false into the panel's own flag and disable every value control, while
    // the check box, the title and the stayEnabled controls remain enabled so the user can switch
    // the panel back on.
    check->setChecked(false);
    QCOMPARE((*batchOptions()).*info.flag, false);
    for (const QString &name : info.valueControls)
        QVERIFY2(!frame->findChild<QWidget *>(name)->isEnabled(), qPrintable(name));
    for (const QString &name : info.stayEnabled)
        QVERIFY2(frame->findChild<QWidget *>(name)->isEnabled(), qPrintable(name));
    QVERIFY(check->isEnabled());
    QVERIFY(child<QLabel>(frame.get(), "moduleNameLabel")->isEnabled());

    // Checking again must restore both the flag and every value control.
    check->setChecked(true);
    QCOMPARE((*batchOptions()).*info.flag, true);
    for (const QString &name : info.valueControls)
        QVERIFY2(frame->findChild<QWidget *>(name)->isEnabled(), qPrintable(name));
}

void PanelBaseTest::clearedFlagOpensUnchecked()
{
    QFETCH(QString, panel);
    const PanelInfo info = panels().value(panel);
    (*batchOptions()).*info.flag = false;
    // The flag is cleared before construction, so the panel must take its initial check state from
    // the record rather than write its own default over it.
    std::unique_ptr<IQBatchModuleFrame> frame(info.make());

    QCOMPARE(child<QCheckBox>(frame.get(), "moduleCheck")->checkState(), Qt::Unchecked);
    QCOMPARE((*batchOptions()).*info.flag, false);
    for (const QString &name : info.valueControls)
        QVERIFY2(!frame->findChild<QWidget *>(name)->isEnabled(), qPrintable(name));
}

void PanelBaseTest::titleWithoutCatalogueIsKey()
{
    QFETCH(QString, panel);
    const PanelInfo info = panels().value(panel);
    std::unique_ptr<IQBatchModuleFrame> frame(info.make());
    // No catalogue is installed in this test, so the label shows the raw key; the resize panel,
    // for instance, shows "IDS_RESIZE_UPPER".
    QCOMPARE(child<QLabel>(frame.get(), "moduleNameLabel")->text(),
             QString::fromLatin1(info.titleKey));
}

void PanelBaseTest::adjustHeightAndSwitching()
{
    QFETCH(QString, panel);
    const PanelInfo info = panels().value(panel);
    std::unique_ptr<IQBatchModuleFrame> frame(info.make());

    // The two calls pin the result: 700 with both later arguments zero, 650 with 30 and 20, which
    // is 50 less.
    frame->adjustHeight(700, 0, 0);
    QCOMPARE(frame->minimumHeight(), 700);
    frame->adjustHeight(700, 30, 20);
    QCOMPARE(frame->minimumHeight(), 650);

    // Hiding and showing a panel changes none of its values.
    const BatchOptions before = *batchOptions();
    // Deactivate and hide, then activate and show, is the sequence a switch away from this panel
    // and back goes through. Only the listed record fields and the panel's own flag are compared
    // with the copy taken before.
    frame->deactivate();
    frame->hide();
    frame->activate();
    frame->show();
    QCOMPARE(batchOptions()->resizeMode, before.resizeMode);
    QCOMPARE(batchOptions()->dpi, before.dpi);
    QCOMPARE(batchOptions()->textSize, before.textSize);
    QCOMPARE(batchOptions()->stampPosition, before.stampPosition);
    QCOMPARE(batchOptions()->rotateMode, before.rotateMode);
    QCOMPARE((*batchOptions()).*info.flag, (before.*info.flag));
}

// A keyboard user goes round the panel with Tab: from the header check box through the shown
// controls and back, each stop a visible control (not the scroll area that holds the rows, which
// shows no focus and does nothing with keys), and Space on the header check box switches the
// panel off.
void PanelBaseTest::tabWalksTheControls()
{
    QFETCH(QString, panel);
    const PanelInfo info = panels().value(panel);
    std::unique_ptr<IQBatchModuleFrame> frame(info.make());
    frame->show();
    // The window must be exposed and active before setFocus takes effect; QTRY_VERIFY then polls
    // until the focus arrives.
    QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
    frame->activateWindow();
    auto *check = child<QCheckBox>(frame.get(), "moduleCheck");
    check->setFocus();
    QTRY_VERIFY(check->hasFocus());

    QStringList stops;
    // The 40 presses bound the walk, so a focus chain that never returns to the check box ends,
    // and the comparison after the loop then fails.
    for (int i = 0; i < 40; ++i) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QVERIFY2(focus->isVisible(), qPrintable(focus->objectName()));
        QTest::keyClick(focus, Qt::Key_Tab);
        QWidget *next = QApplication::focusWidget();
        QVERIFY(next);
        if (next == check)
            break;
        // Tab that leaves the focus where it was would mean the control takes the key for itself
        // and traps the keyboard user.
        QVERIFY2(next != focus, qPrintable(QStringLiteral("Tab stays on ") + focus->objectName()));
        // Stops are recorded by object name so that the scroll area check below, and its failure
        // message, can name them.
        stops << next->objectName();
    }
    QCOMPARE(QApplication::focusWidget(), check);
    QVERIFY2(!stops.isEmpty(), qPrintable(panel));
    QVERIFY2(!stops.contains(QStringLiteral("scrollArea")), qPrintable(stops.join(QLatin1Char(' '))));

    // Shift+Tab from the first control goes back to the header check box.
    QTest::keyClick(check, Qt::Key_Tab);
    // The Tab from the check box lands on the first control; Backtab from there must return to the
    // check box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), check);

    // Space toggles the focused check box, and each toggle must reach the record: first false,
    // then true again.
    QTest::keyClick(check, Qt::Key_Space);
    QCOMPARE(check->checkState(), Qt::Unchecked);
    QCOMPARE((*batchOptions()).*info.flag, false);
    QTest::keyClick(check, Qt::Key_Space);
    QCOMPARE((*batchOptions()).*info.flag, true);
}

void PanelBaseTest::headerIconsEmbedded()
{
    // The check icons are 24 by 14, the same as the indicator size in the check box style sheet;
    // the module icons are 24 by 24. Each must load from the resources, have that size and carry
    // an alpha channel.
    const struct
    {
        const char *name;
        QSize size;
    } icons[] = {
        {"check_on", {24, 14}}, {"check_off", {24, 14}},
        {"icon_resize", {24, 24}}, {"icon_resize_highlight", {24, 24}},
        {"icon_rename", {24, 24}}, {"icon_rename_highlight", {24, 24}},
        {"icon_rotate", {24, 24}}, {"icon_rotate_highlight", {24, 24}},
        {"icon_border", {24, 24}}, {"icon_border_highlight", {24, 24}},
        {"icon_text", {24, 24}}, {"icon_text_highlight", {24, 24}},
        {"icon_stamp", {24, 24}}, {"icon_stamp_highlight", {24, 24}},
    };
    for (const auto &icon : icons) {
        const QImage image(QStringLiteral(":/wc/icon/%1.png").arg(QLatin1String(icon.name)));
        QVERIFY2(!image.isNull(), icon.name);
        QCOMPARE(image.size(), icon.size);
        QVERIFY2(image.hasAlphaChannel(), icon.name);
    }
    // The highlighted form is told apart from the plain one.
    QVERIFY(QImage(":/wc/icon/icon_text.png") != QImage(":/wc/icon/icon_text_highlight.png"));
    QVERIFY(QImage(":/wc/icon/check_on.png") != QImage(":/wc/icon/check_off.png"));
}

// The resize panel: modes, the three numeric edits and their validators.
class ResizePanelTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initEmbeddedResources(); }
    void init() { resetOptions(); }

    void opensInWidthModeWithStoredDpi();
    void englishTexts();
    void modeSwitch_data();
    void modeSwitch();
    void emptyingEditWritesZeroIntoNewMode();
    void editWritesFieldOfMode_data();
    void editWritesFieldOfMode();
    void validators_data();
    void validators();
    void groupSeparatorsRefusedInAnyLocale();
    void pastedNumbers_data();
    void pastedNumbers();
    void enlargeKeptWhileHidden();
    void freeRowIsWhatIsApplied_data();
    void freeRowIsWhatIsApplied();
};

// Whatever mode the record held, construction sets width mode and shows empty width and height
// edits. The resolution edit is filled from the stored dpi, and the enlarge box opens unchecked
// while the record's enlarge stays true.
void ResizePanelTest::opensInWidthModeWithStoredDpi()
{
    batchOptions()->resizeMode = ResizeFree;
    batchOptions()->width = 640;
    batchOptions()->height = 480;
    batchOptions()->percent = 50;
    batchOptions()->enlarge = true;
    batchOptions()->dpi = 72;

    IQResizeFrame frame;
    QCOMPARE(batchOptions()->resizeMode, int(ResizeByWidth));
    QCOMPARE(child<QComboBox>(&frame, "modeComboBox")->currentIndex(), 0);
    QCOMPARE(child<QComboBox>(&frame, "modeComboBox")->count(), 4);
    QVERIFY(child<QLineEdit>(&frame, "widthEdit")->text().isEmpty());
    QVERIFY(child<QLineEdit>(&frame, "heightEdit")->text().isEmpty());
    QCOMPARE(child<QLineEdit>(&frame, "resolutionEdit")->text(), QStringLiteral("72"));
    QVERIFY(!child<QCheckBox>(&frame, "enlargeCheck")->isChecked());
    QVERIFY(child<QLineEdit>(&frame, "heightEdit")->isHidden());
    QVERIFY(child<QLabel>(&frame, "heightDescLabel")->isHidden());
    QVERIFY(!child<QCheckBox>(&frame, "enlargeCheck")->isHidden());
    // The other fields keep what the record held.
    QCOMPARE(batchOptions()->width, 640);
    QCOMPARE(batchOptions()->height, 480);
    QCOMPARE(batchOptions()->percent, 50);
    QCOMPARE(batchOptions()->enlarge, true);
    QCOMPARE(batchOptions()->dpi, 72);

    // After a reset the record's dpi is 96, and a new panel shows that value.
    resetOptions();
    IQResizeFrame defaults;
    QCOMPARE(child<QLineEdit>(&defaults, "resolutionEdit")->text(), QStringLiteral("96"));
    QCOMPARE(batchOptions()->dpi, 96);
}

void ResizePanelTest::englishTexts()
{
    PanelsTest::EnglishCatalogue english;
    IQResizeFrame frame;
    auto *mode = child<QComboBox>(&frame, "modeComboBox");
    QCOMPARE(mode->itemText(0), QStringLiteral("By Width"));
    QCOMPARE(mode->itemText(1), QStringLiteral("By Height"));
    QCOMPARE(mode->itemText(2), QStringLiteral("Percentage"));
    QCOMPARE(mode->itemText(3), QStringLiteral("Free"));
    QCOMPARE(child<QLabel>(&frame, "modeDescLabel")->text(), QStringLiteral("Mode:"));
    QCOMPARE(child<QLabel>(&frame, "widthDescLabel")->text(), QStringLiteral("Width:"));
    QCOMPARE(child<QLabel>(&frame, "widthPixelLabel")->text(), QStringLiteral("Pixels"));
    QCOMPARE(child<QLabel>(&frame, "heightDescLabel")->text(), QStringLiteral("Height:"));
    QCOMPARE(child<QLabel>(&frame, "resolutionDescLabel")->text(), QStringLiteral("Resolution:"));
    QCOMPARE(child<QLabel>(&frame, "dpiLabel")->text(), QStringLiteral("Pixels/Inch"));
    QCOMPARE(child<QCheckBox>(&frame, "enlargeCheck")->text(),
             QStringLiteral("Enlarge Small Images"));
    // Index 2 is the percentage mode, which relabels the value row to "Percentage:" with the unit
    // "%".
    mode->setCurrentIndex(2);
    QCOMPARE(child<QLabel>(&frame, "widthDescLabel")->text(), QStringLiteral("Percentage:"));
    QCOMPARE(child<QLabel>(&frame, "widthPixelLabel")->text(), QStringLiteral("%"));
}

void ResizePanelTest::modeSwitch_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("heightRow");
    QTest::addColumn<bool>("enlarge");
    // No catalogue is loaded here, so the expected labels are the raw keys; only the percent unit
    // is the literal "%". The height row shows only in free mode, and the enlarge box hides only
    // in percentage mode. The width row comes last so that it switches away from mode 1.
    QTest::newRow("height") << 1 << "IDS_HEIGHT" << "IDS_PIXEL" << false << true;
    QTest::newRow("percent") << 2 << "IDS_PERCENTAGE" << "%" << false << false;
    QTest::newRow("free") << 3 << "IDS_WIDTH" << "IDS_PIXEL" << true << true;
    QTest::newRow("width") << 0 << "IDS_WIDTH" << "IDS_PIXEL" << false << true;
}

void ResizePanelTest::modeSwitch()
{
    QFETCH(int, mode);
    QFETCH(QString, label);
    QFETCH(QString, unit);
    QFETCH(bool, heightRow);
    QFETCH(bool, enlarge);

    IQResizeFrame frame;
    auto *combo = child<QComboBox>(&frame, "modeComboBox");
    // Start from another mode so that every row really switches.
    combo->setCurrentIndex(mode == 1 ? 2 : 1);
    // Setting the index that is already current emits no change, so each row starts from a
    // different mode (2 for mode 1, otherwise 1). The height text is set before the switch and
    // must survive it.
    child<QLineEdit>(&frame, "heightEdit")->setText(QStringLiteral("333"));
    combo->setCurrentIndex(mode);

    QCOMPARE(batchOptions()->resizeMode, mode);
    QCOMPARE(child<QLabel>(&frame, "widthDescLabel")->text(), label);
    QCOMPARE(child<QLabel>(&frame, "widthPixelLabel")->text(), unit);
    QCOMPARE(!child<QLineEdit>(&frame, "heightEdit")->isHidden(), heightRow);
    QCOMPARE(!child<QLabel>(&frame, "heightDescLabel")->isHidden(), heightRow);
    QCOMPARE(!child<QLabel>(&frame, "heightPixelLabel")->isHidden(), heightRow);
    QCOMPARE(!child<QCheckBox>(&frame, "enlargeCheck")->isHidden(), enlarge);
    QVERIFY(child<QLineEdit>(&frame, "widthEdit")->text().isEmpty());
    // The second edit keeps its text whatever the mode.
    QCOMPARE(child<QLineEdit>(&frame, "heightEdit")->text(), QStringLiteral("333"));
}

void ResizePanelTest::emptyingEditWritesZeroIntoNewMode()
{
    IQResizeFrame frame;
    auto *combo = child<QComboBox>(&frame, "modeComboBox");
    auto *edit = child<QLineEdit>(&frame, "widthEdit");

    // An empty edit writes nothing: the percentage keeps its default.
    combo->setCurrentIndex(ResizeByPercent);
    // Switching to percentage mode clears the width edit, which was already empty, so nothing is
    // written and percent keeps its reset value of 100.
    QCOMPARE(batchOptions()->percent, 100);

    // An edit that held a number is emptied, which writes 0 into the new mode's field.
    QTest::keyClicks(edit, QStringLiteral("50"));
    // Trace: typing 50 writes percent 50. Switching to width empties the edit, which writes 0 into
    // width and leaves percent at 50. Typing 800 then writes width 800, and switching back to
    // percentage writes percent 0 while width stays 800.
    QCOMPARE(batchOptions()->percent, 50);
    combo->setCurrentIndex(ResizeByWidth);
    QCOMPARE(batchOptions()->width, 0);
    QCOMPARE(batchOptions()->percent, 50);
    QTest::keyClicks(edit, QStringLiteral("800"));
    combo->setCurrentIndex(ResizeByPercent);
    QCOMPARE(batchOptions()->percent, 0);
    QCOMPARE(batchOptions()->width, 800);
}

void ResizePanelTest::editWritesFieldOfMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("percent");
    // Only the field of the chosen mode changes; the others keep the reset values of width 0,
    // height 0 and percent 100. Free mode sends the value edit to width, the same as width mode.
    QTest::newRow("by width") << 0 << "640" << 640 << 0 << 100;
    QTest::newRow("by height") << 1 << "480" << 0 << 480 << 100;
    QTest::newRow("percent") << 2 << "75" << 0 << 0 << 75;
    QTest::newRow("free") << 3 << "320" << 320 << 0 << 100;
    // A number below the range is stored while the user types it.
    QTest::newRow("below range") << 0 << "5" << 5 << 0 << 100;
}

void ResizePanelTest::editWritesFieldOfMode()
{
    QFETCH(int, mode);
    QFETCH(QString, typed);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, percent);

    IQResizeFrame frame;
    child<QComboBox>(&frame, "modeComboBox")->setCurrentIndex(mode);
    QTest::keyClicks(child<QLineEdit>(&frame, "widthEdit"), typed);
    QCOMPARE(batchOptions()->width, width);
    QCOMPARE(batchOptions()->height, height);
    QCOMPARE(batchOptions()->percent, percent);

    // In free mode the height edit writes height without touching the width just typed.
    if (mode == ResizeFree) {
        QTest::keyClicks(child<QLineEdit>(&frame, "heightEdit"), QStringLiteral("200"));
        QCOMPARE(batchOptions()->height, 200);
        QCOMPARE(batchOptions()->width, width);
    }

    // An emptied edit writes 0.
    child<QLineEdit>(&frame, "widthEdit")->clear();
    // Clearing the edit emits a text change that writes 0 into the mode's field; modes 0 and 3
    // both map to width.
    const int *field = mode == 1 ? &batchOptions()->height
                       : mode == 2 ? &batchOptions()->percent
                                   : &batchOptions()->width;
    QCOMPARE(*field, 0);
}

void ResizePanelTest::validators_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("stored");
    // Qt's integer validator lets through numbers with no more digits than the top of the
    // range, also above it; one digit more is refused.
    QTest::newRow("width in range") << "widthEdit" << "1000" << "1000" << 1000;
    // keyClicks types one character at a time, and each refused character is dropped while the
    // rest are kept. The width edit's top has four digits, so "10000" loses its last zero; the
    // resolution edit's top has three, so "1000" shows "100". The minus sign, letters, commas and
    // dots are all refused.
    QTest::newRow("width four digits above") << "widthEdit" << "5000" << "5000" << 5000;
    QTest::newRow("width five digits") << "widthEdit" << "10000" << "1000" << 1000;
    QTest::newRow("width minus") << "widthEdit" << "-20" << "20" << 20;
    QTest::newRow("width letters") << "widthEdit" << "1a2b" << "12" << 12;
    QTest::newRow("width comma") << "widthEdit" << "1,000" << "1000" << 1000;
    QTest::newRow("width dot") << "widthEdit" << "1.5" << "15" << 15;
    QTest::newRow("height five digits") << "heightEdit" << "12345" << "1234" << 1234;
    QTest::newRow("dpi in range") << "resolutionEdit" << "72" << "72" << 72;
    QTest::newRow("dpi three digits") << "resolutionEdit" << "300" << "300" << 300;
    QTest::newRow("dpi four digits") << "resolutionEdit" << "1000" << "100" << 100;
    QTest::newRow("dpi comma") << "resolutionEdit" << "1,00" << "100" << 100;
}

void ResizePanelTest::validators()
{
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, stored);

    IQResizeFrame frame;
    // Free mode shows all three edits; typing into widthEdit then goes to the width field.
    child<QComboBox>(&frame, "modeComboBox")->setCurrentIndex(ResizeFree);
    auto *line = frame.findChild<QLineEdit *>(edit);
    QVERIFY(line);
    line->clear();
    QTest::keyClicks(line, typed);
    QCOMPARE(line->text(), shown);
    const int value = edit == QLatin1String("widthEdit")    ? batchOptions()->width
                      : edit == QLatin1String("heightEdit") ? batchOptions()->height
                                                            : batchOptions()->dpi;
    QCOMPARE(value, stored);
}

void ResizePanelTest::groupSeparatorsRefusedInAnyLocale()
{
    const QLocale saved;
    // A comma-grouping locale and a dot-grouping locale both run, and in each, every grouped form
    // must be Invalid when validate is called directly from position 0.
    for (const QLocale &locale :
         {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        IQResizeFrame frame;
        for (const char *name : {"widthEdit", "heightEdit", "resolutionEdit"}) {
            auto *line = child<QLineEdit>(&frame, name);
            const QValidator *validator = line->validator();
            QVERIFY(validator);
            for (QString text : {QStringLiteral("1,000"), QStringLiteral("1.000"),
                                 QStringLiteral("1 000")}) {
                int pos = 0;
                QCOMPARE(validator->validate(text, pos), QValidator::Invalid);
            }
            // A paste of a grouped number is refused whole.
            line->clear();
            // The edit stays empty after the paste, so the validator refused the pasted text as a
            // whole instead of keeping its digits.
            QApplication::clipboard()->setText(QStringLiteral("1,000"));
            line->paste();
            QVERIFY2(line->text().isEmpty(), qPrintable(line->text()));
        }
    }
    QLocale::setDefault(saved);
}

void ResizePanelTest::pastedNumbers_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown"); // the edit held "64" and was all selected
    QTest::addColumn<int>("stored");
    // A number copied with the white space around it (a table cell, a line of text) is taken.
    QTest::newRow("width leading space") << "widthEdit" << " 100" << "100" << 100;
    QTest::newRow("width trailing space") << "widthEdit" << "100 " << "100" << 100;
    QTest::newRow("width trailing tab") << "widthEdit" << "800\t" << "800" << 800;
    QTest::newRow("width line break") << "widthEdit" << "640\r\n" << "640" << 640;
    QTest::newRow("height both sides") << "heightEdit" << "\t 250 \n" << "250" << 250;
    QTest::newRow("dpi no-break space") << "resolutionEdit" << "\u00a072\u00a0" << "72" << 72;
    // Anything else is refused whole, as before.
    QTest::newRow("width space inside") << "widthEdit" << " 1 00 " << "64" << 64;
    QTest::newRow("width letter") << "widthEdit" << " 10a " << "64" << 64;
    QTest::newRow("width grouped") << "widthEdit" << " 1,000\t" << "64" << 64;
    QTest::newRow("width minus") << "widthEdit" << " -100" << "64" << 64;
    QTest::newRow("height two lines") << "heightEdit" << "100\n200" << "64" << 64;
    QTest::newRow("dpi white space only") << "resolutionEdit" << " \t\n" << "64" << 64;
}

void ResizePanelTest::pastedNumbers()
{
    QFETCH(QString, edit);
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    QFETCH(int, stored);

    IQResizeFrame frame;
    child<QComboBox>(&frame, "modeComboBox")->setCurrentIndex(ResizeFree);
    auto *line = frame.findChild<QLineEdit *>(edit);
    QVERIFY(line);
    // The whole text is selected, so an accepted paste replaces "64" entirely instead of being
    // inserted into it.
    line->setText(QStringLiteral("64"));
    line->selectAll();
    QApplication::clipboard()->setText(pasted);
    line->paste();
    QCOMPARE(line->text(), shown);
    const int value = edit == QLatin1String("widthEdit")    ? batchOptions()->width
                      : edit == QLatin1String("heightEdit") ? batchOptions()->height
                                                            : batchOptions()->dpi;
    QCOMPARE(value, stored);
}

void ResizePanelTest::enlargeKeptWhileHidden()
{
    // Percentage mode hides the enlarge box but leaves the record's enlarge value alone, and the
    // hidden box can still write a new value.
    IQResizeFrame frame;
    auto *enlarge = child<QCheckBox>(&frame, "enlargeCheck");
    enlarge->setChecked(true);
    QCOMPARE(batchOptions()->enlarge, true);
    child<QComboBox>(&frame, "modeComboBox")->setCurrentIndex(ResizeByPercent);
    QVERIFY(enlarge->isHidden());
    QCOMPARE(batchOptions()->enlarge, true);
    enlarge->setChecked(false);
    QCOMPARE(batchOptions()->enlarge, false);
}

void ResizePanelTest::freeRowIsWhatIsApplied_data()
{
    // Steps: "m<mode>" picks a mode, "w<text>" types into the value edit (emptied first),
    // "h<text>" into the height edit. The steps end in the free mode.
    QTest::addColumn<QStringList>("steps");
    // Each row feeds a 1600 by 1200 source to outputSize. In every row that ends with one free
    // edit empty, the expected size is the source size.
    QTest::addColumn<QSize>("output");
    QTest::newRow("by height typed in between")
        << QStringList{"m3", "w800", "h600", "m1", "w300", "m3", "w800"} << QSize(800, 600);
    QTest::newRow("by height visited only")
        << QStringList{"m3", "w800", "h600", "m1", "m3", "w800"} << QSize(800, 600);
    QTest::newRow("width left behind by another mode")
        << QStringList{"m3", "w800", "h600", "m1", "m0", "m3"} << QSize(1600, 1200);
    QTest::newRow("by width typed in between")
        << QStringList{"m3", "h600", "m0", "w500", "m3", "w640"} << QSize(640, 600);
    QTest::newRow("percentage typed in between")
        << QStringList{"m3", "w800", "h600", "m2", "w50", "m3", "w400"} << QSize(400, 600);
    QTest::newRow("height emptied")
        << QStringList{"m3", "w800", "h600", "m1", "w300", "m3", "h", "w800"} << QSize(1600, 1200);
}

// Whatever the other modes wrote, the free row applies the width and height it shows.
void ResizePanelTest::freeRowIsWhatIsApplied()
{
    QFETCH(QStringList, steps);
    QFETCH(QSize, output);

    IQResizeFrame frame;
    auto *combo = child<QComboBox>(&frame, "modeComboBox");
    auto *widthEdit = child<QLineEdit>(&frame, "widthEdit");
    auto *heightEdit = child<QLineEdit>(&frame, "heightEdit");
    // Steps run in order; a "w" or "h" step with no text after the letter only clears that edit.
    for (const QString &step : steps) {
        const QString value = step.mid(1);
        if (step.startsWith(QLatin1Char('m'))) {
            combo->setCurrentIndex(value.toInt());
        } else {
            QLineEdit *edit = step.startsWith(QLatin1Char('w')) ? widthEdit : heightEdit;
            edit->clear();
            QTest::keyClicks(edit, value);
        }
    }
    QCOMPARE(batchOptions()->resizeMode, int(ResizeFree));
    QVERIFY(!heightEdit->isHidden());
    // The record must hold exactly the numbers the free row shows. For example, in "by height
    // typed in between" the 300 typed in height mode is not applied; the free row's 600 is, giving
    // 800 by 600.
    QCOMPARE(batchOptions()->width, widthEdit->text().toInt());
    QCOMPARE(batchOptions()->height, heightEdit->text().toInt());
    QCOMPARE(outputSize(1600, 1200, batchOptions()), output);
}

// The rotate panel: four exclusive choices.
class RotatePanelTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initEmbeddedResources(); }
    void init() { resetOptions(); }

    void opensOnNoAndWritesNothing();
    void choices_data();
    void choices();
    void modeKeptWhileDisabled();
    void englishTexts();
};

// Construction always checks "No" but writes nothing, so the stored 180 stays in the record.
void RotatePanelTest::opensOnNoAndWritesNothing()
{
    batchOptions()->rotateMode = Rotate180;
    IQRotateFrame frame;
    QVERIFY(child<QRadioButton>(&frame, "radioButton_1")->isChecked());
    QCOMPARE(batchOptions()->rotateMode, int(Rotate180));
    QCOMPARE(child<QRadioButton>(&frame, "radioButton_4")->text(), QStringLiteral("180"));
}

void RotatePanelTest::choices_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("mode");
    // radioButton_2 to radioButton_4 give modes 1 to 3; radioButton_1 gives 0, as the end of
    // choices checks.
    QTest::newRow("left") << "radioButton_2" << 1;
    QTest::newRow("right") << "radioButton_3" << 2;
    QTest::newRow("180") << "radioButton_4" << 3;
}

void RotatePanelTest::choices()
{
    QFETCH(QString, button);
    QFETCH(int, mode);
    IQRotateFrame frame;
    frame.show();
    auto *radio = frame.findChild<QRadioButton *>(button);
    // The frame is shown so that the click is delivered; it lands 4 pixels in, at mid-height, on
    // the button's indicator side.
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(4, radio->height() / 2));
    QVERIFY(radio->isChecked());
    QCOMPARE(batchOptions()->rotateMode, mode);

    // Adding the bools counts the checked buttons; exactly one confirms the four are exclusive.
    int checked = 0;
    for (QRadioButton *r : frame.findChildren<QRadioButton *>())
        checked += r->isChecked();
    QCOMPARE(checked, 1);

    child<QRadioButton>(&frame, "radioButton_1")->setChecked(true);
    QCOMPARE(batchOptions()->rotateMode, 0);
}

void RotatePanelTest::modeKeptWhileDisabled()
{
    IQRotateFrame frame;
    // Unchecking the header must keep both the stored mode and the checked button, and checking it
    // again must leave the mode unchanged.
    child<QRadioButton>(&frame, "radioButton_3")->setChecked(true);
    auto *check = child<QCheckBox>(&frame, "moduleCheck");
    check->setChecked(false);
    QCOMPARE(batchOptions()->rotateEnabled, false);
    QCOMPARE(batchOptions()->rotateMode, int(RotateRight));
    QVERIFY(child<QRadioButton>(&frame, "radioButton_3")->isChecked());
    check->setChecked(true);
    QCOMPARE(batchOptions()->rotateEnabled, true);
    QCOMPARE(batchOptions()->rotateMode, int(RotateRight));
}

void RotatePanelTest::englishTexts()
{
    PanelsTest::EnglishCatalogue english;
    IQRotateFrame frame;
    QCOMPARE(child<QRadioButton>(&frame, "radioButton_1")->text(), QStringLiteral("No"));
    QCOMPARE(child<QRadioButton>(&frame, "radioButton_2")->text(), QStringLiteral("Rotate Left"));
    QCOMPARE(child<QRadioButton>(&frame, "radioButton_3")->text(), QStringLiteral("Rotate Right"));
    QCOMPARE(child<QRadioButton>(&frame, "radioButton_4")->text(), QStringLiteral("180"));
}

// The rename panel: file-name edits, start number and sample name.
class RenamePanelTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initEmbeddedResources(); }
    void init() { resetOptions(); }

    void opensEmpty();
    void forbiddenCharacters_data();
    void forbiddenCharacters();
    void maximumLengths();
    void startNumberRange();
    void sample_data();
    void sample();
    void valuesKeptWhileDisabled();
    void longSampleKeepsThePanel();
    void englishTexts();
};

void RenamePanelTest::opensEmpty()
{
    // The sample label opens empty even though the record already holds start number 1.
    IQRenameFrame frame;
    QVERIFY(child<QLabel>(&frame, "startIndexNoteLabel")->text().isEmpty());
    QVERIFY(child<QLineEdit>(&frame, "prefixEdit")->text().isEmpty());
    QCOMPARE(child<QSpinBox>(&frame, "startSpinBox")->value(), 1);
    QCOMPARE(batchOptions()->startNumber, 1);
    QVERIFY(batchOptions()->prefix.isEmpty());
}

void RenamePanelTest::forbiddenCharacters_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QChar>("forbidden");
    const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    // Control characters come in with a paste: a name copied from a table cell or a line of
    // text brings its tab or line break along.
    const QString controls = QStringLiteral("\t\n\r") + QChar(0x01) + QChar(0x1f) + QChar(0x7f);
    // Printable characters name their rows with %c; control characters have no readable form, so
    // their rows use the U+ code instead.
    for (const char *edit : {"prefixEdit", "suffixEdit", "newNameEdit"}) {
        for (QChar c : forbidden)
            QTest::addRow("%s %c", edit, c.toLatin1()) << QString::fromLatin1(edit) << c;
        for (QChar c : controls)
            QTest::addRow("%s U+%04X", edit, c.unicode()) << QString::fromLatin1(edit) << c;
    }
}

void RenamePanelTest::forbiddenCharacters()
{
    QFETCH(QString, edit);
    QFETCH(QChar, forbidden);
    IQRenameFrame frame;
    auto *line = frame.findChild<QLineEdit *>(edit);

    // A control character has no key that types it.
    if (forbidden.isPrint()) {
        // Typing "ab", the forbidden character and "c" shows "abc": only the forbidden character
        // is dropped.
        QTest::keyClicks(line, QStringLiteral("ab") + forbidden + QStringLiteral("c"));
        QCOMPARE(line->text(), QStringLiteral("abc"));
    }

    // A paste that would bring one in is refused whole.
    line->clear();
    QApplication::clipboard()->setText(QStringLiteral("x") + forbidden + QStringLiteral("y"));
    line->paste();
    QVERIFY(line->text().isEmpty());
    // Other punctuation and letters of any script are fine.
    QApplication::clipboard()->setText(QStringLiteral("Été 2024 #1 (a+b)"));
    // The refused paste left the edit empty, so this paste shows the whole text unchanged.
    line->paste();
    QCOMPARE(line->text(), QStringLiteral("Été 2024 #1 (a+b)"));
}

void RenamePanelTest::maximumLengths()
{
    IQRenameFrame frame;
    // 100 characters are pasted into each edit. QLineEdit cuts pasted text to its maximum length,
    // and the record must hold the cut text: 32 characters for prefix and suffix, 64 for the new
    // name.
    const QString longText(100, QLatin1Char('n'));
    const struct
    {
        const char *name;
        int length;
        QString BatchOptions::*field;
    } edits[] = {{"prefixEdit", 32, &BatchOptions::prefix},
                 {"suffixEdit", 32, &BatchOptions::suffix},
                 {"newNameEdit", 64, &BatchOptions::newName}};
    for (const auto &e : edits) {
        auto *line = child<QLineEdit>(&frame, e.name);
        QApplication::clipboard()->setText(longText);
        line->paste();
        QCOMPARE(line->text().size(), e.length);
        QCOMPARE((*batchOptions()).*e.field, QString(e.length, QLatin1Char('n')));
    }
}

void RenamePanelTest::startNumberRange()
{
    IQRenameFrame frame;
    auto *spin = child<QSpinBox>(&frame, "startSpinBox");
    QCOMPARE(spin->minimum(), 1);
    QCOMPARE(spin->maximum(), 99);
    // QSpinBox clamps out-of-range values, so 150 gives 99 and -5 gives 1. With prefix, name and
    // suffix all empty, start 42 gives the sample "-----_42".
    spin->setValue(150);
    QCOMPARE(batchOptions()->startNumber, 99);
    spin->setValue(-5);
    QCOMPARE(batchOptions()->startNumber, 1);
    spin->setValue(42);
    QCOMPARE(batchOptions()->startNumber, 42);
    QCOMPARE(child<QLabel>(&frame, "startIndexNoteLabel")->text(), QStringLiteral("-----_42"));
}

void RenamePanelTest::sample_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("sample");
    // The rows follow one rule: prefix, name, suffix, "_" and the start number, with "-----" in
    // place of an empty name; for example "a", "-----", "b" and "_1" make "a-----b_1".
    QTest::newRow("no name") << "a" << "" << "b" << 1 << "a-----b_1";
    QTest::newRow("name only") << "" << "trip" << "" << 5 << "trip_5";
    QTest::newRow("all") << "x-" << "holiday" << "-y" << 12 << "x-holiday-y_12";
    // Placeholders typed by the user stay as they are.
    QTest::newRow("placeholders") << "%1" << "%2%3" << "%4" << 7 << "%1%2%3%4_7";
    // Text that reads as markup is shown as typed, in the label and its tool tip.
    QTest::newRow("markup") << "&lt;b&gt;" << "&amp;" << "" << 3 << "&lt;b&gt;&amp;_3";
}

void RenamePanelTest::sample()
{
    QFETCH(QString, prefix);
    QFETCH(QString, name);
    QFETCH(QString, suffix);
    QFETCH(int, start);
    QFETCH(QString, sample);

    IQRenameFrame frame;
    QTest::keyClicks(child<QLineEdit>(&frame, "prefixEdit"), prefix);
    QTest::keyClicks(child<QLineEdit>(&frame, "newNameEdit"), name);
    QTest::keyClicks(child<QLineEdit>(&frame, "suffixEdit"), suffix);
    child<QSpinBox>(&frame, "startSpinBox")->setValue(start);

    QCOMPARE(batchOptions()->prefix, prefix);
    QCOMPARE(batchOptions()->newName, name);
    QCOMPARE(batchOptions()->suffix, suffix);
    QCOMPARE(batchOptions()->startNumber, start);
    const QLabel *label = child<QLabel>(&frame, "startIndexNoteLabel");
    QCOMPARE(label->text(), sample);
    QCOMPARE(LumoraTest::shownText(label->text(), label->textFormat()), sample);
    QCOMPARE(LumoraTest::shownText(label->toolTip()), sample);
    // sampleName is static, so it builds the sample from the shared record, not from this frame's
    // widgets.
    QCOMPARE(IQRenameFrame::sampleName(), sample);
}

void RenamePanelTest::valuesKeptWhileDisabled()
{
    IQRenameFrame frame;
    // The surrounding spaces are stored untrimmed, and disabling the panel keeps them in both the
    // record and the edit.
    QTest::keyClicks(child<QLineEdit>(&frame, "newNameEdit"), QStringLiteral("  spaced  "));
    QCOMPARE(batchOptions()->newName, QStringLiteral("  spaced  "));
    child<QCheckBox>(&frame, "moduleCheck")->setChecked(false);
    QCOMPARE(batchOptions()->renameEnabled, false);
    QCOMPARE(batchOptions()->newName, QStringLiteral("  spaced  "));
    QCOMPARE(child<QLineEdit>(&frame, "newNameEdit")->text(), QStringLiteral("  spaced  "));
}

// The longest names the edits take make a sample far wider than the panel: it is shortened in
// the middle (the whole of it in the tool tip), and the edits and the spin box stay in view.
void RenamePanelTest::longSampleKeepsThePanel()
{
    IQRenameFrame frame;
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    auto *viewport = child<QScrollArea>(&frame, "scrollArea")->viewport();
    auto *contents = child<QWidget>(&frame, "scrollAreaWidgetContents");
    auto *spin = child<QSpinBox>(&frame, "startSpinBox");
    auto *sample = child<QLabel>(&frame, "startIndexNoteLabel");
    // The contents width is taken before filling; long text must not widen it, or the controls
    // would move out of the viewport.
    const int width = contents->width();
    QVERIFY(width <= viewport->width());

    QTest::keyClicks(child<QLineEdit>(&frame, "prefixEdit"), QString(32, QLatin1Char('P')));
    QTest::keyClicks(child<QLineEdit>(&frame, "newNameEdit"), QString(64, QLatin1Char('N')));
    QTest::keyClicks(child<QLineEdit>(&frame, "suffixEdit"), QString(32, QLatin1Char('S')));
    child<QSpinBox>(&frame, "startSpinBox")->setValue(42);
    // Layout requests travel up the panel and back down through the scroll area in turns.
    for (int turn = 0; turn < 5; ++turn) {
        // Posted events are flushed as well as processed in each turn, because layout requests
        // arrive as posted events.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    QCOMPARE(contents->width(), width);
    for (const char *name : {"prefixEdit", "suffixEdit", "newNameEdit", "startSpinBox"}) {
        const QWidget *edit = child<QWidget>(&frame, name);
        const QRect inViewport(edit->mapTo(viewport, QPoint(0, 0)), edit->size());
        QVERIFY2(viewport->rect().contains(inViewport), name);
    }
    QVERIFY(spin->isVisible());
    const QString full = IQRenameFrame::sampleName();
    // 32 + 64 + 32 characters plus "_42" give 131; the tool tip must hold all of them.
    QCOMPARE(full.size(), 32 + 64 + 32 + 3);
    QCOMPARE(sample->toolTip(), full);
    QVERIFY(sample->text() != full);
    QVERIFY(sample->text().startsWith(QStringLiteral("PPP")));
    QVERIFY(sample->text().endsWith(QStringLiteral("SSS_42")));
    // The shortened text must fit inside the label's contents rectangle, measured with the label's
    // own font.
    QVERIFY(sample->fontMetrics().horizontalAdvance(sample->text()) <= sample->contentsRect().width());

    // Short again, it is shown whole.
    child<QLineEdit>(&frame, "prefixEdit")->clear();
    // Once the sample is short again, the label shows it whole and the tool tip holds the same
    // text.
    child<QLineEdit>(&frame, "newNameEdit")->setText(QStringLiteral("trip"));
    child<QLineEdit>(&frame, "suffixEdit")->clear();
    QCOMPARE(sample->text(), QStringLiteral("trip_42"));
    QCOMPARE(sample->toolTip(), QStringLiteral("trip_42"));
}

void RenamePanelTest::englishTexts()
{
    PanelsTest::EnglishCatalogue english;
    IQRenameFrame frame;
    QCOMPARE(child<QLabel>(&frame, "prefixDescLabel")->text(), QStringLiteral("Prefix:"));
    QCOMPARE(child<QLabel>(&frame, "suffixDescLabel")->text(), QStringLiteral("Suffix:"));
    QCOMPARE(child<QLabel>(&frame, "newNameDescLabel")->text(), QStringLiteral("New name:"));
    QCOMPARE(child<QLabel>(&frame, "startLabel")->text(), QStringLiteral("Start with:"));
    QCOMPARE(child<QLabel>(&frame, "sampleNameLabel")->text(), QStringLiteral("Sample:"));
}

LUMORA_TEST(PanelBaseTest)
LUMORA_TEST(ResizePanelTest)
LUMORA_TEST(RotatePanelTest)
LUMORA_TEST(RenamePanelTest)
#include "tst_panels.moc"
