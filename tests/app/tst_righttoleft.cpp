#include "support/testregistry.h"

#include "app/mainwindow.h"
#include "app/startup.h"
#include "batch/iqresizeframe.h"
#include "batch/tilenamedelegate.h"
#include "common/embeddedresources.h"
#include "common/iqsettings.h"
#include "editing/iqeditingframe.h"
#include "services/appconstants.h"

#include <QCheckBox>
#include <QFontMetricsF>
#include <QDropEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTextLayout>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QTranslator>
#include <QUrl>

#include <memory>

namespace {

// Where a child lies along the page, in the page's own coordinates.
int leftOf(QWidget *page, const char *name)
{
    QWidget *child = page->findChild<QWidget *>(QLatin1String(name));
    return child ? child->mapTo(page, QPoint(0, 0)).x() : -1;
}

// Where the cursor at each position of text lies when the text is laid out on one line in the
// given direction.
QVector<qreal> cursorsAt(const QString &text, Qt::LayoutDirection direction, std::initializer_list<int> positions)
{
    QTextLayout layout(text, QApplication::font());
    QTextOption option;
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1000);
    layout.endLayout();
    QVector<qreal> x;
    for (int position : positions)
        x << line.cursorToX(position);
    return x;
}

// Whether the shortcut column of a menu item shows its key name left of its last sign, laid
// out as the menu lays it out: the column given in the item's text, or the shortcut's own.
bool shortcutReadsLeftToRight(QAction *action, Qt::LayoutDirection direction)
{
    const QString text = action->text();
    const int tab = text.indexOf(QLatin1Char('\t'));
    const QString column = tab >= 0 ? text.mid(tab + 1)
                                    : action->shortcut().toString(QKeySequence::NativeText);
    const QVector<qreal> x =
        cursorsAt(column, direction, {column.indexOf(QLatin1Char('C')), column.lastIndexOf(QLatin1Char('+'))});
    return x[0] < x[1];
}

// Where a switch's knob sits along its track in a grab of the switch, as a fraction of the
// track's width from its left end: the knob is the white round, the track whatever differs
// from the background of the grab.
double knobPosition(QWidget *box)
{
    const QImage image = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb background = image.pixel(0, 0);
    int trackLeft = image.width(), trackRight = -1, knobSum = 0, knobCount = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (pixel == background)
                continue;
            trackLeft = qMin(trackLeft, x);
            trackRight = qMax(trackRight, x);
            if (qRed(pixel) > 240 && qGreen(pixel) > 240 && qBlue(pixel) > 240) {
                knobSum += x;
                ++knobCount;
            }
        }
    }
    if (knobCount == 0 || trackRight <= trackLeft)
        return -1;
    return (double(knobSum) / knobCount - trackLeft) / (trackRight - trackLeft);
}

// Whether a name shortened for a tile keeps its ellipsis between the name's first and last
// letters as drawn in the given direction, rather than at an end where it would read as the
// cut-off side of the name.
bool ellipsisInsideName(const QString &shown, Qt::LayoutDirection direction)
{
    const int ellipsis = shown.indexOf(QChar(0x2026));
    const QVector<qreal> x = cursorsAt(shown, direction, {0, int(shown.size()) - 1, ellipsis});
    return ellipsis > 0 && qMin(x[0], x[1]) < x[2] && x[2] < qMax(x[0], x[1]);
}

} // namespace

// The batch screen and the viewing page laid out right to left, as the Arabic catalogue makes
// them, beside the same pages left to right.
class RightToLeftTest : public QObject
{
    Q_OBJECT

    QLocale initialLocale;
    QString initialSheet;

private slots:
    void initTestCase()
    {
        initEmbeddedResources();
        applyApplicationVersion();
        initialLocale = QLocale();
        initialSheet = qApp->styleSheet();
    }

    void cleanup()
    {
        for (QTranslator *translator : {languageTranslator, updateTranslator, qtTranslator})
            QCoreApplication::removeTranslator(translator);
        QGuiApplication::setLayoutDirection(Qt::LayoutDirectionAuto);
        QLocale::setDefault(initialLocale);
        qApp->setStyleSheet(initialSheet);
    }

    // Qt's Arabic buttons carry mnemonics ("&نعم", "&لا"). An underlined letter would split the
    // word and break the joined forms of its letters: right to left, a button with a mnemonic
    // looks exactly like one without. Left to right the underline stays.
    void mnemonicsKeepLettersJoined_data()
    {
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<QString>("text");
        QTest::newRow("Arabic no") << true << QString::fromUtf8("لا");
        QTest::newRow("Arabic yes") << true << QString::fromUtf8("نعم");
        QTest::newRow("English yes") << false << QString("Yes");
    }

    void mnemonicsKeepLettersJoined()
    {
        QFETCH(bool, rightToLeft);
        QFETCH(QString, text);
        // The direction comes from Qt's catalogue of the language, as at start-up.
        QLocale::setDefault(QLocale(rightToLeft ? QStringLiteral("ar_AE") : QStringLiteral("en_US")));
        configureApplication();
        QCoreApplication::processEvents();
        QCOMPARE(QGuiApplication::isRightToLeft(), rightToLeft);
        QWidget window;
        QPushButton plain(text, &window);
        QPushButton withMnemonic(QLatin1Char('&') + text, &window);
        for (QPushButton *button : {&plain, &withMnemonic}) {
            button->setFocusPolicy(Qt::NoFocus);
            button->resize(80, 30);
        }
        withMnemonic.move(0, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage shown = withMnemonic.grab().toImage();
        QCOMPARE(shown == plain.grab().toImage(), rightToLeft);
    }

    void pagesFollowTheDirection_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::newRow("English") << false;
        QTest::newRow("Arabic") << true;
    }

    void pagesFollowTheDirection()
    {
        QFETCH(bool, arabic);
        QLocale::setDefault(arabic ? QLocale(QStringLiteral("ar_AE")) : QLocale(QStringLiteral("en_US")));
        QGuiApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);

        auto window = std::make_unique<MainWindow>();
        window->resize(1000, 700);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        // The View menu's "Ctrl++" reads as it does left to right.
        QMenu *view = window->menuBar()->actions().at(1)->menu();
        QAction *zoomIn = view->actions().at(2);
        QCOMPARE(zoomIn->shortcut(), QKeySequence(QKeySequence::ZoomIn));
        QVERIFY(shortcutReadsLeftToRight(zoomIn, QGuiApplication::layoutDirection()));

        // A slider of the window's style sheet: filled from its minimum, which lies on the
        // right in a right-to-left layout.
        auto *slider = new QSlider(Qt::Horizontal, window.get());
        slider->setRange(0, 100);
        slider->setValue(25);
        slider->setGeometry(10, 300, 200, 20);
        slider->show();
        const QImage grabbed = slider->grab().toImage();
        const int middle = grabbed.height() / 2;
        const QColor filled(0x43, 0x9C, 0xF3);
        const QColor empty(0x48, 0x48, 0x48);
        QCOMPARE(QColor(grabbed.pixel(10, middle)), arabic ? empty : filled);
        QCOMPARE(QColor(grabbed.pixel(190, middle)), arabic ? filled : empty);

        QList<QUrl> urls;
        for (const char *name : {"still-101x61.heic", "collection-primary-first.heic"})
            urls << QUrl::fromLocalFile(LumoraTest::dataPath(QLatin1String(name)));
        QMimeData mime;
        mime.setUrls(urls);
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        static_cast<QObject *>(window.get())->event(&drop);
        auto *tiles = window->findChild<QListWidget *>(QStringLiteral("tileListView"));
        QTRY_COMPARE_WITH_TIMEOUT(tiles->count(), 2, 30000);
        // A name longer than its tile is shortened with its beginning and suffix kept, which
        // reads the right way round in either direction.
        const QListWidgetItem *longName = tiles->item(0)->text().size() > tiles->item(1)->text().size()
                                              ? tiles->item(0)
                                              : tiles->item(1);
        QCOMPARE(longName->text(), QStringLiteral("collection-primary-first.heic"));
        QVERIFY(qobject_cast<TileNameDelegate *>(tiles->itemDelegate()));
        const QString shown = TileNameDelegate::elidedName(longName->text(), QFontMetricsF(tiles->font()),
                                                           tiles->visualItemRect(longName).width());
        QVERIFY2(shown != longName->text(), qPrintable(shown));
        QVERIFY2(ellipsisInsideName(shown, tiles->layoutDirection()), qPrintable(shown));
        QVERIFY2(shown.endsWith(QLatin1String(".heic")), qPrintable(shown));
        auto *resize = window->findChild<IQResizeFrame *>();
        QVERIFY(resize && resize->isVisible());
        auto *panelSwitch = resize->findChild<QCheckBox *>(QStringLiteral("moduleCheck"));
        panelSwitch->setChecked(true);
        const double panelKnob = knobPosition(panelSwitch);
        QVERIFY2(arabic ? panelKnob > 0 && panelKnob < 0.5 : panelKnob > 0.5,
                 qPrintable(QString::number(panelKnob)));

        // The panels keep to the plain digits that their typed numbers and the file names use.
        QCOMPARE(window->findChild<QSpinBox *>(QStringLiteral("startSpinBox"))->text(), QString("1"));
        QCOMPARE(window->findChild<QLabel *>(QStringLiteral("opacityValueLabel"))->text(),
                 QString("255"));

        const QRect second = tiles->visualItemRect(tiles->item(1));
        QTest::mouseClick(tiles->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
        QTest::mouseDClick(tiles->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
        auto *page = window->findChild<IQEditingFrame *>();
        QTRY_VERIFY(page && page->isVisible());
        auto *duration = page->findChild<QLabel *>(QStringLiteral("durationLabel"));
        QTRY_COMPARE_WITH_TIMEOUT(duration->text(), arabic ? QString::fromUtf8("٣") : QString("3"),
                                  30000);

        // A switch that is on has its knob towards the trailing side.
        auto *apply = page->findChild<QCheckBox *>(QStringLiteral("applyCheckBox"));
        const QSignalBlocker quiet(apply);
        apply->setChecked(true);
        const double knob = knobPosition(apply);
        QVERIFY2(arabic ? knob > 0 && knob < 0.5 : knob > 0.5, qPrintable(QString::number(knob)));

        // The Back arrow points the way back: to the leading edge.
        QImage arrow(QStringLiteral(":/wc/icon/back.png"));
        if (arabic)
            arrow = arrow.mirrored(true, false);
        auto *back = page->findChild<QPushButton *>(QStringLiteral("backButton"));
        QCOMPARE(back->icon().pixmap(arrow.size()).toImage().convertToFormat(QImage::Format_ARGB32),
                 arrow.convertToFormat(QImage::Format_ARGB32));
        QCOMPARE(leftOf(page, "backButton") < leftOf(page, "exportButton"), !arabic);

        // Playback controls, the frame bar and its counter run left to right in either layout.
        QVERIFY(leftOf(page, "pauseButton") < leftOf(page, "seekBar"));
        QVERIFY(leftOf(page, "seekBar") < leftOf(page, "positionLabel"));
        QVERIFY(leftOf(page, "positionLabel") < leftOf(page, "durationLabel"));

        // Numbers in the locale's digits, as the spin boxes show theirs.
        auto *size = page->findChild<QLabel *>(QStringLiteral("sizeLabel"));
        QTRY_VERIFY(!size->text().isEmpty());
        const QRegularExpression sizeLine(arabic ? QStringLiteral("^[\\x{660}-\\x{669}]+ \\x{d7} [\\x{660}-\\x{669}]+ ")
                                                 : QStringLiteral("^[0-9]+ x [0-9]+ "));
        QVERIFY2(sizeLine.match(size->text()).hasMatch(), qPrintable(size->text()));
        // A still states its size the same way as a sequence's frame.
        page->findChild<QListWidget *>(QStringLiteral("fileListWidget"))->setCurrentRow(0);
        const QString stillSize = arabic ? QString::fromUtf8("١٠١ × ٦١ ")
                                         : QStringLiteral("101 x 61 ");
        QTRY_VERIFY2_WITH_TIMEOUT(size->text().startsWith(stillSize), qPrintable(size->text()), 30000);
        QTest::qWait(100);
        QVERIFY2(size->text().startsWith(stillSize), qPrintable(size->text()));
        // The strip's tooltip writes the size as the label does.
        QListWidgetItem *still = page->findChild<QListWidget *>(QStringLiteral("fileListWidget"))->item(0);
        QTRY_COMPARE_WITH_TIMEOUT(still->toolTip(), QStringLiteral("still-101x61.heic\r\n") + stillSize.trimmed(),
                                  30000);
    }
};

LUMORA_TEST(RightToLeftTest)
#include "tst_righttoleft.moc"
