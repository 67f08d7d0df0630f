/*
 * Checks the start page alone: its texts with and without the English catalogue, that the import
 * button emits select_file once per click, and that the button and drag label stay centred as the
 * page is resized.
 */
#include "support/testregistry.h"

#include "app/iqwizardframe.h"
#include "common/embeddedresources.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTranslator>

// The start page on its own.
class WizardFrameTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initEmbeddedResources(); }

    void textsWithEnglishCatalogue()
    {
        QTranslator english;
        QVERIFY(english.load(QStringLiteral(":/qm/language_en")));
        QCoreApplication::installTranslator(&english);
        // Built while the catalogue is installed; the texts are read after it is removed, so they
        // must have been set at construction.
        IQWizardFrame page;
        QCoreApplication::removeTranslator(&english);
        QCOMPARE(page.findChild<QPushButton *>(QStringLiteral("importButn"))->text(), QStringLiteral("Import"));
        QCOMPARE(page.findChild<QLabel *>(QStringLiteral("orLabel"))->text(), QStringLiteral("Or"));
        QCOMPARE(page.findChild<QLabel *>(QStringLiteral("dragLabel"))->text(),
                 QStringLiteral("Drag your photos here"));
    }

    void keysWithoutCatalogue()
    {
        IQWizardFrame page;
        // With no catalogue installed, the raw keys show as they stand.
        QCOMPARE(page.findChild<QPushButton *>(QStringLiteral("importButn"))->text(), QStringLiteral("IDS_IMPORT"));
        QCOMPARE(page.findChild<QLabel *>(QStringLiteral("orLabel"))->text(), QStringLiteral("IDS_OR"));
        QCOMPARE(page.findChild<QLabel *>(QStringLiteral("dragLabel"))->text(), QStringLiteral("IDS_DARGDROP"));
    }

    void importEmitsSelectFile()
    {
        IQWizardFrame page;
        page.show();
        QSignalSpy spy(&page, &IQWizardFrame::select_file);
        QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("importButn")), Qt::LeftButton);
        // One click must give exactly one signal.
        QCOMPARE(spy.count(), 1);
    }

    void staysCentredWhenResized_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("form size") << QSize(530, 331);
        QTest::newRow("tall") << QSize(530, 900);
        QTest::newRow("wide") << QSize(1400, 500);
    }

    void staysCentredWhenResized()
    {
        QFETCH(QSize, size);
        IQWizardFrame page;
        page.resize(size);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto *button = page.findChild<QPushButton *>(QStringLiteral("importButn"));
        auto *drag = page.findChild<QLabel *>(QStringLiteral("dragLabel"));
        // top is the gap above the button, and page height minus bottom is the gap below the drag
        // label. Example at 530×331: a button top of 100 needs the label's bottom between 229 and
        // 233.
        const int top = button->mapTo(&page, QPoint(0, 0)).y();
        const int bottom = drag->mapTo(&page, QPoint(0, drag->height())).y();
        QVERIFY(qAbs(top - (page.height() - bottom)) <= 2);
        // The button's horizontal centre must lie within 2 px of the page's middle, which is 265
        // at a width of 530.
        const int buttonCentre = button->mapTo(&page, QPoint(button->width() / 2, 0)).x();
        QVERIFY(qAbs(buttonCentre - page.width() / 2) <= 2);
    }
};

LUMORA_TEST(WizardFrameTest)
#include "tst_wizardframe.moc"
