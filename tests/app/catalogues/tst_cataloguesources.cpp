#include "support/testregistry.h"

#include "common/embeddedresources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>

namespace {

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

struct TsFile
{
    QString path;
    QString language;
    QMap<Key, Entry> entries;
    QStringList problems; // duplicates, parse errors
};

TsFile readTs(const QString &path)
{
    TsFile ts;
    ts.path = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ts.problems << QStringLiteral("cannot open");
        return ts;
    }
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    Entry entry;
    QString *text = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("TS")) {
                ts.language = xml.attributes().value(QLatin1String("language")).toString();
            } else if (name == QLatin1String("context")) {
                context.clear();
            } else if (name == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (name == QLatin1String("message")) {
                source.clear();
                entry = Entry();
            } else if (name == QLatin1String("source")) {
                source = xml.readElementText();
            } else if (name == QLatin1String("translation")) {
                entry.type = xml.attributes().value(QLatin1String("type")).toString();
                text = &entry.translation;
            } else if (name == QLatin1String("numerusform")) {
                entry.forms << xml.readElementText();
                entry.translation += entry.forms.last();
            }
        } else if (xml.isCharacters() && text) {
            *text += xml.text().toString().trimmed().isEmpty() ? QString() : xml.text().toString();
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("translation"))
                text = nullptr;
            if (xml.name() == QLatin1String("message")) {
                const Key key(context, source);
                if (ts.entries.contains(key))
                    ts.problems << QStringLiteral("duplicate %1 / %2").arg(context, source);
                ts.entries.insert(key, entry);
            }
        }
    }
    if (xml.hasError())
        ts.problems << xml.errorString();
    return ts;
}

QString sourcesRoot()
{
    return QStringLiteral(LUMORA_SOURCE_DIR);
}

// group ("language/app", "update/update") -> suffix -> file
QMap<QString, QMap<QString, QString>> groups()
{
    QMap<QString, QMap<QString, QString>> found;
    const QRegularExpression pattern(QStringLiteral("^(.+)_([a-z]{2})\\.ts$"));
    for (const QString &kind : {QStringLiteral("language"), QStringLiteral("update")}) {
        const QDir dir(sourcesRoot() + QStringLiteral("/resources/translations/") + kind);
        for (const QString &name : dir.entryList({QStringLiteral("*.ts")}, QDir::Files)) {
            const auto match = pattern.match(name);
            const QString group = kind + QLatin1Char('/')
                                  + (match.hasMatch() ? match.captured(1) : name);
            found[group][match.hasMatch() ? match.captured(2) : QString()] = dir.filePath(name);
        }
    }
    return found;
}

QSet<QString> placeholders(const QString &text)
{
    QSet<QString> found;
    static const QRegularExpression pattern(QStringLiteral("%(\\d+)"));
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured(0));
    return found;
}

QString describe(const QSet<Key> &keys)
{
    QStringList lines;
    for (const Key &key : keys)
        lines << key.first + QStringLiteral(" / ") + key.second;
    lines.sort();
    return lines.join(QStringLiteral("; "));
}

QSet<Key> keysOf(const TsFile &ts)
{
    QSet<Key> keys;
    for (auto it = ts.entries.cbegin(); it != ts.entries.cend(); ++it)
        keys.insert(it.key());
    return keys;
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
        initEmbeddedResources();
        QVERIFY(!groups().isEmpty());
        QVERIFY(groups().contains(QStringLiteral("language/app")));
    }

    void everyGroupHasSixteenLanguages_data()
    {
        QTest::addColumn<QString>("group");
        for (const QString &group : groups().keys())
            QTest::newRow(qPrintable(group)) << group;
    }

    void everyGroupHasSixteenLanguages()
    {
        QFETCH(QString, group);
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
        QVERIFY2(identical * 2 < ts.entries.size(),
                 qPrintable(QStringLiteral("%1 of %2 entries equal the English text")
                                .arg(identical).arg(ts.entries.size())));
    }

    void everyEntryTranslated_data()
    {
        QTest::addColumn<QString>("path");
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
        for (const QString &prefix : languageOfSuffix.value(suffix))
            languageMatches = languageMatches || ts.language.startsWith(prefix);
        QVERIFY2(languageMatches, qPrintable(QStringLiteral("language=\"%1\"").arg(ts.language)));

        for (auto it = ts.entries.cbegin(); it != ts.entries.cend(); ++it) {
            const QString where = it.key().first + QStringLiteral(" / ") + it.key().second;
            QVERIFY2(it.value().type.isEmpty(),
                     qPrintable(where + QStringLiteral(" is marked ") + it.value().type));
            QVERIFY2(!it.value().translation.trimmed().isEmpty(),
                     qPrintable(where + QStringLiteral(" has no translation")));
            if (!it.value().forms.isEmpty()) {
                QVERIFY2(it.value().forms.size() == pluralFormsOfSuffix.value(suffix),
                         qPrintable(where + QStringLiteral(" has %1 plural forms")
                                                .arg(it.value().forms.size())));
                for (const QString &form : it.value().forms)
                    QVERIFY2(!form.trimmed().isEmpty(),
                             qPrintable(where + QStringLiteral(" has an empty plural form")));
            }
            QVERIFY2(placeholders(it.value().translation) == placeholders(it.key().second)
                         || it.key().second.startsWith(QLatin1String("IDS_")),
                     qPrintable(where + QStringLiteral(" changes its placeholders")));
        }
    }

    void placeholdersKeptAcrossLanguages()
    {
        // Keys named IDS_... carry no placeholders themselves: compare with English.
        const auto all = groups();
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
        const QString catalogue = kind == QLatin1String("language")
                                      ? QStringLiteral(":/qm/language_") + suffix
                                      : QStringLiteral(":/update/update_") + suffix;
        QTranslator translator;
        QVERIFY2(translator.load(catalogue), qPrintable(catalogue));

        const auto all = groups();
        int checked = 0;
        for (auto group = all.cbegin(); group != all.cend(); ++group) {
            if (!group.key().startsWith(kind + QLatin1Char('/')) || !group.value().contains(suffix))
                continue;
            const TsFile ts = readTs(group.value().value(suffix));
            for (auto it = ts.entries.cbegin(); it != ts.entries.cend(); ++it) {
                const QStringList &forms = it.value().forms;
                if (!forms.isEmpty()) {
                    // Every count gets one of the forms, and every form is some count's: the
                    // catalogue was compiled with its language's plural rules.
                    QSet<QString> reached;
                    for (int n = 0; n <= 1000; ++n) {
                        const QString form = translator.translate(
                            it.key().first.toUtf8().constData(),
                            it.key().second.toUtf8().constData(), nullptr, n);
                        QVERIFY2(forms.contains(form),
                                 qPrintable(it.key().second + QStringLiteral(" for %1").arg(n)));
                        reached.insert(form);
                    }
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
        QVERIFY(checked > 0);
    }

    void sourcesUseNoKeyMissingFromEnglish()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString scanned = dir.filePath(QStringLiteral("scanned.ts"));
        QProcess lupdate;
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        lupdate.start(QStringLiteral(LUMORA_LUPDATE),
                      {QStringLiteral("-silent"), QStringLiteral("-no-obsolete"),
                       QStringLiteral("-locations"), QStringLiteral("none"),
                       QStringLiteral("-extensions"), QStringLiteral("cpp,h,ui"),
                       sourcesRoot() + QStringLiteral("/src"), sourcesRoot() + QStringLiteral("/forms"),
                       QStringLiteral("-ts"), scanned});
        QVERIFY2(lupdate.waitForFinished(120000), "lupdate did not finish");
        QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
                 lupdate.readAll().constData());
        const TsFile found = readTs(scanned);
        QVERIFY2(found.problems.isEmpty(), qPrintable(found.problems.join(QLatin1Char('\n'))));
        QVERIFY(found.entries.size() > 10);
        QVERIFY(found.entries.contains(Key(QStringLiteral("MainWindow"), QStringLiteral("IDS_FILE"))));

        QSet<Key> english;
        const auto all = groups();
        for (auto group = all.cbegin(); group != all.cend(); ++group) {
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
