/*
 * Drives three batch settings panels (the border frame, the text watermark frame and the image
 * watermark frame) through their child widgets and checks what each writes into the shared
 * batchOptions() record. Qt Test calls init() before every slot, so each slot starts from
 * resetOptions() and then builds a fresh panel. Values written into the record before construction
 * show how a panel reads them on opening, and values read back after a widget change show what it
 * stores. Widgets are found by object name. Modal windows the panels open are answered by
 * callbacks given to PanelsTest::ModalDriver.
 */
#include "support/pngtestfiles.h"
#include "support/testregistry.h"

#include "panelstesttools.h"

#include "batch/iqborderframe.h"
#include "batch/iqimagestampframe.h"
#include "batch/iqtextframe.h"
#include "convert/batchoptions.h"
#include "imageio/qpnghandler.h"
#include "widgets/qcolorwidget.h"
#include "widgets/qtcolorpicker.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorSpace>
#include <QComboBox>
#include <QDataStream>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>

#include <sys/stat.h>

using PanelsTest::resetOptions;

namespace {

// Looks a widget up by object name; findChild searches all descendants by default, so controls
// nested inside the colour chooser are found too. It returns null when no object of type T carries
// that name.
template<typename T>
T *child(QObject *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

} // namespace

// The border panel: width, colour through the chooser, opacity.
class BorderPanelTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once before the first slot and init before every slot, so each
    // slot sees the reset record whatever the previous slot stored.
    void initTestCase() { initEmbeddedResources(); }
    void init() { resetOptions(); }

    void opensWithRecordOpacity();
    void colourTakesSliderAlpha();
    void sliderChangesOnlyAlpha();
    void ranges();
    void englishTexts();
};

// The opacity slider and its label take the alpha of the stored border colour on construction, and
// the colour itself is not rewritten. After a second reset the slider shows 255, the alpha of the
// default colour.
void BorderPanelTest::opensWithRecordOpacity()
{
    batchOptions()->borderColor = QColor(10, 20, 30, 77);
    IQBorderFrame frame;
    QCOMPARE(child<QSlider>(&frame, "opacitySlider")->value(), 77);
    QCOMPARE(child<QLabel>(&frame, "opacityValueLabel")->text(), QStringLiteral("77"));
    QCOMPARE(batchOptions()->borderColor, QColor(10, 20, 30, 77));
    QCOMPARE(child<QSpinBox>(&frame, "widthSpinBox")->value(), 0);
    QCOMPARE(batchOptions()->borderWidth, 0);

    auto *chooser = child<QColorWidget>(&frame, "colorWidget");
    QVERIFY(chooser);
    // The chooser is capped at 200 pixels wide with its own description label hidden; the panel's
    // colorLabel carries the "Color:" text instead.
    QCOMPARE(chooser->maximumWidth(), 200);
    QVERIFY(child<QLabel>(chooser, "colorDescLabel")->isHidden());

    resetOptions();
    IQBorderFrame defaults;
    QCOMPARE(child<QSlider>(&defaults, "opacitySlider")->value(), 255);
    QCOMPARE(child<QLabel>(&defaults, "opacityValueLabel")->text(), QStringLiteral("255"));
}

// Traces one colour change: slider at 100, red spin box at 200, giving (200, 0, 0, 100). The RGB
// comes from the chooser and the alpha from the slider.
void BorderPanelTest::colourTakesSliderAlpha()
{
    IQBorderFrame frame;
    child<QSlider>(&frame, "opacitySlider")->setValue(100);
    auto *chooser = child<QColorWidget>(&frame, "colorWidget");
    child<QSpinBox>(chooser, "rSpinBox")->setValue(200);
    QCOMPARE(batchOptions()->borderColor.rgba(), qRgba(200, 0, 0, 100));
    // Whatever alpha the chooser reports, the slider's is kept.
    QMetaObject::invokeMethod(chooser, "colorChanged", Q_ARG(QColor, QColor(1, 2, 3, 9)));
    // Worked case: the chooser sends (1, 2, 3, 9), and the record holds (1, 2, 3, 100).
    QCOMPARE(batchOptions()->borderColor.rgba(), qRgba(1, 2, 3, 100));
}

void BorderPanelTest::sliderChangesOnlyAlpha()
{
    // The stored colour starts opaque, so the later alpha of 12 can only come from the slider.
    batchOptions()->borderColor = QColor(40, 50, 60);
    IQBorderFrame frame;
    auto *slider = child<QSlider>(&frame, "opacitySlider");
    slider->setValue(12);
    // Moving the slider rewrites only the alpha: (40, 50, 60) becomes (40, 50, 60, 12).
    QCOMPARE(batchOptions()->borderColor, QColor(40, 50, 60, 12));
    QCOMPARE(child<QLabel>(&frame, "opacityValueLabel")->text(), QStringLiteral("12"));
    // The chooser's next colour gets the same alpha.
    auto *chooser = child<QColorWidget>(&frame, "colorWidget");
    child<QSpinBox>(chooser, "gSpinBox")->setValue(255);
    QCOMPARE(batchOptions()->borderColor.alpha(), 12);
    QCOMPARE(batchOptions()->borderColor.green(), 255);
}

// QSpinBox and QSlider clamp setValue to their ranges, so out-of-range requests show the limits
// that reach the record.
void BorderPanelTest::ranges()
{
    IQBorderFrame frame;
    auto *width = child<QSpinBox>(&frame, "widthSpinBox");
    width->setValue(150);
    // Width 150 is clamped to the spin box maximum of 99.
    QCOMPARE(batchOptions()->borderWidth, 99);
    width->setValue(7);
    QCOMPARE(batchOptions()->borderWidth, 7);
    auto *slider = child<QSlider>(&frame, "opacitySlider");
    // Opacity is held to 0..255: 400 stores 255 and -3 stores 0.
    slider->setValue(400);
    QCOMPARE(batchOptions()->borderColor.alpha(), 255);
    slider->setValue(-3);
    QCOMPARE(batchOptions()->borderColor.alpha(), 0);
}

void BorderPanelTest::englishTexts()
{
    // The label texts below are compared while this catalogue object is alive for the whole slot.
    PanelsTest::EnglishCatalogue english;
    IQBorderFrame frame;
    QCOMPARE(child<QLabel>(&frame, "widthDescLabel")->text(), QStringLiteral("Width:"));
    QCOMPARE(child<QLabel>(&frame, "pixelLabel")->text(), QStringLiteral("Pixels"));
    QCOMPARE(child<QLabel>(&frame, "colorLabel")->text(), QStringLiteral("Color:"));
    QCOMPARE(child<QLabel>(&frame, "opacityLabel")->text(), QStringLiteral("Opacity:"));
    QCOMPARE(child<QLabel>(&frame, "moduleNameLabel")->text(), QStringLiteral("Border"));
}

// The text watermark panel.
class TextPanelTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initEmbeddedResources(); }
    void init() { resetOptions(); }

    void initEffects();
    void fontSizeList();
    void fontSizePickedAndTyped_data();
    void fontSizePickedAndTyped();
    void fontSizeValidator_data();
    void fontSizeValidator();
    void fontSizePasted_data();
    void fontSizePasted();
    void positionAndCustomXY();
    void angleStyleFontColourText();
    void textBlockLimit();
    void tabLeavesTheTextBox_data();
    void tabLeavesTheTextBox();
    void englishTexts();
};

// Stores non-default position, style, angle and x before building the panel to see which of them
// the panel reads, which it overwrites and which it ignores.
void TextPanelTest::initEffects()
{
    batchOptions()->textPosition = PositionTopLeft;
    batchOptions()->textStyle = TextItalic;
    batchOptions()->textAngle = 45;
    batchOptions()->textX = 12;
    IQTextFrame frame;

    // With the reset record the size box shows 28 and 28 is stored.
    QCOMPARE(batchOptions()->textSize, 28);
    QCOMPARE(child<QComboBox>(&frame, "fontSizeComboBox")->currentText(), QStringLiteral("28"));
    // The style list stores its first row; the position list shows bottom right and stores
    // nothing.
    QCOMPARE(batchOptions()->textStyle, int(TextNormal));
    // The position list opens on bottom right whatever was stored, and textPosition keeps the
    // stored top left.
    QCOMPARE(child<QComboBox>(&frame, "positionComboBox")->currentIndex(), int(PositionBottomRight));
    QCOMPARE(batchOptions()->textPosition, int(PositionTopLeft));
    QCOMPARE(child<QSlider>(&frame, "angelSlider")->value(), 45);
    QCOMPARE(child<QLabel>(&frame, "angelValueLabel")->text(), QStringLiteral("45"));
    // The custom x/y widget stays hidden because the list shows a non-custom position. The
    // size-mode list is hidden too, though it holds two rows and the record reads mode 1.
    QVERIFY(child<QWidget>(&frame, "positionWidget")->isHidden());
    QVERIFY(child<QComboBox>(&frame, "sizeComboBox")->isHidden());
    QCOMPARE(child<QComboBox>(&frame, "sizeComboBox")->count(), 2);
    // The x spin box shows 0 and does not push that into textX, which stays 12.
    QCOMPARE(child<QSpinBox>(&frame, "xSpinBox")->value(), 0);
    QCOMPARE(batchOptions()->textX, 12);
    QCOMPARE(batchOptions()->textSizeMode, 1);
    QVERIFY(child<QtColorPicker>(&frame, "colorButn")->text().isEmpty());
    QCOMPARE(child<QtColorPicker>(&frame, "colorButn")->currentColor(), QColor(Qt::black));

    // A stored size that the list does not hold leaves the first row and 9.
    resetOptions();
    // 13 is not a row of the size list, so the panel falls back.
    batchOptions()->textSize = 13;
    IQTextFrame odd;
    QCOMPARE(batchOptions()->textSize, 9);
    QCOMPARE(child<QComboBox>(&odd, "fontSizeComboBox")->currentIndex(), 0);
}

// The rows match QFontDatabase::standardSizes() in count and order. NoInsert means a typed size
// never becomes a new row; fontSizePickedAndTyped checks the count again after typing.
void TextPanelTest::fontSizeList()
{
    IQTextFrame frame;
    auto *sizes = child<QComboBox>(&frame, "fontSizeComboBox");
    const QList<int> standard = QFontDatabase::standardSizes();
    QCOMPARE(sizes->count(), standard.size());
    for (int i = 0; i < standard.size(); ++i)
        QCOMPARE(sizes->itemText(i), QString::number(standard.at(i)));
    QVERIFY(sizes->isEditable());
    QCOMPARE(sizes->insertPolicy(), QComboBox::NoInsert);
}

// Rows pick a listed size or type one. Typed sizes are clamped: "8" stores 9, "500" stores 300,
// "150" is kept though it is not a listed row, and an empty box stores 9. A picked 6 or 8 is
// stored as is.
void TextPanelTest::fontSizePickedAndTyped_data()
{
    QTest::addColumn<bool>("pick");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stored");
    // What the box shows once the typing is done (Return, or the focus going elsewhere): the
    // size that is drawn.
    QTest::addColumn<QString>("finished");
    QTest::newRow("pick 8") << true << "8" << 8 << "8";
    QTest::newRow("pick 6") << true << "6" << 6 << "6";
    QTest::newRow("pick 72") << true << "72" << 72 << "72";
    QTest::newRow("type 8") << false << "8" << 9 << "9";
    QTest::newRow("type 500") << false << "500" << 300 << "300";
    QTest::newRow("type 150") << false << "150" << 150 << "150";
    QTest::newRow("type nothing") << false << "" << 9 << "9";
}

// A pick selects the row through findText. Typing clears the edit and sends key clicks; the record
// takes the clamped size at once while the edit still shows the raw text.
void TextPanelTest::fontSizePickedAndTyped()
{
    QFETCH(bool, pick);
    QFETCH(QString, text);
    QFETCH(int, stored);
    QFETCH(QString, finished);

    IQTextFrame frame;
    auto *sizes = child<QComboBox>(&frame, "fontSizeComboBox");
    if (pick) {
        sizes->setCurrentIndex(sizes->findText(text));
    } else {
        sizes->lineEdit()->clear();
        QTest::keyClicks(sizes->lineEdit(), text);
        QCOMPARE(sizes->lineEdit()->text(), text);
        QCOMPARE(sizes->count(), QFontDatabase::standardSizes().size());
    }
    QCOMPARE(batchOptions()->textSize, stored);

    // Finishing is checked twice: first by Return, then by focus leaving. For a typed case the raw
    // text is typed again before the second pass, because Return already replaced it with the
    // stored size.
    for (const bool byReturn : {true, false}) {
        if (byReturn) {
            QTest::keyClick(sizes->lineEdit(), Qt::Key_Return);
        } else {
            if (!pick) {
                sizes->lineEdit()->clear();
                QTest::keyClicks(sizes->lineEdit(), text);
            }
            // The FocusOut event is sent straight to the line edit, so no window has to be shown
            // or activated.
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QCoreApplication::sendEvent(sizes->lineEdit(), &out);
        }
        // After finishing, the box shows the stored size, e.g. typed "500" turns into "300", and
        // the row count is unchanged.
        QCOMPARE(sizes->currentText(), finished);
        QCOMPARE(batchOptions()->textSize, stored);
        QCOMPARE(sizes->count(), QFontDatabase::standardSizes().size());
    }
}

// Each keystroke the validator rejects is dropped and the following ones still go in: "-5" shows
// "5", "1x5" shows "15", and "1000" stops at three digits as "100".
void TextPanelTest::fontSizeValidator_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("minus") << "-5" << "5";
    QTest::newRow("letter") << "1x5" << "15";
    QTest::newRow("four digits") << "1000" << "100";
    QTest::newRow("comma") << "1,00" << "100";
}

void TextPanelTest::fontSizeValidator()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    IQTextFrame frame;
    auto *sizes = child<QComboBox>(&frame, "fontSizeComboBox");
    sizes->lineEdit()->clear();
    QTest::keyClicks(sizes->lineEdit(), typed);
    QCOMPARE(sizes->lineEdit()->text(), shown);
}

void TextPanelTest::fontSizePasted_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown"); // the box showed 28, all selected
    QTest::addColumn<int>("stored");
    QTest::newRow("leading space") << " 48" << "48" << 48;
    QTest::newRow("table cell") << "72\t" << "72" << 72;
    QTest::newRow("line of text") << "120\r\n" << "120" << 120;
    QTest::newRow("space inside") << "4 8" << "28" << 28;
    QTest::newRow("letter") << " 4x " << "28" << 28;
    QTest::newRow("white space only") << " \n" << "28" << 28;
}

// selectAll makes the paste replace the whole "28". A paste that is digits once its outer white
// space is stripped is taken and stored. Anything else, like "4 8" or " 4x ", is refused, and the
// box and record keep 28.
void TextPanelTest::fontSizePasted()
{
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    QFETCH(int, stored);
    IQTextFrame frame;
    auto *sizes = child<QComboBox>(&frame, "fontSizeComboBox");
    QCOMPARE(sizes->currentText(), QStringLiteral("28"));
    sizes->lineEdit()->selectAll();
    // The system clipboard is used, so the line edit's own paste() path is exercised.
    QApplication::clipboard()->setText(pasted);
    sizes->lineEdit()->paste();
    QCOMPARE(sizes->lineEdit()->text(), shown);
    QCOMPARE(batchOptions()->textSize, stored);
}

// Choosing Custom shows the x/y widget and stores the position. Leaving Custom hides the widget
// but keeps the x and y already stored.
void TextPanelTest::positionAndCustomXY()
{
    IQTextFrame frame;
    auto *position = child<QComboBox>(&frame, "positionComboBox");
    auto *custom = child<QWidget>(&frame, "positionWidget");
    position->setCurrentIndex(PositionCustom);
    QCOMPARE(batchOptions()->textPosition, int(PositionCustom));
    QVERIFY(!custom->isHidden());
    child<QSpinBox>(&frame, "xSpinBox")->setValue(120);
    // 20000 is clamped to the y spin box maximum, so 10000 is stored.
    child<QSpinBox>(&frame, "ySpinBox")->setValue(20000);
    QCOMPARE(batchOptions()->textX, 120);
    QCOMPARE(batchOptions()->textY, 10000);

    position->setCurrentIndex(PositionTopCenter);
    QCOMPARE(batchOptions()->textPosition, int(PositionTopCenter));
    QVERIFY(custom->isHidden());
    QCOMPARE(batchOptions()->textX, 120);
    QCOMPARE(batchOptions()->textY, 10000);
}

// Each control writes straight into the record.
void TextPanelTest::angleStyleFontColourText()
{
    IQTextFrame frame;
    auto *angle = child<QSlider>(&frame, "angelSlider");
    QCOMPARE(angle->maximum(), 360);
    angle->setValue(90);
    QCOMPARE(batchOptions()->textAngle, 90);
    QCOMPARE(child<QLabel>(&frame, "angelValueLabel")->text(), QStringLiteral("90"));
    // The angle slider stops at 360, so 500 shows as 360.
    angle->setValue(500);
    QCOMPARE(child<QLabel>(&frame, "angelValueLabel")->text(), QStringLiteral("360"));

    child<QComboBox>(&frame, "styleComboBox")->setCurrentIndex(TextBold);
    QCOMPARE(batchOptions()->textStyle, int(TextBold));

    auto *fonts = child<QFontComboBox>(&frame, "fontComboBox");
    // The font check needs at least two families, and it switches to whichever index is not
    // current so the combo box really changes.
    if (fonts->count() > 1) {
        fonts->setCurrentIndex(fonts->currentIndex() == 0 ? 1 : 0);
        QCOMPARE(batchOptions()->textFont.family(), fonts->currentFont().family());
    }

    // The picker's alpha of 128 reaches the record unchanged.
    child<QtColorPicker>(&frame, "colorButn")->setCurrentColor(QColor(250, 10, 20, 128));
    QCOMPARE(batchOptions()->textColor, QColor(250, 10, 20, 128));

    auto *text = child<QPlainTextEdit>(&frame, "plainTextEdit");
    text->setPlainText(QStringLiteral("first\nsecond"));
    QCOMPARE(batchOptions()->text, QStringLiteral("first\nsecond"));
    // Text made only of white space is stored verbatim, not trimmed or dropped.
    text->setPlainText(QStringLiteral("  \n "));
    QCOMPARE(batchOptions()->text, QStringLiteral("  \n "));
    QVERIFY(!text->acceptDrops());
}

void TextPanelTest::textBlockLimit()
{
    IQTextFrame frame;
    auto *text = child<QPlainTextEdit>(&frame, "plainTextEdit");
    QCOMPARE(text->maximumBlockCount(), 256);
    QStringList lines;
    for (int i = 0; i < 257; ++i)
        lines << QStringLiteral("line %1").arg(i);
    text->setPlainText(lines.join(QLatin1Char('\n')));
    QCOMPARE(batchOptions()->text, text->toPlainText());
    QCOMPARE(text->document()->blockCount(), 256);
    QVERIFY(batchOptions()->text.startsWith(QStringLiteral("line 1\n")));
}

// Tab and Shift+Tab move on from the watermark text to the neighbouring controls, as everywhere
// else on the panel; they are not typed into the text, which would keep a keyboard user inside.
void TextPanelTest::tabLeavesTheTextBox_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("next");
    QTest::newRow("Tab") << int(Qt::Key_Tab) << "fontComboBox";
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << "moduleCheck";
}

// Focus moves only in a shown, active window, so the frame is exposed and activated first, and
// QTRY_VERIFY waits until the editor really has focus.
void TextPanelTest::tabLeavesTheTextBox()
{
    QFETCH(int, key);
    QFETCH(QString, next);
    IQTextFrame frame;
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    frame.activateWindow();
    auto *text = child<QPlainTextEdit>(&frame, "plainTextEdit");
    text->setFocus();
    QTRY_VERIFY(text->hasFocus());
    QTest::keyClicks(text, QStringLiteral("ab"));
    // After "ab" is typed, the Tab or Backtab key must leave the text at "ab" and move focus to
    // fontComboBox or moduleCheck.
    QTest::keyClick(text, Qt::Key(key));
    QCOMPARE(text->toPlainText(), QStringLiteral("ab"));
    QCOMPARE(batchOptions()->text, QStringLiteral("ab"));
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), next);
}

void TextPanelTest::englishTexts()
{
    PanelsTest::EnglishCatalogue english;
    IQTextFrame frame;
    QCOMPARE(child<QLabel>(&frame, "textDescLabel")->text(), QStringLiteral("Text:"));
    QCOMPARE(child<QLabel>(&frame, "fontDescLabel")->text(), QStringLiteral("Font:"));
    QCOMPARE(child<QLabel>(&frame, "styleDescLabel")->text(), QStringLiteral("Style:"));
    QCOMPARE(child<QLabel>(&frame, "colorDescLabel")->text(), QStringLiteral("Color:"));
    QCOMPARE(child<QLabel>(&frame, "sizeDescLabel")->text(), QStringLiteral("Size:"));
    QCOMPARE(child<QLabel>(&frame, "angelDescLabel")->text(), QStringLiteral("Angle:"));
    QCOMPARE(child<QLabel>(&frame, "positionDescLabel")->text(), QStringLiteral("Position:"));
    QCOMPARE(child<QLabel>(&frame, "xDescLabel")->text(), QStringLiteral("X:"));
    QCOMPARE(child<QLabel>(&frame, "yDescLabel")->text(), QStringLiteral("Y:"));
    // Other slots pass Position and style enum values as row indexes, so these row orders must
    // agree with those enums; itemText(5) in the image panel is likewise "Top Center".
    const QStringList styles{"Normal", "Bold", "Italic"};
    const QStringList positions{"Top Left", "Bottom Left", "Center", "Top Right",
                                "Bottom Right", "Top Center", "Bottom Center", "Custom"};
    // Collects a combo box's row texts in order so a whole list can be compared at once.
    auto items = [](QComboBox *combo) {
        QStringList list;
        for (int i = 0; i < combo->count(); ++i)
            list << combo->itemText(i);
        return list;
    };
    QCOMPARE(items(child<QComboBox>(&frame, "styleComboBox")), styles);
    QCOMPARE(items(child<QComboBox>(&frame, "positionComboBox")), positions);
    QCOMPARE(items(child<QComboBox>(&frame, "sizeComboBox")), QStringList({"Free", "Auto"}));
}

// The image watermark panel.
class ImageStampPanelTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { resetOptions(); }

    void initEffects();
    void slidersAndPosition();
    void openShowsScaledPreview_data();
    void openShowsScaledPreview();
    void previewShownInSrgb_data();
    void previewShownInSrgb();
    void unreadableFileWarnsAndKeepsWatermark_data();
    void unreadableFileWarnsAndKeepsWatermark();
    void openButtonThroughDialog();
    void cancelledDialogChangesNothing();
    void englishTexts();

private:
    // Writes a solid-colour ARGB32 image into the temporary folder, with the format taken from the
    // file name's suffix. It returns an empty string when saving fails, which callers test before
    // use.
    QString writeImage(const QString &name, const QSize &size, QColor color);
    // One temporary folder serves every slot of this class. Files of the same name written by
    // later data rows overwrite earlier ones.
    QTemporaryDir m_dir;
};

// A failure in initTestCase stops Qt Test from running any slot of the class, so no slot runs
// without a usable folder.
void ImageStampPanelTest::initTestCase()
{
    initEmbeddedResources();
    QVERIFY(m_dir.isValid());
}

QString ImageStampPanelTest::writeImage(const QString &name, const QSize &size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    const QString path = m_dir.filePath(name);
    if (!image.save(path))
        return QString();
    return path;
}

// Unlike the text panel, this panel overwrites a stored custom position: the record gets top left,
// which is row 0 of the 8 rows.
void ImageStampPanelTest::initEffects()
{
    batchOptions()->stampPosition = PositionCustom;
    IQImageStampFrame frame;
    QCOMPARE(batchOptions()->stampPosition, int(PositionTopLeft));
    QCOMPARE(child<QComboBox>(&frame, "positionComboBox")->currentIndex(), 0);
    QCOMPARE(child<QComboBox>(&frame, "positionComboBox")->count(), 8);
    QVERIFY(child<QWidget>(&frame, "positionWidget")->isHidden());
    QCOMPARE(child<QLabel>(&frame, "scaleValueLabel")->text(), QStringLiteral("100%"));
    QCOMPARE(child<QLabel>(&frame, "opacitylValueLabel")->text(), QStringLiteral("255"));
    QCOMPARE(child<QLabel>(&frame, "angelValueLabel")->text(), QStringLiteral("0"));
    // Scale, opacity and angle open at 100%, 255 and 0.
    QCOMPARE(child<QSlider>(&frame, "scaleSlider")->value(), 100);
    QCOMPARE(child<QSlider>(&frame, "opacitySlider")->value(), 255);
    QVERIFY(batchOptions()->stampImage.isNull());
    // With no image loaded the preview is empty. It keeps at least 120 x 120 and at most 120 high.
    auto *preview = child<QLabel>(&frame, "watermarkLabel");
    QVERIFY(preview->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(preview->minimumSize(), QSize(120, 120));
    QCOMPARE(preview->maximumHeight(), 120);
}

void ImageStampPanelTest::slidersAndPosition()
{
    IQImageStampFrame frame;
    child<QSlider>(&frame, "opacitySlider")->setValue(128);
    QCOMPARE(batchOptions()->stampOpacity, 128);
    QCOMPARE(child<QLabel>(&frame, "opacitylValueLabel")->text(), QStringLiteral("128"));
    // The scale slider has a minimum of 10, so a request for 5 stores 10 and shows "10%".
    child<QSlider>(&frame, "scaleSlider")->setValue(5);
    QCOMPARE(batchOptions()->stampScale, 10);
    QCOMPARE(child<QLabel>(&frame, "scaleValueLabel")->text(), QStringLiteral("10%"));
    child<QSlider>(&frame, "angelSlider")->setValue(180);
    QCOMPARE(batchOptions()->stampAngle, 180);
    QCOMPARE(child<QLabel>(&frame, "angelValueLabel")->text(), QStringLiteral("180"));

    auto *position = child<QComboBox>(&frame, "positionComboBox");
    position->setCurrentIndex(PositionCustom);
    QVERIFY(!child<QWidget>(&frame, "positionWidget")->isHidden());
    child<QSpinBox>(&frame, "xSpinBox")->setValue(30);
    child<QSpinBox>(&frame, "ySpinBox")->setValue(40);
    // Leaving Custom hides the x/y widget but keeps the 30 and 40 already stored.
    position->setCurrentIndex(PositionBottomCenter);
    QCOMPARE(batchOptions()->stampPosition, int(PositionBottomCenter));
    QVERIFY(child<QWidget>(&frame, "positionWidget")->isHidden());
    QCOMPARE(batchOptions()->stampX, 30);
    QCOMPARE(batchOptions()->stampY, 40);

    // The x and y boxes stay usable with the header unchecked.
    child<QCheckBox>(&frame, "moduleCheck")->setChecked(false);
    QVERIFY(child<QSpinBox>(&frame, "xSpinBox")->isEnabled());
    QCOMPARE(batchOptions()->stampOpacity, 128);
}

// One wide and one tall image, so the preview is checked against each side of the box.
void ImageStampPanelTest::openShowsScaledPreview_data()
{
    QTest::addColumn<QSize>("imageSize");
    QTest::newRow("wide") << QSize(400, 100);
    QTest::newRow("tall") << QSize(60, 300);
}

// The frame is shown so the preview label has its real laid-out size before the image is opened.
void ImageStampPanelTest::openShowsScaledPreview()
{
    QFETCH(QSize, imageSize);
    const QString path = writeImage(QStringLiteral("mark.png"), imageSize, Qt::red);
    QVERIFY(!path.isEmpty());

    IQImageStampFrame frame;
    frame.show();
    auto *preview = child<QLabel>(&frame, "watermarkLabel");
    QVERIFY(frame.openWatermark(path));
    // The record keeps the image at its full size; only the preview is scaled.
    QCOMPARE(batchOptions()->stampImage.size(), imageSize);
    const QSize shown = preview->pixmap(Qt::ReturnByValue).size();
    QVERIFY(!shown.isEmpty());
    const QSize box = preview->size();
    // The scaled preview fits inside the label and touches it on at least one side, keeping the
    // aspect ratio: the 400 x 100 image fills the width, the 60 x 300 image fills the height.
    QVERIFY(shown.width() <= box.width() && shown.height() <= box.height());
    QVERIFY(shown.width() == box.width() || shown.height() == box.height());
    if (imageSize.width() > imageSize.height())
        QCOMPARE(shown.width(), box.width());
    else
        QCOMPARE(shown.height(), box.height());
    QCOMPARE(preview->alignment(), Qt::AlignCenter);
}

// A watermark of another colour space (a Display P3 logo) is shown in sRGB in the preview, as
// every picture is on screen; the watermark the batch draws keeps its pixels and colour space.
void ImageStampPanelTest::previewShownInSrgb_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColorSpace>("space");
    QTest::addColumn<bool>("converted");
    QTest::newRow("PNG, Display P3") << "p3.png" << QColorSpace(QColorSpace::DisplayP3) << true;
    QTest::newRow("JPEG, Display P3") << "p3.jpg" << QColorSpace(QColorSpace::DisplayP3) << true;
    QTest::newRow("PNG, sRGB") << "srgb.png" << QColorSpace(QColorSpace::SRgb) << false;
    QTest::newRow("PNG, no profile") << "plain.png" << QColorSpace() << false;
}

// Each row saves a two-colour image with the given colour space, JPEG at quality 100, and reads it
// back to confirm the colour space survives the file format.
void ImageStampPanelTest::previewShownInSrgb()
{
    QFETCH(QString, name);
    QFETCH(QColorSpace, space);
    QFETCH(bool, converted);
    // Left half a saturated red, right half a saturated green: colours that sRGB shows
    // differently from Display P3.
    QImage image(240, 120, QImage::Format_RGB32);
    image.fill(QColor(220, 40, 30));
    for (int y = 0; y < image.height(); ++y)
        for (int x = image.width() / 2; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(30, 210, 40));
    if (space.isValid())
        image.setColorSpace(space);
    const QString path = m_dir.filePath(name);
    QVERIFY(image.save(path, nullptr, 100));
    const QImage read(path);
    QCOMPARE(read.colorSpace(), space);

    IQImageStampFrame frame;
    frame.show();
    QVERIFY(frame.openWatermark(path));
    const QImage stamp = batchOptions()->stampImage;
    QCOMPARE(stamp.colorSpace(), space);
    // The stamp is compared with the re-read file, not the image in memory, because JPEG changes
    // pixel values; this shows the stamp keeps the file's pixels unconverted.
    QCOMPARE(stamp.convertToFormat(QImage::Format_RGB32), read.convertToFormat(QImage::Format_RGB32));

    const QImage preview = child<QLabel>(&frame, "watermarkLabel")->pixmap(Qt::ReturnByValue).toImage();
    QVERIFY(!preview.isNull());
    // Samples the middle row at a quarter and three quarters of the width, the centres of the red
    // and green halves.
    for (const double across : {0.25, 0.75}) {
        const QColor shown = preview.pixelColor(int(preview.width() * across), preview.height() / 2);
        const QColor picked = read.pixelColor(int(read.width() * across), read.height() / 2);
        // For a Display P3 file the expected preview colour is the read pixel mapped to sRGB
        // through QColorSpace; otherwise it is the pixel itself. Each channel may be off by 2.
        const QColor expected = converted
                                    ? QColorSpace(space).transformationToColorSpace(QColorSpace::SRgb).map(picked)
                                    : picked;
        QVERIFY2(qAbs(shown.red() - expected.red()) <= 2 && qAbs(shown.green() - expected.green()) <= 2
                     && qAbs(shown.blue() - expected.blue()) <= 2,
                 qPrintable(QStringLiteral("at %1: shown %2, expected %3, read %4")
                                .arg(across).arg(shown.name(), expected.name(), picked.name())));
        // For converted rows the preview must also differ from the raw pixel by more than 20 over
        // the three channels. A preview shown without conversion would fail here even if the
        // mapping did nothing.
        if (converted)
            QVERIFY2(qAbs(shown.red() - picked.red()) + qAbs(shown.green() - picked.green())
                             + qAbs(shown.blue() - picked.blue()) > 20,
                     qPrintable(shown.name() + " " + picked.name()));
    }
}

void ImageStampPanelTest::unreadableFileWarnsAndKeepsWatermark_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("not an image") << "text";
    QTest::newRow("folder") << "folder";
    QTest::newRow("missing") << "missing";
    QTest::newRow("fifo") << "fifo";
    QTest::newRow("huge header") << "huge";
    QTest::newRow("beyond the pixel limit") << "beyond limit";
    QTest::newRow("PNG text chunk of 2 GiB") << "huge text";
}

// Each row makes a bad path of one kind. It first opens a good image, then opens the bad one and
// expects failure, a warning box, and the good stamp and its preview pixmap (same cache key) left
// in place.
void ImageStampPanelTest::unreadableFileWarnsAndKeepsWatermark()
{
    QFETCH(QString, kind);
    const QString good = writeImage(QStringLiteral("good.png"), QSize(50, 50), Qt::blue);
    QString bad;
    if (kind == QLatin1String("text")) {
        bad = m_dir.filePath(QStringLiteral("fake.png"));
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture at all");
    } else if (kind == QLatin1String("folder")) {
        bad = m_dir.filePath(QStringLiteral("folder.png"));
        QVERIFY(QDir().mkpath(bad));
    } else if (kind == QLatin1String("fifo")) {
        // Reading a pipe would block: only regular files are opened.
        bad = m_dir.filePath(QStringLiteral("pipe.png"));
        // mkfifo returns 0 on success; the 0600 mode gives the test's own user read and write
        // access.
        QCOMPARE(::mkfifo(QFile::encodeName(bad).constData(), 0600), 0);
    } else if (kind == QLatin1String("huge")) {
        // A bitmap header that claims 60000 x 60000 pixels, with no pixels behind it.
        bad = m_dir.filePath(QStringLiteral("huge.bmp"));
        QByteArray bmp;
        QDataStream out(&bmp, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        out.writeRawData("BM", 2);
        out << quint32(54 + 64) << quint32(0) << quint32(54);
        out << quint32(40) << qint32(60000) << qint32(60000) << quint16(1) << quint16(24)
            << quint32(0) << quint32(0) << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
        bmp.append(64, '\0');
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bmp);
    } else if (kind == QLatin1String("beyond limit")) {
        // 17000 x 17000 pixels, beyond the program's limit of 2^28, yet a PNG of one bit per
        // pixel that Qt itself would read without complaint (36 MB of pixels).
        bad = m_dir.filePath(QStringLiteral("beyond.png"));
        // 17000 x 17000 is 289,000,000 pixels, above 2^28 = 268,435,456, while at one bit per
        // pixel the data is about 36 MB. QImageReader reporting the full size confirms Qt reads
        // the header.
        QImage mono(17000, 17000, QImage::Format_Mono);
        QVERIFY(!mono.isNull());
        mono.fill(0);
        QVERIFY(mono.save(bad, "PNG"));
        QImageReader check(bad);
        QCOMPARE(check.size(), QSize(17000, 17000));
    } else if (kind == QLatin1String("huge text")) {
        // Qt's own reader would allocate and clear the 2 GiB; the program's PNG reader fails
        // the file without a large allocation.
        bad = m_dir.filePath(QStringLiteral("text.png"));
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(PngTestFiles::hugeText());
    } else {
        bad = m_dir.filePath(QStringLiteral("gone.png"));
    }

    IQImageStampFrame frame;
    QVERIFY(frame.openWatermark(good));
    const QImage before = batchOptions()->stampImage;
    const qint64 previewKey = child<QLabel>(&frame, "watermarkLabel")->pixmap(Qt::ReturnByValue).cacheKey();

    QString title;
    QString text;
    // Closes whatever modal window opens and records title and text only when it is a message box.
    PanelsTest::ModalDriver driver([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (box) {
            title = box->windowTitle();
            text = box->text();
        }
        modal->close();
    });
    // The peak is cleared just before the failing open, so peakHeld afterwards measures only this
    // file.
    QPngHandler::resetPeakHeld();
    QVERIFY(!frame.openWatermark(bad));
    QVERIFY(driver.done());
    if (kind == QLatin1String("huge text")) {
        // A peak above zero shows the program's PNG reader handled the file; the upper bound shows
        // the 2 GiB chunk was never held.
        QVERIFY2(QPngHandler::peakHeld() > 0, "not read by the program's PNG reader");
        QVERIFY(QPngHandler::peakHeld() <= PngTestFiles::HugeTextMostHeld);
    }
    // With no catalogue loaded the message shows its untranslated key, and the box takes the
    // application display name as its title.
    QCOMPARE(text, QStringLiteral("IDS_OPEN_FAILED"));
    QCOMPARE(title, QGuiApplication::applicationDisplayName());
    QCOMPARE(batchOptions()->stampImage, before);
    QCOMPARE(child<QLabel>(&frame, "watermarkLabel")->pixmap(Qt::ReturnByValue).cacheKey(), previewKey);
}

// Clicking Open must run a file dialog; the callback points it at the image's folder, types the
// name and accepts. Any other modal window is closed.
void ImageStampPanelTest::openButtonThroughDialog()
{
    const QString path = writeImage(QStringLiteral("picked.png"), QSize(30, 20), Qt::green);
    IQImageStampFrame frame;
    QString caption;
    PanelsTest::ModalDriver driver([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        caption = dialog->windowTitle();
        // The file name is typed as a user would; selectFile() leaves a focused name edit alone.
        dialog->setDirectory(QFileInfo(path).absolutePath());
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (name)
            name->setText(QFileInfo(path).fileName());
        static_cast<QDialog *>(dialog)->accept();
    });
    QTest::mouseClick(child<QPushButton>(&frame, "selectButn"), Qt::LeftButton);
    QVERIFY(driver.done());
    // The caption appears as its untranslated key since no catalogue is loaded. The size and green
    // pixel show the picked file was loaded.
    QCOMPARE(caption, QStringLiteral("IDS_SELECT_WATERMARK"));
    QCOMPARE(batchOptions()->stampImage.size(), QSize(30, 20));
    QCOMPARE(batchOptions()->stampImage.pixelColor(0, 0), QColor(Qt::green));
}

// Rejecting the dialog must leave the record without an image and the preview empty.
void ImageStampPanelTest::cancelledDialogChangesNothing()
{
    IQImageStampFrame frame;
    PanelsTest::ModalDriver driver([](QWidget *modal) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    });
    QTest::mouseClick(child<QPushButton>(&frame, "selectButn"), Qt::LeftButton);
    QVERIFY(driver.done());
    QVERIFY(batchOptions()->stampImage.isNull());
    auto *preview = child<QLabel>(&frame, "watermarkLabel");
    QVERIFY(preview->pixmap(Qt::ReturnByValue).isNull());
}

// Beyond the labels, opening a missing file shows the translated failure text "Open Failed."
// instead of the key seen in unreadableFileWarnsAndKeepsWatermark.
void ImageStampPanelTest::englishTexts()
{
    PanelsTest::EnglishCatalogue english;
    IQImageStampFrame frame;
    QCOMPARE(child<QPushButton>(&frame, "selectButn")->text(), QStringLiteral("Open"));
    QCOMPARE(child<QLabel>(&frame, "opacitylDescLabel")->text(), QStringLiteral("Opacity:"));
    QCOMPARE(child<QLabel>(&frame, "scaleDescLabel")->text(), QStringLiteral("Scale:"));
    QCOMPARE(child<QLabel>(&frame, "angelDescLabel")->text(), QStringLiteral("Angle:"));
    QCOMPARE(child<QLabel>(&frame, "positionDescLabel")->text(), QStringLiteral("Position:"));
    QCOMPARE(child<QComboBox>(&frame, "positionComboBox")->itemText(5), QStringLiteral("Top Center"));
    QCOMPARE(child<QLabel>(&frame, "moduleNameLabel")->text(), QStringLiteral("Image Watermark"));

    QString text;
    PanelsTest::ModalDriver driver([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            text = box->text();
        modal->close();
    });
    QVERIFY(!frame.openWatermark(m_dir.filePath(QStringLiteral("nothing-here.png"))));
    QVERIFY(driver.done());
    QCOMPARE(text, QStringLiteral("Open Failed."));
}

// The test classes are declared in this source file with Q_OBJECT, so the moc output for them is
// included at the end.
LUMORA_TEST(BorderPanelTest)
LUMORA_TEST(TextPanelTest)
LUMORA_TEST(ImageStampPanelTest)
#include "tst_panelswatermark.moc"
