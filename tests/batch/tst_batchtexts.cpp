/*
 * Checks that each compiled translation catalogue embedded as a resource holds every text of the
 * batch screen, its dialog and its option panel. A static table pairs each text's translation
 * context and key with its English wording. The data slot yields one row per language suffix, and
 * the test loads ":/qm/language_<suffix>" and looks up every table entry in it. initTestCase
 * registers the embedded resources before any row runs, so the resource paths resolve.
 */
#include "support/testregistry.h"

#include "common/embeddedresources.h"

#include <QTranslator>

namespace {

// One expected text: the context and source key passed to QTranslator::translate, and the wording
// the English catalogue must return for them.
struct Key
{
    const char *context;
    const char *key;
    const char *english;
};

// The same key may appear under two contexts (IDS_CONVERT does), and each pair is looked up on its
// own, because translate matches context and key together.
const Key keys[] = {
    {"IQImageBrowserFrame", "IDS_ADD_PHOTOS", "Add Photos"},
    {"IQImageBrowserFrame", "IDS_REMOVE_PHOTOS", "Remove Photos"},
    {"IQImageBrowserFrame", "IDS_START_CONVERT", "Start convert"},
    {"IQImageBrowserFrame", "IDS_CONVERT_SELECT", "Convert Selected Photos"},
    {"IQImageBrowserFrame", "IDS_CONVERT_ALL", "Convert All Photos"},
    {"IQImageBrowserFrame", "IDS_CONVERT", "Convert"},
    {"IQImageBrowserFrame", "IDS_CONVERT_FAILED", "These photos could not be converted:"},
    {"IQImageBrowserFrame", "IDS_CONVERT_FAILED_MORE", "and %Ln more"},
    {"IQImageBrowserFrame", "IDS_CONVERT_ONLY_COVER", "only the cover image could be converted"},
    {"IQImageBrowserFrame", "IDS_CONVERT_FRAME_UNREADABLE", "a frame could not be read"},
    {"IQBatchDialog", "IDS_BATCH", "Batch"},
    {"IQBatchDialog", "IDS_OUTPUT", "Output:"},
    {"IQBatchDialog", "IDS_SELECT", "Select"},
    {"IQBatchDialog", "IDS_FORMAT", "Format:"},
    {"IQBatchDialog", "IDS_QUALITY", "Quality:"},
    {"IQBatchDialog", "IDS_DURATION", "Duration:"},
    {"IQBatchDialog", "IDS_OVERWRITE", "Overwrite existing files"},
    {"IQBatchDialog", "IDS_CANCEL", "Cancel"},
    {"IQBatchDialog", "IDS_CONVERT", "Convert"},
    {"IQBatchDialog", "IDS_DIRECTORY_NOT_EXIST", "The selected folder does not exist."},
    {"IQBatchDialog", "IDS_DIRECTORY_NOT_WRITEABLE",
     "The folder you selected does not have write permissions."},
    {"IQBatchOptionFrame", "IDS_RESIZE", "Resize"},
    {"IQBatchOptionFrame", "IDS_RENAME", "Rename"},
    {"IQBatchOptionFrame", "IDS_ROTATE", "Rotate"},
    {"IQBatchOptionFrame", "IDS_BORDER", "Border"},
    {"IQBatchOptionFrame", "IDS_TEXT_STAMP", "Text Watermark"},
    {"IQBatchOptionFrame", "IDS_IMAGE_STAMP", "Image Watermark"},
};

} // namespace

// Every text of the batch screen, its dialog and its option panel is in every catalogue: the
// English one as written, the others translated.
class BatchTextsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initEmbeddedResources(); }

    void everyLanguageHasEveryText_data()
    {
        QTest::addColumn<QString>("suffix");
        // Each suffix is both the row name and the row's data. A language needs an entry here and
        // a matching catalogue resource, or its row fails at load.
        for (const char *suffix : {"en", "ae", "cn", "da", "du", "fr", "de", "gr", "it", "jp",
                                   "no", "pr", "ru", "sp", "sw", "tk"})
            QTest::newRow(suffix) << QString::fromLatin1(suffix);
    }

    void everyLanguageHasEveryText()
    {
        QFETCH(QString, suffix);
        QTranslator catalogue;
        // load returns false when no catalogue is found under that resource name, which fails the
        // whole row before any key is checked.
        QVERIFY(catalogue.load(QStringLiteral(":/qm/language_") + suffix));
        for (const Key &key : keys) {
            // translate returns an empty string when the catalogue has no entry for this context
            // and key, so the next check catches a missing text.
            const QString text = catalogue.translate(key.context, key.key);
            QVERIFY2(!text.isEmpty(), key.key);
            // The English catalogue must match the table exactly; every other catalogue must
            // differ from the English wording, so a text copied over untranslated fails.
            if (suffix == QLatin1String("en"))
                QCOMPARE(text, QString::fromUtf8(key.english));
            else
                QVERIFY2(text != QString::fromUtf8(key.english), key.key);
            // Only "%1" is checked, so an entry such as "and %Ln more", which holds no "%1", skips
            // this step.
            if (QByteArray(key.english).contains("%1"))
                QVERIFY2(text.contains(QLatin1String("%1")), key.key);
        }
    }
};

LUMORA_TEST(BatchTextsTest)
#include "tst_batchtexts.moc"
