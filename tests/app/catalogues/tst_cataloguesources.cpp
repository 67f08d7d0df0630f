/*
 * Checks the translation sources under the source tree's resources/translations folders and the
 * compiled catalogues embedded in the program. groups() scans the language and update folders into
 * group → suffix → path, and readTs() reads each .ts file through LinguistSource into a TsFile
 * keyed by context and source text. The data functions turn those groups into one row per group,
 * file, suffix or kind, and each test rereads the files it needs from disk. The last test runs
 * lupdate over the program's sources and compares the keys it finds with the English catalogues.
 */
#include "support/linguistsource.h"
#include "support/testregistry.h"

#include "common/embeddedresources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTranslator>

namespace {

// The two-letter suffixes that end each catalogue file's name, which are not always the language's
// own code. Every group must have exactly these 16, in any order, since
// everyGroupHasSixteenLanguages sorts both lists before comparing.
const QStringList allSuffixes = {"en", "ae", "cn", "da", "du", "fr", "de", "gr",
                                 "it", "jp", "no", "pr", "ru", "sp", "sw", "tk"};

// The language attribute a source of each suffix may carry (its first letters).
const QMap<QString, QStringList> languageOfSuffix = {
    {"en", {"en"}}, {"ae", {"ar"}}, {"cn", {"zh"}}, {"da", {"da"}},
    {"du", {"nl"}}, {"fr", {"fr"}}, {"de", {"de"}}, {"gr", {"el"}},
    {"it", {"it"}}, {"jp", {"ja"}}, {"no", {"nb", "no"}}, {"pr", {"pt"}},
    {"ru", {"ru"}}, {"sp", {"es"}}, {"sw", {"sv"}}, {"tk", {"tr"}},
};

// Contexts whose texts are shown in English in every language.
const QStringList untranslatedContexts = {"QtColorPicker", "QColorWidget"};

using Key = QPair<QString, QString>; // context, source

// One message of a catalogue as the tests see it. A default Entry, with every field empty, is what
// QMap::value returns for a key a catalogue lacks, so a lookup in another language's file never
// fails but yields empty texts.
struct Entry
{
    QString translation; // a plural entry's forms run together
    QStringList forms;   // the plural forms of an entry with a count, in the catalogue's order
    QString type; // "unfinished", "vanished", "obsolete" or empty
};

// The plural forms each language has in Qt's rules (lupdate and lrelease take them from the
// catalogue's language attribute).
const QMap<QString, int> pluralFormsOfSuffix = {
    {"en", 2}, {"ae", 6}, {"cn", 1}, {"da", 2}, {"du", 2}, {"fr", 2}, {"de", 2}, {"gr", 2},
    {"it", 2}, {"jp", 1}, {"no", 2}, {"pr", 2}, {"ru", 3}, {"sp", 2}, {"sw", 2}, {"tk", 1},
};

// A parsed catalogue. Most tests fail on a non-empty problems list before comparing anything,
// because a file with duplicates or a parse error cannot be compared reliably.
struct TsFile
{
    QString path;
    // The language attribute as written in the file; tests compare only its prefix, or its
    // equality with the other files of the same suffix.
    QString language;
    // Keyed by (context, source); QMap keeps the keys sorted, so iteration and failure messages
    // keep the same order between runs.
    QMap<Key, Entry> entries;
    QStringList problems; // duplicates, parse errors
};

// Reads a .ts file through LinguistSource and indexes its messages. A repeated context and source
// is recorded as a problem, and the later message replaces the earlier one in entries, so the map
// never holds two values for one key.
TsFile readTs(const QString &path)
{
    TsFile ts;
    ts.path = path;
    const LinguistSource source = LinguistSource::read(path);
    ts.language = source.language;
    for (const LinguistSource::Message &m : source.messages) {
        const Key key(m.context, m.source);
        if (ts.entries.contains(key))
            ts.problems << QStringLiteral("duplicate %1 / %2").arg(m.context, m.source);
        ts.entries.insert(key, Entry{m.translation, m.forms, m.type});
    }
    // The reader's error text is kept alongside any duplicates that were found.
    if (!source.error.isEmpty())
        ts.problems << source.error;
    return ts;
}

QString sourcesRoot()
{
    // Root of the source tree, fixed at build time by a compile definition; both the catalogue
    // folders and the folders lupdate scans are found under it.
    return QStringLiteral(LUMORA_SOURCE_DIR);
}

// group ("language/app", "update/update") -> suffix -> file
QMap<QString, QMap<QString, QString>> groups()
{
    QMap<QString, QMap<QString, QString>> found;
    // Splits a name at the underscore before two lowercase letters. "app_fr.ts" gives group "app"
    // and suffix "fr"; the greedy first group makes "main_window_de.ts" give "main_window" and
    // "de".
    const QRegularExpression pattern(QStringLiteral("^(.+)_([a-z]{2})\\.ts$"));
    // Only these two folders are scanned, and the folder name becomes the first half of the group
    // name: update_sw.ts in the update folder lands in "update/update".
    for (const QString &kind : {QStringLiteral("language"), QStringLiteral("update")}) {
        const QDir dir(sourcesRoot() + QStringLiteral("/resources/translations/") + kind);
        for (const QString &name : dir.entryList({QStringLiteral("*.ts")}, QDir::Files)) {
            const auto match = pattern.match(name);
            const QString group = kind + QLatin1Char('/')
                                  + (match.hasMatch() ? match.captured(1) : name);
            // A name without a two-letter suffix is kept under an empty suffix, in a group named
            // after the whole file, so everyGroupHasSixteenLanguages reports it instead of it
            // vanishing.
            found[group][match.hasMatch() ? match.captured(2) : QString()] = dir.filePath(name);
        }
    }
    return found;
}

QSet<QString> placeholders(const QString &text)
{
    QSet<QString> found;
    // Only numbered markers count: %n and %L1 do not match, because the pattern needs a digit
    // right after the percent sign. The result is a set, so "%1 of %1" and "%1" compare equal, and
    // order is ignored.
    static const QRegularExpression pattern(QStringLiteral("%(\\d+)"));
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured(0));
    return found;
}

// Renders keys as "context / source" joined by semicolons for failure messages; an empty set gives
// an empty string.
QString describe(const QSet<Key> &keys)
{
    QStringList lines;
    for (const Key &key : keys)
        lines << key.first + QStringLiteral(" / ") + key.second;
    // QSet iteration order is unspecified, so the lines are sorted to keep failure messages the
    // same from run to run.
    lines.sort();
    return lines.join(QStringLiteral("; "));
}

// Collects the (context, source) keys of a catalogue so that two files can be compared with set
// difference.
QSet<Key> keysOf(const TsFile &ts)
{
    QSet<Key> keys;
    for (auto it = ts.entries.cbegin(); it != ts.entries.cend(); ++it)
        keys.insert(it.key());
    return keys;
}

// Where a language's catalogues may leave the script of the language: shortcut key names, the
// layout direction, units and format names that are written in Latin letters in every language.
const QStringList latinWordsEverywhere = {"Ctrl", "Shift", "Alt", "LTR", "RTL", "OK",
                                          "JPEG", "JPG", "PNG", "BMP", "GIF", "HEIC", "HEIF",
                                          "DPI", "px", "ms", "KB", "MB", "GB", "byte", "bytes",
                                          "X", "Y", "Q", "H", "O"};

// The scripts each language is written in; Common and Inherited (digits, punctuation, marks)
// belong to every language.
QList<QChar::Script> scriptsOf(const QString &suffix)
{
    // Suffixes not listed here, "tk", "no" and the other Latin-script languages among them, fall
    // through to Latin. Japanese accepts three scripts because kanji and both kana appear in one
    // sentence.
    if (suffix == QLatin1String("ae"))
        return {QChar::Script_Arabic};
    if (suffix == QLatin1String("cn"))
        return {QChar::Script_Han};
    if (suffix == QLatin1String("jp"))
        return {QChar::Script_Han, QChar::Script_Hiragana, QChar::Script_Katakana};
    if (suffix == QLatin1String("gr"))
        return {QChar::Script_Greek};
    if (suffix == QLatin1String("ru"))
        return {QChar::Script_Cyrillic};
    return {QChar::Script_Latin};
}

// The words of a text that mix in a script foreign to the language: a Cyrillic letter in a
// Greek word, or a Latin word in a Japanese sentence other than the few written so everywhere.
QStringList foreignWords(const QString &text, const QString &suffix)
{
    const QList<QChar::Script> own = scriptsOf(suffix);
    QStringList found;
    static const QRegularExpression word(QStringLiteral("\\w+"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    // Placeholders (%1, %L1, %n, %Ln) are no words of any language.
    static const QRegularExpression placeholder(QStringLiteral("%L?(n|\\d+)"));
    // Placeholders are blanked out first so the letters in them are not read as a word. In a
    // Russian text, "%Ln" would otherwise yield "Ln", which is Latin, not in latinWordsEverywhere,
    // and so foreign.
    const QString words = QString(text).replace(placeholder, QStringLiteral(" "));
    for (auto it = word.globalMatch(words); it.hasNext();) {
        const QString w = it.next().captured();
        bool foreign = false;
        bool latinOnly = true;
        // Digits, punctuation and combining marks are Common or Inherited and are skipped, so a
        // word of only digits is never foreign. latinOnly stays true only if every remaining
        // letter is Latin.
        for (const QChar c : w) {
            const QChar::Script script = c.script();
            if (script == QChar::Script_Common || script == QChar::Script_Inherited)
                continue;
            if (script != QChar::Script_Latin)
                latinOnly = false;
            if (!own.contains(script))
                foreign = true;
        }
        // A word counts when any letter lies outside the language's scripts, unless the whole word
        // is Latin and in the shared list. In Russian "ms" passes, but a Latin run joined to kana
        // without a space is one \w+ word, is not Latin only, and is reported whole.
        if (foreign && !(latinOnly && latinWordsEverywhere.contains(w)))
            found << w;
    }
    return found;
}

// The colon that ends a label: "Name:" or, in French, "Nom :" or, in Chinese, "名称：".
QString labelColon(const QString &text)
{
    // Full-width is tested first, and spaced before plain because " :" also ends with ':'. A
    // no-break space before the colon counts as spaced. "Name:" gives "plain", and a text without
    // a final colon gives an empty string, which callers treat as no label.
    if (text.endsWith(QChar(0xff1a)))
        return QStringLiteral("full-width");
    if (text.endsWith(QLatin1String(" :")) || text.endsWith(QStringLiteral("\u00a0:")))
        return QStringLiteral("spaced");
    if (text.endsWith(QLatin1Char(':')))
        return QStringLiteral("plain");
    return QString();
}

// The words of the register a language's catalogues do not use: the interface addresses the
// user formally in these languages (Italian informally), so a "je" among "u" reads wrong.
const QMap<QString, QString> otherRegister = {
    {"du", "\\b(je|jij|jouw|jullie)\\b"},
    {"de", "\\b(du|dein|deine|deinen|deiner|dich|dir)\\b"},
    {"fr", "\\b(tu|ton|ta|tes|toi)\\b"},
    {"sp", "\\b(tu|tus|t\u00fa|contigo)\\b"},
    {"pr", "\\b(tu|teu|tua|teus|tuas|contigo)\\b"},
    {"ru", "\\b(\u0442\u044b|\u0442\u0435\u0431\u044f|\u0442\u0435\u0431\u0435|\u0442\u0432\u043e\u0439|\u0442\u0432\u043e\u0438|\u0442\u0432\u043e\u044f)\\b"},
    {"gr", "\\b(\u03c3\u03bf\u03c5|\u03b5\u03c3\u03cd)\\b"},
    {"it", "(?-i)\\b(Lei|Suo|Sua|Suoi|Sue)\\b"},
};

// Keys that name one thing under two names: the batch screen's selector and the panel's title.
const QList<QPair<QString, QString>> sameConcept = {
    {"IDS_RESIZE", "IDS_RESIZE_UPPER"},
    {"IDS_RENAME", "IDS_BASIC_RENAME"},
    {"IDS_ROTATE", "IDS_ROTATE_UPPER"},
    {"IDS_BORDER", "IDS_BASIC_BORDER"},
};

// Texts that a language writes exactly as English does. Any other entry left as its English
// text is one that nobody translated, whatever its script.
const QMap<QString, QStringList> spelledAsInEnglish = {
    {"da", {"Pixels", "Normal", "Stop"}},
    {"du", {"Help", "Pixels", "Prefix:", "Suffix:", "Percentage", "Percentage:"}},
    {"fr", {"Pixels", "Normal", "%Ln minute", "%Ln minutes"}},
    {"de", {"Name:", "Option:", "Position:", "Suffix:", "Text:", "Normal"}},
    {"it", {"File"}},
    {"no", {"Normal"}},
    {"pr", {"Normal"}},
    {"sp", {"Color:", "Normal", "Error"}},
    {"sw", {"Position:", "Prefix:", "Suffix:", "Text:", "Normal"}},
    {"tk", {"Normal"}},
};

// Whether a text is made only of what every language writes the same way: digits,
// punctuation, placeholders, shortcut keys, format names and units.
bool sameInEveryLanguage(const QString &text)
{
    // The same placeholder pattern as in foreignWords, so %Ln and %L1 are removed whole and leave
    // no letters behind.
    static const QRegularExpression placeholder(QStringLiteral("%L?(n|\\d+)"));
    // Letters only: \w without digits and underscore. Every run of letters must be in
    // latinWordsEverywhere, so "%1 px" and "100 %" pass while "Save %1" does not; an empty text
    // has no words and passes.
    static const QRegularExpression word(QStringLiteral("[^\\W\\d_]+"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    const QString rest = QString(text).replace(placeholder, QStringLiteral(" "));
    for (auto it = word.globalMatch(rest); it.hasNext();) {
        if (!latinWordsEverywhere.contains(it.next().captured()))
            return false;
    }
    return true;
}

// Every language file of a suffix, language and updater catalogues alike.
QStringList filesOfSuffix(const QString &suffix)
{
    // groups() rescans both folders on each call; the result holds at most one file per group, in
    // group-name order.
    QStringList files;
    const auto all = groups();
    for (auto group = all.cbegin(); group != all.cend(); ++group) {
        if (group.value().contains(suffix))
            files << group.value().value(suffix);
    }
    return files;
}

} // namespace

// The translation sources of every area: the same keys in all 16 languages, every entry
// translated, and the compiled catalogues in the program's resources carrying them.
class CatalogueSourcesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Called before any test loads compiled catalogues from the :/qm and :/update resource
        // paths.
        initEmbeddedResources();
        // Guards against a wrong source root, so that the data-driven tests below have rows to
        // run.
        QVERIFY(!groups().isEmpty());
        QVERIFY(groups().contains(QStringLiteral("language/app")));
    }

    void everyGroupHasSixteenLanguages_data()
    {
        QTest::addColumn<QString>("group");
        // One row per group name, such as "language/app".
        for (const QString &group : groups().keys())
            QTest::newRow(qPrintable(group)) << group;
    }

    void everyGroupHasSixteenLanguages()
    {
        QFETCH(QString, group);
        // The keys are the suffixes found for the group; a file name without a two-letter suffix
        // shows up here as an empty string and fails the comparison.
        QStringList suffixes = groups().value(group).keys();
        suffixes.sort();
        QStringList expected = allSuffixes;
        expected.sort();
        QCOMPARE(suffixes, expected);
    }

    void sameKeysInEveryLanguage_data()
    {
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("other");
        const auto all = groups();
        for (auto group = all.cbegin(); group != all.cend(); ++group) {
            for (auto file = group.value().cbegin(); file != group.value().cend(); ++file) {
                // English is the reference, so it gets no row of its own. Each other file is
                // paired with its group's English path, which is empty when the group has none.
                if (file.key() != QLatin1String("en")) {
                    QTest::newRow(qPrintable(QFileInfo(file.value()).fileName()))
                        << group.value().value(QStringLiteral("en")) << file.value();
                }
            }
        }
    }

    void sameKeysInEveryLanguage()
    {
        QFETCH(QString, english);
        QFETCH(QString, other);
        QVERIFY2(!english.isEmpty(), "the group has no English source");
        const TsFile en = readTs(english);
        const TsFile ts = readTs(other);
        QVERIFY2(en.problems.isEmpty(), qPrintable(en.problems.join(QLatin1Char('\n'))));
        QVERIFY2(ts.problems.isEmpty(), qPrintable(ts.problems.join(QLatin1Char('\n'))));
        // Set differences both ways: keys English has that the translation lacks, and keys only
        // the translation has.
        const QSet<Key> missing = keysOf(en) - keysOf(ts);
        const QSet<Key> extra = keysOf(ts) - keysOf(en);
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("missing: ") + describe(missing)));
        QVERIFY2(extra.isEmpty(), qPrintable(QStringLiteral("not in English: ") + describe(extra)));

        // Real translations, not a copy of the English texts: shortcuts, format names and units
        // may stay as they are, but most entries change.
        int identical = 0;
        for (auto it = ts.entries.cbegin(); it != ts.entries.cend(); ++it) {
            if (it.value().translation == en.entries.value(it.key()).translation)
                ++identical;
        }
        // Strictly fewer than half of the entries may equal English: with 40 entries, 19 identical
        // ones pass and 20 fail. Plural entries compare their forms run together.
        QVERIFY2(identical * 2 < ts.entries.size(),
                 qPrintable(QStringLiteral("%1 of %2 entries equal the English text")
                                .arg(identical).arg(ts.entries.size())));
    }

    void everyEntryTranslated_data()
    {
        QTest::addColumn<QString>("path");
        // Unlike sameKeysInEveryLanguage_data, the English files get rows too, so their own
        // language attribute and plural forms are checked as well.
        QTest::addColumn<QString>("suffix");
        const auto all = groups();
        for (auto group = all.cbegin(); group != all.cend(); ++group) {
            for (auto file = group.value().cbegin(); file != group.value().cend(); ++file)
                QTest::newRow(qPrintable(QFileInfo(file.value()).fileName())) << file.value() << file.key();
        }
    }

    void everyEntryTranslated()
    {
        QFETCH(QString, path);
        QFETCH(QString, suffix);
        const TsFile ts = readTs(path);
        QVERIFY2(ts.problems.isEmpty(), qPrintable(ts.problems.join(QLatin1Char('\n'))));
        QVERIFY(!ts.entries.isEmpty());

        bool languageMatches = false;
        // The attribute only has to start with one accepted prefix, so "pt_BR" passes for "pt". A
        // suffix absent from languageOfSuffix yields no prefixes and fails.
        for (const QString &prefix : languageOfSuffix.value(suffix))
            languageMatches = languageMatches || ts.language.startsWith(prefix);
        QVERIFY2(languageMatches, qPrintable(QStringLiteral("language=\"%1\"").arg(ts.language)));

        for (auto it = ts.entries.cbegin(); it != ts.entries.cend(); ++it) {
            const QString where = it.key().first + QStringLiteral(" / ") + it.key().second;
            // Any type marker (unfinished, vanished or obsolete) fails the entry; only plain
            // finished messages pass.
            QVERIFY2(it.value().type.isEmpty(),
                     qPrintable(where + QStringLiteral(" is marked ") + it.value().type));
            QVERIFY2(!it.value().translation.trimmed().isEmpty(),
                     qPrintable(where + QStringLiteral(" has no translation")));
            if (!it.value().forms.isEmpty()) {
                // The number of forms must equal the language's rule count: 3 for "ru" and 1 for
                // "jp". A suffix missing from pluralFormsOfSuffix yields 0 and fails any plural
                // entry.
                QVERIFY2(it.value().forms.size() == pluralFormsOfSuffix.value(suffix),
                         qPrintable(where + QStringLiteral(" has %1 plural forms")
                                                .arg(it.value().forms.size())));
                for (const QString &form : it.value().forms)
                    QVERIFY2(!form.trimmed().isEmpty(),
                             qPrintable(where + QStringLiteral(" has an empty plural form")));
            }
            // The translation must keep exactly the source's set of numbered placeholders. Keys
            // starting with IDS_ are symbolic and carry none, so they are left to
            // placeholdersKeptAcrossLanguages, which compares against English.
            QVERIFY2(placeholders(it.value().translation) == placeholders(it.key().second)
                         || it.key().second.startsWith(QLatin1String("IDS_")),
                     qPrintable(where + QStringLiteral(" changes its placeholders")));
        }
    }

    void placeholdersKeptAcrossLanguages()
    {
        // Keys named IDS_... carry no placeholders themselves: compare with English.
        const auto all = groups();
        // Every file, English included, is compared with its group's English translation rather
        // than with the key, so IDS_ keys are covered here. Keys absent from English are skipped,
        // since sameKeysInEveryLanguage reports them.
        for (auto group = all.cbegin(); group != all.cend(); ++group) {
            const TsFile en = readTs(group.value().value(QStringLiteral("en")));
            for (auto file = group.value().cbegin(); file != group.value().cend(); ++file) {
                const TsFile ts = readTs(file.value());
                for (auto it = ts.entries.cbegin(); it != ts.entries.cend(); ++it) {
                    if (!en.entries.contains(it.key()))
                        continue;
                    QVERIFY2(placeholders(it.value().translation)
                                 == placeholders(en.entries.value(it.key()).translation),
                             qPrintable(QFileInfo(file.value()).fileName() + QStringLiteral(": ")
                                        + it.key().first + QStringLiteral(" / ") + it.key().second));
                }
            }
        }
    }

    void compiledCataloguesCarryTheSources_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("suffix");
        // The kinds are the group prefixes before the slash, "language" and "update" given the two
        // folders groups() scans. Each kind gets one row per suffix in allSuffixes, named such as
        // "update_fr".
        QSet<QString> kinds;
        for (const QString &group : groups().keys())
            kinds.insert(group.section(QLatin1Char('/'), 0, 0));
        for (const QString &kind : kinds) {
            for (const QString &suffix : allSuffixes)
                QTest::newRow(qPrintable(kind + QLatin1Char('_') + suffix)) << kind << suffix;
        }
    }

    void compiledCataloguesCarryTheSources()
    {
        QFETCH(QString, kind);
        QFETCH(QString, suffix);
        // Language catalogues live under :/qm and updater ones under :/update. The path carries no
        // extension, and QTranslator::load also tries the name with .qm appended.
        const QString catalogue = kind == QLatin1String("language")
                                      ? QStringLiteral(":/qm/language_") + suffix
                                      : QStringLiteral(":/update/update_") + suffix;
        QTranslator translator;
        QVERIFY2(translator.load(catalogue), qPrintable(catalogue));

        const auto all = groups();
        int checked = 0;
        for (auto group = all.cbegin(); group != all.cend(); ++group) {
            // Only groups of this kind that have a file for this suffix are checked, and all of
            // them are held against the same compiled catalogue.
            if (!group.key().startsWith(kind + QLatin1Char('/')) || !group.value().contains(suffix))
                continue;
            const TsFile ts = readTs(group.value().value(suffix));
            for (auto it = ts.entries.cbegin(); it != ts.entries.cend(); ++it) {
                const QStringList &forms = it.value().forms;
                if (!forms.isEmpty()) {
                    // Every count gets one of the forms, and every form is some count's: the
                    // catalogue was compiled with its language's plural rules.
                    QSet<QString> reached;
                    // Counts from 0 to 1000 go through the catalogue's plural rules. In English, n
                    // == 1 picks one form and every other count picks the other, so both are
                    // reached. A result outside the source's forms, or a form no count reaches,
                    // means the .qm file was not built with the source's plural rules.
                    for (int n = 0; n <= 1000; ++n) {
                        const QString form = translator.translate(
                            it.key().first.toUtf8().constData(),
                            it.key().second.toUtf8().constData(), nullptr, n);
                        QVERIFY2(forms.contains(form),
                                 qPrintable(it.key().second + QStringLiteral(" for %1").arg(n)));
                        reached.insert(form);
                    }
                    // Set comparison ignores order and repeats: it only asks that each source form
                    // is produced for some count.
                    QCOMPARE(reached, QSet<QString>(forms.cbegin(), forms.cend()));
                    ++checked;
                    continue;
                }
                const QString shown = translator.translate(it.key().first.toUtf8().constData(),
                                                           it.key().second.toUtf8().constData());
                // Entries equal to their key are left out of the compiled file; the key shows.
                const QString expected = it.value().translation == it.key().second
                                             ? QString()
                                             : it.value().translation;
                QCOMPARE(shown, expected);
                ++checked;
            }
        }
        // At least one entry must have been compared, so a row cannot pass when no group of this
        // kind has a file for the suffix.
        QVERIFY(checked > 0);
    }

    void oneLanguagePerSuffix_data()
    {
        QTest::addColumn<QString>("suffix");
        for (const QString &suffix : allSuffixes)
            QTest::newRow(qPrintable(suffix)) << suffix;
    }

    // All files of one language are one language: the same language attribute in each (a
    // "pt_BR" beside a "pt_PT" once meant two kinds of Portuguese in one interface).
    void oneLanguagePerSuffix()
    {
        QFETCH(QString, suffix);
        // Maps each language attribute to the file names that carry it. More than one key means
        // the suffix's files disagree, and the failure lists each attribute with its files.
        QMap<QString, QStringList> byLanguage;
        for (const QString &path : filesOfSuffix(suffix))
            byLanguage[readTs(path).language] << QFileInfo(path).fileName();
        QVERIFY(!byLanguage.isEmpty());
        QStringList described;
        for (auto it = byLanguage.cbegin(); it != byLanguage.cend(); ++it)
            described << it.key() + QStringLiteral(": ") + it.value().join(QLatin1Char(' '));
        QVERIFY2(byLanguage.size() == 1, qPrintable(described.join(QStringLiteral("; "))));
    }

    void layoutDirection_data() { oneLanguagePerSuffix_data(); }

    // Qt lays the interface out from right to left when the installed catalogue translates
    // QT_LAYOUT_DIRECTION as "RTL": Arabic does, every other language says "LTR".
    void layoutDirection()
    {
        QFETCH(QString, suffix);
        // Only the "ae" suffix expects right to left.
        const bool rightToLeft = suffix == QLatin1String("ae");
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(":/qm/language_") + suffix));
        QCOMPARE(translator.translate("QGuiApplication", "QT_LAYOUT_DIRECTION"),
                 rightToLeft ? QStringLiteral("RTL") : QStringLiteral("LTR"));

        // The application must start left to right, so a row that inherits a leftover direction
        // from an earlier row fails here instead of passing by accident.
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        QCoreApplication::installTranslator(&translator);
        // The direction is read while the translator is installed, and the translator is removed
        // before any comparison, so a failing check never leaves this stack object installed in
        // the application.
        const Qt::LayoutDirection installed = QGuiApplication::layoutDirection();
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(installed, rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        // Removing the translator must bring the direction back, leaving a clean state for the
        // next suffix.
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    }

    void scriptsOfTheLanguage_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("foreign");
        // The check itself: these must be caught, those let through.
        QTest::newRow("Cyrillic o in a Greek word") << "gr" << QStringLiteral("\u03a0\u03bb\u03ac\u0442\u03bf\u03c2:")
                                                    << QStringList{QStringLiteral("\u03a0\u03bb\u03ac\u0442\u03bf\u03c2")};
        QTest::newRow("Latin word in Japanese") << "jp" << QStringLiteral("Pixel\u3092\u9078\u629e")
                                                << QStringList{QStringLiteral("Pixel\u3092\u9078\u629e")};
        QTest::newRow("Greek in German") << "de" << QStringLiteral("Gr\u03bf\u00dfe") << QStringList{QStringLiteral("Gr\u03bf\u00dfe")};
        QTest::newRow("format name in Japanese") << "jp" << QStringLiteral("JPEG \u306e\u54c1\u8cea %1")
                                                 << QStringList();
        QTest::newRow("unit in Russian") << "ru" << QStringLiteral("%1 ms") << QStringList();
        QTest::newRow("plural forms in Russian") << "ru" << QStringLiteral("%Ln \u0431\u0430\u0439\u0442%Ln \u0431\u0430\u0439\u0442\u0430")
                                                 << QStringList();
        QTest::newRow("accents in Turkish") << "tk" << QStringLiteral("Yeniden boyutland\u0131r") << QStringList();
    }

    void scriptsOfTheLanguage()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, text);
        QFETCH(QStringList, foreign);
        // Runs foreignWords over the rows above; the expected lists hold whole words as \w+ splits
        // them, in order of appearance.
        QCOMPARE(foreignWords(text, suffix), foreign);
    }

    // One row per suffix, reusing the suffix column of oneLanguagePerSuffix_data.
    void noEntryMixesScripts_data() { oneLanguagePerSuffix_data(); }

    void noEntryMixesScripts()
    {
        QFETCH(QString, suffix);
        QStringList problems;
        // Checks every catalogue of the suffix, language and updater alike, and gathers every
        // offending entry so that one failure lists them all.
        for (const QString &path : filesOfSuffix(suffix)) {
            const TsFile ts = readTs(path);
            for (auto it = ts.entries.cbegin(); it != ts.entries.cend(); ++it) {
                // Plural entries are checked on their forms run together, which foreignWords
                // splits into words like any other text.
                const QStringList words = foreignWords(it.value().translation, suffix);
                if (!words.isEmpty())
                    problems << QFileInfo(path).fileName() + QStringLiteral(": ") + it.key().second
                                    + QStringLiteral(" \"") + it.value().translation
                                    + QStringLiteral("\" has ") + words.join(QLatin1Char(' '));
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void oneKindOfColon_data() { oneLanguagePerSuffix_data(); }

    // A language ends its labels with one kind of colon (Japanese once had full-width colons
    // on the editing page and half-width ones on the batch screen).
    void oneKindOfColon()
    {
        QFETCH(QString, suffix);
        QMap<QString, QStringList> byColon;
        for (const QString &path : filesOfSuffix(suffix)) {
            // Updater catalogues are skipped; only the labels of the language catalogues must
            // agree.
            if (!path.contains(QLatin1String("/language/")))
                continue;
            const TsFile ts = readTs(path);
            for (auto it = ts.entries.cbegin(); it != ts.entries.cend(); ++it) {
                const QString colon = labelColon(it.value().translation);
                if (!colon.isEmpty())
                    byColon[colon] << it.value().translation;
            }
        }
        // A suffix whose language catalogues have no colon-ended text at all fails, because the
        // check would otherwise prove nothing.
        QVERIFY(!byColon.isEmpty());
        QStringList described;
        for (auto it = byColon.cbegin(); it != byColon.cend(); ++it)
            described << it.key() + QStringLiteral(": ") + it.value().join(QLatin1Char(' '));
        // One kind of colon gives one key. A file with "Nom :" beside a file with "Nom:" gives
        // "spaced" and "plain" and fails, with every text listed under its kind.
        QVERIFY2(byColon.size() == 1, qPrintable(described.join(QStringLiteral("; "))));
    }

    void oneRegister_data()
    {
        QTest::addColumn<QString>("suffix");
        // Rows only for suffixes that have a pattern; en, ae, cn, da, jp, no, sw and tk have none
        // and are not checked here.
        for (auto it = otherRegister.cbegin(); it != otherRegister.cend(); ++it)
            QTest::newRow(qPrintable(it.key())) << it.key();
    }

    void oneRegister()
    {
        QFETCH(QString, suffix);
        // Matching ignores case, so "Du" at the start of a sentence is caught. The Italian pattern
        // turns that off with (?-i) and flags only the capitalised forms, and Unicode properties
        // make \b work beside non-ASCII letters.
        const QRegularExpression other(otherRegister.value(suffix),
                                       QRegularExpression::CaseInsensitiveOption
                                           | QRegularExpression::UseUnicodePropertiesOption);
        // A pattern with a syntax error would match nothing and let every entry through, so its
        // validity is checked first.
        QVERIFY2(other.isValid(), qPrintable(other.errorString()));
        QStringList problems;
        for (const QString &path : filesOfSuffix(suffix)) {
            const TsFile ts = readTs(path);
            for (auto it = ts.entries.cbegin(); it != ts.entries.cend(); ++it) {
                // Only the first hit in each entry is reported; captured() gives the word that
                // matched.
                const auto match = other.match(it.value().translation);
                if (match.hasMatch())
                    problems << QFileInfo(path).fileName() + QStringLiteral(": ") + it.key().second
                                    + QStringLiteral(" \"") + it.value().translation
                                    + QStringLiteral("\" says ") + match.captured();
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void oneTermPerConcept_data() { oneLanguagePerSuffix_data(); }

    // A key shown on several screens reads the same on each, and the batch screen's name for an
    // edit is the panel's title.
    void oneTermPerConcept()
    {
        QFETCH(QString, suffix);
        // Holds every language catalogue of the suffix; a context that appears in two files keeps
        // the text of the file read last.
        QMap<QString, QMap<QString, QString>> byKey; // key -> context -> translation
        for (const QString &path : filesOfSuffix(suffix)) {
            if (!path.contains(QLatin1String("/language/")))
                continue;
            const TsFile ts = readTs(path);
            for (auto it = ts.entries.cbegin(); it != ts.entries.cend(); ++it)
                byKey[it.key().second][it.key().first] = it.value().translation;
        }
        QStringList problems;
        for (auto it = byKey.cbegin(); it != byKey.cend(); ++it) {
            const QStringList texts = it.value().values();
            // A key whose contexts give more than one distinct text is reported with every context
            // and its text.
            if (QSet<QString>(texts.cbegin(), texts.cend()).size() > 1) {
                QStringList described;
                for (auto c = it.value().cbegin(); c != it.value().cend(); ++c)
                    described << c.key() + QStringLiteral("=\"") + c.value() + QLatin1Char('"');
                problems << it.key() + QStringLiteral(": ") + described.join(QStringLiteral(", "));
            }
        }
        for (const auto &pair : sameConcept) {
            // Both keys of each pair must exist, otherwise first() below would be called on an
            // empty map.
            QVERIFY2(byKey.contains(pair.first) && byKey.contains(pair.second),
                     qPrintable(pair.first + QLatin1Char('/') + pair.second));
            // first() takes the text of the alphabetically first context. If the contexts of one
            // key disagree, that is already reported above.
            const QString first = byKey.value(pair.first).first();
            const QString second = byKey.value(pair.second).first();
            if (first != second)
                problems << QStringLiteral("%1 \"%2\" and %3 \"%4\"")
                                .arg(pair.first, first, pair.second, second);
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void noTextLeftInEnglish_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("suffix");
        const auto all = groups();
        for (auto group = all.cbegin(); group != all.cend(); ++group) {
            for (auto file = group.value().cbegin(); file != group.value().cend(); ++file) {
                if (file.key() != QLatin1String("en"))
                    QTest::newRow(qPrintable(QFileInfo(file.value()).fileName()))
                        << file.value() << file.key();
            }
        }
    }

    // A text shown in English in a translated window: the download window's title stayed
    // "Updater" in Dutch. Each form of a plural entry is held against the English form of the
    // same place.
    void noTextLeftInEnglish()
    {
        QFETCH(QString, path);
        QFETCH(QString, suffix);
        const auto all = groups();
        QString englishPath;
        for (auto group = all.cbegin(); group != all.cend(); ++group) {
            // Finds the group this file belongs to and takes its English path, which stays empty
            // if the group has no English file.
            if (group.value().value(suffix) == path)
                englishPath = group.value().value(QStringLiteral("en"));
        }
        QVERIFY2(!englishPath.isEmpty(), "the group has no English source");
        const TsFile en = readTs(englishPath);
        const TsFile ts = readTs(path);
        QVERIFY(!ts.entries.isEmpty());
        const QStringList allowed = spelledAsInEnglish.value(suffix);
        QStringList left;
        for (auto it = ts.entries.cbegin(); it != ts.entries.cend(); ++it) {
            // A key missing from English gives an empty Entry, so its forms are compared with an
            // empty string.
            const Entry english = en.entries.value(it.key());
            const QStringList forms = it.value().forms.isEmpty() ? QStringList{it.value().translation}
                                                                 : it.value().forms;
            const QStringList englishForms = english.forms.isEmpty()
                                                 ? QStringList{english.translation}
                                                 : english.forms;
            // Forms are paired by position up to the shorter list, so an entry with three forms is
            // compared only on its first two against an English entry with two.
            for (int i = 0; i < forms.size() && i < englishForms.size(); ++i) {
                // A form counts as left in English only if it equals the English form in the same
                // place, is not made purely of shared words, and is not on the suffix's
                // spelledAsInEnglish list. "Normal" passes in German, while "Updater" in Dutch is
                // reported.
                if (forms.at(i) == englishForms.at(i) && !sameInEveryLanguage(forms.at(i))
                    && !allowed.contains(forms.at(i)))
                    left << it.key().first + QStringLiteral(" / ") + it.key().second
                                + QStringLiteral(": \"") + forms.at(i) + QLatin1Char('"');
            }
        }
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
    }

    void sourcesUseNoKeyMissingFromEnglish()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString scanned = dir.filePath(QStringLiteral("scanned.ts"));
        QProcess lupdate;
        // Merging the channels lets readAll return both output streams as the failure message.
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        // lupdate scans the src and forms folders for cpp, h and ui files into a fresh .ts file;
        // -no-obsolete and -locations none keep it to the keys. The tool's path comes from a
        // build-time definition.
        lupdate.start(QStringLiteral(LUMORA_LUPDATE),
                      {QStringLiteral("-silent"), QStringLiteral("-no-obsolete"),
                       QStringLiteral("-locations"), QStringLiteral("none"),
                       QStringLiteral("-extensions"), QStringLiteral("cpp,h,ui"),
                       sourcesRoot() + QStringLiteral("/src"), sourcesRoot() + QStringLiteral("/forms"),
                       QStringLiteral("-ts"), scanned});
        // The wait is capped at two minutes, so a hung tool fails the test instead of blocking it.
        QVERIFY2(lupdate.waitForFinished(120000), "lupdate did not finish");
        QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
                 lupdate.readAll().constData());
        const TsFile found = readTs(scanned);
        QVERIFY2(found.problems.isEmpty(), qPrintable(found.problems.join(QLatin1Char('\n'))));
        // A scan that found almost nothing, for instance from a wrong source root, must not pass;
        // the known MainWindow / IDS_FILE key shows the scan reached the main window's sources.
        QVERIFY(found.entries.size() > 10);
        QVERIFY(found.entries.contains(Key(QStringLiteral("MainWindow"), QStringLiteral("IDS_FILE"))));

        QSet<Key> english;
        const auto all = groups();
        for (auto group = all.cbegin(); group != all.cend(); ++group) {
            // English keys of all groups are pooled, so a key found in the sources may live in any
            // one English catalogue.
            if (group.value().contains(QStringLiteral("en")))
                english += keysOf(readTs(group.value().value(QStringLiteral("en"))));
        }
        QSet<Key> missing = keysOf(found) - english;
        // The colour picker's and colour chooser's labels stay English by design: no catalogue
        // carries them.
        for (auto it = missing.begin(); it != missing.end();) {
            if (untranslatedContexts.contains(it->first))
                it = missing.erase(it);
            else
                ++it;
        }
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("not in any English catalogue: ") + describe(missing)));
    }
};

LUMORA_TEST(CatalogueSourcesTest)
#include "tst_cataloguesources.moc"
