#include "support/testregistry.h"

#include "common/embeddedresources.h"

#include <QFile>
#include <QTranslator>

// The translation catalogues are compiled from the project's .ts files into the library.
class CataloguesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initEmbeddedResources(); }

    void englishCatalogueTranslatesKeys()
    {
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(":/qm/language_en")));
        QCOMPARE(translator.translate("QObject", "IDS_SELECT_FOLDER"),
                 QStringLiteral("Select Folder"));
        QCOMPARE(translator.translate("QObject", "IDS_SAVE_FILE"), QStringLiteral("Save File"));
    }

    // Texts a native speaker's review corrected, in the compiled catalogues.
    void reviewedTexts_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("context");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("text");
        // European Portuguese, as in the other files of the language.
        QTest::newRow("pr save") << "pr" << QByteArray("QObject") << QByteArray("IDS_SAVE_FILE")
                                 << QStringLiteral("Guardar ficheiro");
        QTest::newRow("pr open") << "pr" << QByteArray("QObject") << QByteArray("Open File")
                                 << QStringLiteral("Abrir ficheiro");
        // Frames are not photos ("bilder").
        QTest::newRow("no frames") << "no" << QByteArray("IQExportDialog")
                                   << QByteArray("IDS_EXPORT_ALL_FRAME")
                                   << QStringLiteral("Eksporter alle enkeltbilder");
        // A custom position, not "fit".
        QTest::newRow("gr custom") << "gr" << QByteArray("IQTextFrame") << QByteArray("IDS_CUSTOM")
                                   << QStringLiteral("\u03a0\u03c1\u03bf\u03c3\u03b1\u03c1\u03bc\u03bf"
                                                     "\u03c3\u03bc\u03ad\u03bd\u03b7");
        // The button takes photos off the list; it deletes no file.
        QTest::newRow("fr remove") << "fr" << QByteArray("IQImageBrowserFrame")
                                   << QByteArray("IDS_REMOVE_PHOTOS") << QStringLiteral("Retirer les photos");
    }

    void reviewedTexts()
    {
        QFETCH(QString, suffix);
        QFETCH(QByteArray, context);
        QFETCH(QByteArray, key);
        QFETCH(QString, text);
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(":/qm/language_") + suffix));
        QCOMPARE(translator.translate(context.constData(), key.constData()), text);
    }

    void noUnsuffixedCatalogue()
    {
        // QTranslator::load falls back from "language_xx" to "language": there must be none.
        QVERIFY(!QFile::exists(QStringLiteral(":/qm/language.qm")));
        QVERIFY(!QFile::exists(QStringLiteral(":/update/update.qm")));
    }
};

LUMORA_TEST(CataloguesTest)
#include "tst_catalogues.moc"
