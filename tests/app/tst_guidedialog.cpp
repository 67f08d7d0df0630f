/*
 * Tests IQGuideDialog: its object name, size, window flags and layout tree, its texts under the
 * English catalogue, and that fifteen other catalogues give each of its keys a text of their own.
 * The check box tests follow the showGuide setting both in the shared IQSettings instance and as a
 * second reader of the same file sees it. closeButtonEndsModalRun drives a modal exec() from a
 * zero-delay timer, with a 20-second reject timer so a dead Close button fails rather than hangs.
 */
#include "support/testregistry.h"

#include "app/iqguidedialog.h"
#include "common/embeddedresources.h"
#include "common/iqsettings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>

namespace {

// The value as a second reader of the file sees it: the dialog's write must be on disk.
int showGuideOnDisk()
{
    // A separate IQSettings opened on the shared instance's file, so a value held only in memory
    // by the instance does not pass.
    IQSettings reader(IQSettings::instance()->fileName());
    return reader.showGuide();
}

} // namespace

class GuideDialogTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once, before any of the slots below.
    void initTestCase() { initEmbeddedResources(); }
    void formLayout();
    void englishTexts();
    void catalogues_data();
    void catalogues();
    void checkBoxWritesSetting();
    void closeButtonEndsModalRun();
};

void GuideDialogTest::formLayout()
{
    IQGuideDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("IQGuideDialog"));
    QCOMPARE(dialog.size(), QSize(533, 399));
    QCOMPARE(dialog.parentWidget(), nullptr);
    const Qt::WindowFlags flags = dialog.windowFlags();
    // The frame keeps a title but offers no close button or system menu.
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowSystemMenuHint));

    auto *outer = qobject_cast<QVBoxLayout *>(dialog.layout());
    QVERIFY(outer);
    QCOMPARE(outer->objectName(), QStringLiteral("verticalLayout_2"));
    QCOMPARE(outer->count(), 2);
    auto *web = qobject_cast<QVBoxLayout *>(outer->itemAt(0)->layout());
    QVERIFY(web);
    QCOMPARE(web->objectName(), QStringLiteral("webLayout"));
    // The web layout is expected to start with no items at all.
    QCOMPARE(web->count(), 0);
    auto *row = qobject_cast<QHBoxLayout *>(outer->itemAt(1)->layout());
    QVERIFY(row);
    QCOMPARE(row->objectName(), QStringLiteral("horizontalLayout"));
    // Three items in order: check box, expanding spacer, Close button.
    QCOMPARE(row->count(), 3);

    auto *box = dialog.findChild<QCheckBox *>(QStringLiteral("showAgainChckButn"));
    auto *close = dialog.findChild<QPushButton *>(QStringLiteral("okButn"));
    QVERIFY(box);
    QVERIFY(close);
    QCOMPARE(row->itemAt(0)->widget(), box);
    QSpacerItem *spacer = row->itemAt(1)->spacerItem();
    QVERIFY(spacer);
    QCOMPARE(spacer->sizeHint(), QSize(40, 20));
    QCOMPARE(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(row->itemAt(2)->widget(), close);
    QVERIFY(!box->isChecked());
}

void GuideDialogTest::englishTexts()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/qm/language_en")));
    // Installed before the dialog is built so its constructor sees the catalogue; the inner block
    // destroys the dialog before the translator is removed.
    qApp->installTranslator(&translator);
    {
        IQGuideDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
        QCOMPARE(dialog.findChild<QCheckBox *>(QStringLiteral("showAgainChckButn"))->text(),
                 QStringLiteral("Don't show again"));
        QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("okButn"))->text(),
                 QStringLiteral("Close"));
    }
    qApp->removeTranslator(&translator);
}

void GuideDialogTest::catalogues_data()
{
    QTest::addColumn<QString>("suffix");
    // One data row per suffix, named by the suffix itself.
    for (const char *suffix : {"ae", "cn", "da", "du", "fr", "de", "gr", "it", "jp", "no", "pr",
                               "ru", "sp", "sw", "tk"})
        QTest::newRow(suffix) << QString::fromLatin1(suffix);
}

// Every language has its own text for each key of the dialog.
void GuideDialogTest::catalogues()
{
    QFETCH(QString, suffix);
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/qm/language_en")));
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/qm/language_") + suffix));
    // QTranslator::translate returns an empty string for a key it lacks, so an empty result means
    // the catalogue misses that key.
    for (const char *key : {"Dialog", "IDS_AC_DONTSHOWAGAIN", "IDS_AC_CLOSE"}) {
        const QString text = translator.translate("IQGuideDialog", key);
        QVERIFY2(!text.isEmpty(), key);
        QVERIFY2(text != english.translate("IQGuideDialog", key), key);
    }
}

void GuideDialogTest::checkBoxWritesSetting()
{
    // Starting from 1 makes the first tick's change to 2 visible; unticking then writes 0, not 1.
    IQSettings::instance()->setShowGuide(1);
    IQGuideDialog dialog;
    dialog.show();
    auto *box = dialog.findChild<QCheckBox *>(QStringLiteral("showAgainChckButn"));
    QVERIFY(box);

    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(box->isChecked());
    QCOMPARE(IQSettings::instance()->showGuide(), 2);
    QCOMPARE(showGuideOnDisk(), 2);
    // Ticking alone must not close the dialog.
    QVERIFY(dialog.isVisible());

    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(!box->isChecked());
    QCOMPARE(IQSettings::instance()->showGuide(), 0);
    QCOMPARE(showGuideOnDisk(), 0);
    QVERIFY(dialog.isVisible());
    // result() stays 0 because the dialog was neither accepted nor rejected.
    QCOMPARE(dialog.result(), 0);
}

void GuideDialogTest::closeButtonEndsModalRun()
{
    IQGuideDialog dialog;
    bool clicked = false;
    bool stillOpenAfterTick = false;
    // Drive the modal run: tick the box first (the dialog must stay), then press Close.
    QTimer::singleShot(0, &dialog, [&]() {
        auto *box = dialog.findChild<QCheckBox *>(QStringLiteral("showAgainChckButn"));
        QTest::mouseClick(box, Qt::LeftButton);
        // Visibility is read between the tick and the Close click.
        stillOpenAfterTick = dialog.isVisible();
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("okButn")), Qt::LeftButton);
        // Set only after the Close click returns, so a lambda that never ran fails at the check
        // below.
        clicked = true;
    });
    // A safety net so that a broken Close button fails instead of hanging.
    QTimer guard;
    guard.setSingleShot(true);
    // Reject makes exec() return Rejected, so a hang shows up as a failed comparison with
    // Accepted.
    connect(&guard, &QTimer::timeout, &dialog, &QDialog::reject);
    guard.start(20000);
    // exec() spins its own event loop, and the zero-delay timer fires inside it.
    const int result = dialog.exec();
    QVERIFY(clicked);
    QVERIFY(stillOpenAfterTick);
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    // Settings are not reset here, so this relies on the tick writing 2 whatever value came
    // before.
    QCOMPARE(showGuideOnDisk(), 2);
}

LUMORA_TEST(GuideDialogTest)
#include "tst_guidedialog.moc"
