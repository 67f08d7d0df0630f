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

    void noUnsuffixedCatalogue()
    {
        // QTranslator::load falls back from "language_xx" to "language": there must be none.
        QVERIFY(!QFile::exists(QStringLiteral(":/qm/language.qm")));
        QVERIFY(!QFile::exists(QStringLiteral(":/update/update.qm")));
    }
};

LUMORA_TEST(CataloguesTest)
#include "tst_catalogues.moc"
