/*
 * Runs one data-driven row per catalogue suffix. Each row loads the English catalogue and the
 * catalogue under test from embedded resources and looks up every key of two translation contexts.
 * It fails if a text is missing or is still a raw IDS_ id. It also counts the texts that equal
 * their English form: for "en" all of them must match, and for any other catalogue at most four
 * may.
 */
#include "support/testregistry.h"

#include "common/embeddedresources.h"

#include <QTranslator>

// Every language catalogue carries every text of the viewing page and the export dialog.
class TestEditingTexts : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every row, so the ":/qm/" resource paths below can be loaded.
    void initTestCase() { initEmbeddedResources(); }

    void catalogue_data()
    {
        QTest::addColumn<QString>("suffix");
        // Each suffix becomes a separate test row named after it, so a failure reports the
        // catalogue that caused it.
        for (const char *suffix : {"en", "ae", "cn", "da", "du", "fr", "de", "gr", "it", "jp", "no",
                                   "pr", "ru", "sp", "sw", "tk"})
            QTest::newRow(suffix) << QString::fromLatin1(suffix);
    }
    void catalogue()
    {
        QFETCH(QString, suffix);
        QTranslator english;
        QVERIFY(english.load(QStringLiteral(":/qm/language_en")));
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(":/qm/language_") + suffix));
        // The first item of each pair is the translation context passed to translate(). IDS_EXPORT
        // and IDS_APPLY_SETTINGS appear under both contexts, so each context must carry its own
        // copy; the count over all keys is 6 + 16 = 22.
        const QList<QPair<const char *, QStringList>> keys = {
            {"IQEditingFrame",
             {"IDS_APPLY_SETTINGS", "IDS_BACK", "IDS_EXPORT", "IDS_PIX", "Failed to export file.",
              "IDS_ONLY_COVER_SHOWN"}},
            {"IQExportDialog",
             {"IDS_EXPORT", "IDS_OUTPUT", "IDS_SELECT", "IDS_NAME", "IDS_OPTION",
              "IDS_EXPORT_CURRENT_FRAME", "IDS_EXPORT_ALL_FRAME", "IDS_EXPORT_AS_ANIMATION",
              "IDS_FORMAT", "IDS_QUALITY", "IDS_DURATION", "IDS_APPLY_SETTINGS", "IDS_CANCEL",
              "IDS_DIRECTORY_NOT_EXIST", "IDS_DIRECTORY_NOT_WRITEABLE",
              "IDS_EXPORT_REPLACES_SOURCE"}}};
        int sameAsEnglish = 0;
        int total = 0;
        for (const auto &context : keys) {
            for (const QString &key : context.second) {
                // translate() takes a C string, so the UTF-8 bytes are kept in a named array that
                // stays alive for both lookups.
                const QByteArray source = key.toUtf8();
                QString text = translator.translate(context.first, source.constData());
                // A text kept as its English source may be left out of the catalogue.
                if (text.isEmpty() && !key.startsWith(QLatin1String("IDS_")))
                    text = key;
                QVERIFY2(!text.isEmpty(), qPrintable(key));
                QVERIFY2(!text.startsWith(QLatin1String("IDS_")), qPrintable(key));
                const QString inEnglish = english.translate(context.first, source.constData());
                // If the English catalogue lacks a key, the key itself counts as the English text.
                // This matches the fallback above: "Failed to export file." missing from both
                // catalogues counts as the same as English.
                if (text == (inEnglish.isEmpty() ? key : inEnglish))
                    ++sameAsEnglish;
                ++total;
            }
        }
        // For "en" both translators load the same file, so all 22 texts match.
        if (suffix == QLatin1String("en"))
            QCOMPARE(sameAsEnglish, total);
        else
            // Words such as "Format:" or "Name:" are the same in some languages.
            QVERIFY2(sameAsEnglish <= 4, qPrintable(QString::number(sameAsEnglish)));
    }
};

LUMORA_TEST(TestEditingTexts)
#include "tst_editingtexts.moc"
