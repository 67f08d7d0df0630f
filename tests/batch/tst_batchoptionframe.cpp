/*
 * Checks the batch option panel inside the image browser screen: six edit panels, a radio selector
 * for each, and only one panel not hidden at a time. Selectors are found by object name and panels
 * by their index in modules(), and the tests rely on both sharing one order. The global batch
 * options are saved once and written back after every test, since the panels write into them.
 */
#include "support/testregistry.h"

#include "batch/iqbatchmoduleframe.h"
#include "batch/iqbatchoptionframe.h"
#include "batch/iqimagebrowserframe.h"
#include "batch/iqrenameframe.h"
#include "batch/iqresizeframe.h"
#include "common/embeddedresources.h"
#include "convert/batchoptions.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTranslator>

namespace {

// Object names of the selectors, in the same order as the panels in modules(): index 0 is resize
// and 1 is rename, as the first test checks, so selectorNames[id] picks the selector of panel id.
const char *const selectorNames[] = {"resizeRadio", "renameRadio", "rotateRadio",
                                     "borderRadio", "textRadio",   "stampRadio"};

// Returns null when no child has that name; id must lie in 0 to 5, since nothing here checks the
// bounds.
QRadioButton *selector(QWidget &frame, int id)
{
    return frame.findChild<QRadioButton *>(QLatin1String(selectorNames[id]));
}

// Indices of the panels that are not hidden.
QList<int> shownPanels(const IQBatchOptionFrame &frame)
{
    // Uses isHidden, not isVisible, so the result is the same before the screen is shown; a
    // freshly built frame gives {0}.
    QList<int> shown;
    const QList<IQBatchModuleFrame *> panels = frame.modules();
    for (int i = 0; i < panels.size(); ++i) {
        if (!panels.at(i)->isHidden())
            shown << i;
    }
    return shown;
}

} // namespace

// The option panel: six edit panels, one shown at a time, four of them reachable.
class BatchOptionFrameTest : public QObject
{
    Q_OBJECT

private:
    BatchOptions saved;
    QTranslator english;

private slots:
    void initTestCase()
    {
        initEmbeddedResources();
        // A copy of the global options taken before any test changes them; cleanup writes it back.
        saved = *batchOptions();
        QVERIFY(english.load(QStringLiteral(":/qm/language_en")));
        // The expected tooltips are English, so the English translation must be installed before
        // any screen is built.
        qApp->installTranslator(&english);
    }

    void cleanupTestCase() { qApp->removeTranslator(&english); }

    // Runs after each test, so text typed into a panel, which goes straight into the global
    // options, does not reach the next test.
    void cleanup() { *batchOptions() = saved; }

    void opensOnTheResizePanel()
    {
        IQImageBrowserFrame screen;
        auto *frame = screen.findChild<IQBatchOptionFrame *>();
        QVERIFY(frame);
        QCOMPARE(frame->parentWidget(), static_cast<QWidget *>(&screen));
        QCOMPARE(frame->modules().size(), 6);
        QVERIFY(qobject_cast<IQResizeFrame *>(frame->modules().at(0)));
        QVERIFY(qobject_cast<IQRenameFrame *>(frame->modules().at(1)));
        // Before the screen is shown, only the resize panel is not hidden, and its selector starts
        // checked.
        QCOMPARE(shownPanels(*frame), QList<int>{0});
        QVERIFY(selector(*frame, 0)->isChecked());

        const QStringList tips = {"Resize", "Rename", "Rotate", "Border", "Text Watermark",
                                  "Image Watermark"};
        for (int id = 0; id < 6; ++id) {
            // The selectors show icons only: the label text is empty and the name sits in the
            // tooltip, one per index in the order of selectorNames.
            QVERIFY(selector(*frame, id)->text().isEmpty());
            QCOMPARE(selector(*frame, id)->toolTip(), tips.at(id));
        }
        // Each selector draws its icon through the indicator in its style sheet: a plain icon when
        // unchecked and a highlighted one when checked.
        QCOMPARE(selector(*frame, 0)->styleSheet(),
                 QStringLiteral("QRadioButton::indicator {width:24px;height:24px;border-radius:0px}"
                                "QRadioButton::indicator:checked {image: url(:/wc/icon/icon_resize_highlight.png);}"
                                "QRadioButton::indicator:unchecked {image: url(:/wc/icon/icon_resize.png);}"));
        QVERIFY(selector(*frame, 5)->styleSheet().contains(QLatin1String("icon_stamp_highlight.png")));

        // Border and image watermark stay out of reach; the other four stand from top to
        // bottom in the order resize, rename, rotate, text watermark.
        screen.resize(1000, 700);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // Visibility means something only once the window is exposed, hence the wait above.
        QVERIFY(!selector(*frame, 3)->isVisible());
        QVERIFY(!selector(*frame, 5)->isVisible());
        int lastY = -1;
        for (int id : {0, 1, 2, 4}) {
            QVERIFY(selector(*frame, id)->isVisible());
            // Positions are mapped into the frame so that selectors in different layouts compare
            // on one axis; each must lie strictly below the one before.
            const int y = selector(*frame, id)->mapTo(frame, QPoint(0, 0)).y();
            QVERIFY(y > lastY);
            lastY = y;
        }
    }

    void selectorsShowOnePanelAtATime()
    {
        IQImageBrowserFrame screen;
        auto *frame = screen.findChild<IQBatchOptionFrame *>();
        screen.resize(1000, 700);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));

        // Covers going back to an earlier panel (0 after 4) and choosing the same one twice (4);
        // each click must leave only that panel shown and make it current.
        for (int id : {2, 1, 4, 0, 4}) {
            QTest::mouseClick(selector(*frame, id), Qt::LeftButton);
            QCOMPARE(shownPanels(*frame), QList<int>{id});
            QCOMPARE(frame->currentModule(), id);
            QVERIFY(selector(*frame, id)->isChecked());
            QVERIFY(frame->modules().at(id)->isVisible());
        }
        // Clicking the selector that is checked changes nothing.
        QTest::mouseClick(selector(*frame, 4), Qt::LeftButton);
        QCOMPARE(shownPanels(*frame), QList<int>{4});
        QVERIFY(selector(*frame, 4)->isChecked());

        // Only a list index selects a panel.
        frame->setCurrentModule(6);
        // 6 is one past the last index, so the call is ignored and panel 4 stays; 3 is in range
        // and works even though its selector is not visible.
        QCOMPARE(shownPanels(*frame), QList<int>{4});
        frame->setCurrentModule(3);
        QCOMPARE(shownPanels(*frame), QList<int>{3});
    }

    void valuesSurviveSwitching()
    {
        IQImageBrowserFrame screen;
        auto *frame = screen.findChild<IQBatchOptionFrame *>();
        // click() works on a window that is not shown; this test needs only the panel switch, not
        // an exposed screen.
        selector(*frame, 1)->click();
        auto *prefix = frame->modules().at(1)->findChild<QLineEdit *>(QStringLiteral("prefixEdit"));
        QVERIFY(prefix);
        prefix->setText(QStringLiteral("trip-"));
        // The edit writes through to the global options at once, with no apply step.
        QCOMPARE(batchOptions()->prefix, QStringLiteral("trip-"));
        selector(*frame, 2)->click();
        selector(*frame, 1)->click();
        // Switching to rotate and back neither clears the edit nor resets the option.
        QCOMPARE(prefix->text(), QStringLiteral("trip-"));
        QCOMPARE(batchOptions()->prefix, QStringLiteral("trip-"));
    }

    // The panels fill the option panel's height, yet a window once enlarged can be made
    // smaller again.
    void windowShrinksAgainAfterGrowing()
    {
        IQImageBrowserFrame screen;
        auto *frame = screen.findChild<IQBatchOptionFrame *>();
        screen.resize(900, 600);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QTRY_COMPARE(screen.height(), 600);
        // Taken at the normal size, to compare against after the window has been enlarged and
        // shrunk back.
        const int minimumBefore = screen.minimumSizeHint().height();

        screen.resize(900, 1400);
        QTRY_COMPARE(screen.height(), 1400);
        // The first panel must stretch to within 30 pixels of the frame's height; QTRY_ waits for
        // the layout to settle after the resize.
        QTRY_VERIFY(frame->modules().at(0)->height() >= frame->height() - 30);

        screen.resize(900, 600);
        QTRY_COMPARE(screen.height(), 600);
        // An unchanged minimum size hint shows that the enlargement did not raise the minimum;
        // each panel's minimum height must also stay below the 600 the window returns to.
        QCOMPARE(screen.minimumSizeHint().height(), minimumBefore);
        QVERIFY(frame->height() <= 600);
        for (IQBatchModuleFrame *panel : frame->modules())
            QVERIFY(panel->minimumHeight() < 600);
        QTRY_VERIFY(frame->modules().at(0)->height() >= frame->height() - 30);
    }
};

LUMORA_TEST(BatchOptionFrameTest)
#include "tst_batchoptionframe.moc"
