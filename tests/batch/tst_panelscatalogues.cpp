/*
 * Checks the panels' and updater's Qt Linguist catalogues. Each language's source file is read and
 * compared with the English one, and the compiled catalogue, loaded from embedded resources, must
 * translate every entry. The data rows pair each of two catalogue kinds with each of sixteen
 * language suffixes, and two tests share those rows. readTs blanks the translation of any entry
 * that has a type, so such entries count as untranslated in every check. Embedded resources are
 * initialised once before any test, because the compiled catalogues are loaded by resource path.
 */
#include "support/linguistsource.h"
#include "support/testregistry.h"

#include "common/embeddedresources.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTranslator>

namespace {

// The suffix order is the row order; "en" names the reference files that every other language is
// compared against.
const QStringList Suffixes{"en", "ae", "cn", "da", "du", "fr", "de", "gr",
                           "it", "jp", "no", "pr", "ru", "sp", "sw", "tk"};

using Message = LinguistSource::Message;

QString translationsRoot()
{
    // Resolved from the test data directory, two levels up, into resources/translations.
    return QDir(QStringLiteral(LUMORA_TEST_DATA "/../../resources/translations")).absolutePath();
}

// Reads the messages of a Qt Linguist source file; `language` receives the TS element's. An
// unfinished or obsolete entry reads as untranslated.
QList<Message> readTs(const QString &path, QString *language = nullptr)
{
    LinguistSource ts = LinguistSource::read(path);
    if (language)
        *language = ts.language;
    // A file that fails to parse yields an empty list, which each test rejects; the language is
    // still passed back first.
    if (!ts.error.isEmpty())
        return {};
    for (Message &m : ts.messages) {
        if (!m.type.isEmpty())
            m.translation.clear();
    }
    return ts.messages;
}

QSet<QString> keysOf(const QList<Message> &messages)
{
    QSet<QString> keys;
    // The key joins context and source with a slash, and duplicate keys collapse in the set, which
    // is why the test also compares list sizes.
    for (const Message &m : messages)
        keys.insert(m.context + QLatin1Char('/') + m.source);
    return keys;
}

QStringList placeholders(const QString &text)
{
    QStringList found;
    // The pattern takes a percent sign and one digit, so "%10" yields "%1". Sorting makes order
    // irrelevant: "%2 of %1" and "%1 of %2" both give "%1","%2".
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("%\\d")).globalMatch(text);
    while (it.hasNext())
        found << it.next().captured();
    found.sort();
    return found;
}

} // namespace

// The panels' and the updater's catalogues in all sixteen languages.
class PanelCataloguesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initEmbeddedResources(); }

    void sameKeysInEveryLanguage_data();
    void sameKeysInEveryLanguage();
    void compiledCatalogueTranslatesEveryKey_data() { sameKeysInEveryLanguage_data(); }
    void compiledCatalogueTranslatesEveryKey();
    void englishUpdaterCatalogueKeepsSourceTexts();
};

void PanelCataloguesTest::sameKeysInEveryLanguage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("suffix");
    // Two kinds times sixteen suffixes give thirty-two rows, named like "update/update_de".
    for (const char *kind : {"language/panels", "update/update"}) {
        for (const QString &suffix : Suffixes)
            QTest::addRow("%s_%s", kind, qPrintable(suffix)) << QString::fromLatin1(kind) << suffix;
    }
}

void PanelCataloguesTest::sameKeysInEveryLanguage()
{
    QFETCH(QString, kind);
    QFETCH(QString, suffix);
    const QString root = translationsRoot();
    const QList<Message> english = readTs(root + QStringLiteral("/%1_en.ts").arg(kind));
    QVERIFY(!english.isEmpty());
    QString language;
    const QList<Message> messages =
        readTs(root + QStringLiteral("/%1_%2.ts").arg(kind, suffix), &language);
    QVERIFY(!messages.isEmpty());
    QCOMPARE(keysOf(messages), keysOf(english));
    QCOMPARE(messages.size(), english.size());
    // QLocale maps an unrecognised language name to C, so the TS element must name a known
    // language.
    QVERIFY2(QLocale(language).language() != QLocale::C, qPrintable(language));

    int differing = 0;
    for (const Message &m : messages) {
        QVERIFY2(!m.translation.isEmpty(), qPrintable(m.context + QLatin1Char('/') + m.source));
        // Only updater entries have their placeholders checked; panels entries get an empty source
        // and skip the comparison.
        const QString source = kind.startsWith(QLatin1String("update")) ? m.source : QString();
        if (!source.isEmpty())
            QCOMPARE(placeholders(m.translation), placeholders(source));
        // Counts the entries whose text differs from the English entry with the same key.
        for (const Message &e : english) {
            if (e.context == m.context && e.source == m.source && e.translation != m.translation)
                ++differing;
        }
    }
    // A non-English catalogue must differ from English in more than three quarters of its entries:
    // with 40 entries, 40*3/4 is 30, so at least 31 must differ.
    if (suffix != QLatin1String("en"))
        QVERIFY2(differing > messages.size() * 3 / 4, qPrintable(QString::number(differing)));
}

void PanelCataloguesTest::compiledCatalogueTranslatesEveryKey()
{
    QFETCH(QString, kind);
    QFETCH(QString, suffix);
    const bool update = kind.startsWith(QLatin1String("update"));
    const QList<Message> messages =
        readTs(translationsRoot() + QStringLiteral("/%1_%2.ts").arg(kind, suffix));
    QVERIFY(!messages.isEmpty());

    QTranslator translator;
    // Updater and panels catalogues sit under different resource prefixes and base names.
    const QString catalogue = update ? QStringLiteral(":/update/update_%1").arg(suffix)
                                     : QStringLiteral(":/qm/language_%1").arg(suffix);
    QVERIFY2(translator.load(catalogue), qPrintable(catalogue));
    for (const Message &m : messages) {
        if (!m.forms.isEmpty()) {
            // An entry with a count gets one of its plural forms for any count.
            for (int n : {0, 1, 2, 5, 11, 21, 100})
                QVERIFY2(m.forms.contains(translator.translate(qPrintable(m.context),
                                                               qPrintable(m.source), nullptr, n)),
                         qPrintable(m.source));
            continue;
        }
        const QString shown = translator.translate(qPrintable(m.context), qPrintable(m.source));
        // A translation equal to its key is left out of the compiled catalogue, and tr() then
        // shows the key, which is the same text.
        const QString expected = m.translation == m.source ? QString() : m.translation;
        QCOMPARE(shown, expected);
    }
}

void PanelCataloguesTest::englishUpdaterCatalogueKeepsSourceTexts()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/update/update_en")));
    // The English entry is expected to be absent from the compiled catalogue, so translate returns
    // empty and the source text is shown.
    QVERIFY(translator.translate("Updater", "Would you like to download the update now?").isEmpty());
    QTranslator german;
    QVERIFY(german.load(QStringLiteral(":/update/update_de")));
    // Spot checks on the German catalogue, one of them keeping both placeholders in place.
    QCOMPARE(german.translate("Downloader", "Stop"), QStringLiteral("Stopp"));
    QCOMPARE(german.translate("Updater", "Version %1 of %2 has been released!"),
             QStringLiteral("Version %1 von %2 ist erschienen!"));
}

LUMORA_TEST(PanelCataloguesTest)
#include "tst_panelscatalogues.moc"
