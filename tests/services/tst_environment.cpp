/*
 * Checks the environment service: its built-in constants, the help addresses a web path table
 * builds from the default locale and channel, the single shared environment object, and how the
 * update address is read from Settings.ini. Tests that depend on the locale set it through
 * LocaleGuard, which restores the previous default on scope exit, so one data row never leaks into
 * the next. The settings test moves into a temporary folder only around the first envSettings()
 * call, then rewrites the file and calls sync() before each read. The pipe test runs iniSettings
 * on a side thread and frees it with a passing writer if it blocks, so a failure is reported
 * instead of hanging the run.
 */
#include "support/testregistry.h"

#include "services/appconstants.h"
#include "services/ovenv.h"
#include "services/webpathtable.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
// Restores the default locale when a test has changed it.
struct LocaleGuard
{
    // A default-constructed QLocale is the current default, and members are initialised before the
    // constructor body runs, so this holds the locale from before setDefault.
    QLocale saved;
    explicit LocaleGuard(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(saved); }
};
}

class EnvironmentTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs first: Settings.ini is opened once per process, in the working folder of the
    // first call.
    void updateUrlFromSettingsFile();
    void settingsFileOnlyWhenRegular();
    void constants();
    void helpAddresses_data();
    void helpAddresses();
    void environmentIsOneObject();
};

void EnvironmentTest::constants()
{
    QCOMPARE(appVersion(), QStringLiteral("1.3.0.80"));
    // The version is compared before and after this call, which must copy the same string into
    // QCoreApplication.
    applyApplicationVersion();
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("1.3.0.80"));
    QCOMPARE(appDisplayName(), QStringLiteral("Orvalen Lumora"));
    QCOMPARE(updateChannel(), 1);
    QCOMPARE(productNumber(), 9);
    QVERIFY(!appLegalNotice().isEmpty());
    QCOMPARE(appLanguageCodes().size(), 15);
    // This matches the Russian rows in helpAddresses_data, which expect no language segment.
    QVERIFY(!appLanguageCodes().contains(QLocale::Russian));
    QVERIFY(defaultUpdateUrl().startsWith(QLatin1String("https://")));
    QVERIFY(defaultUpdateUrl().endsWith(QLatin1String("/update/update.json")));

    LocaleGuard guard(QLocale(QLocale::German, QLocale::Germany));
    // systemLanguage() follows the default locale set by the guard, not the machine's locale.
    QCOMPARE(systemLanguage(), QLocale::German);
}

void EnvironmentTest::helpAddresses_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("segment"); // empty: no language segment

    // Expected channel 1 segment per locale; an empty code means the address has no language
    // segment. Both Chinese locales map to the same code.
    const struct { QLocale::Language language; QLocale::Country country; const char *code; } rows[] = {
        { QLocale::Japanese, QLocale::Japan, "jp" },
        { QLocale::Danish, QLocale::Denmark, "dk" },
        { QLocale::Swedish, QLocale::Sweden, "se" },
        { QLocale::Greek, QLocale::Greece, "gr" },
        { QLocale::Chinese, QLocale::China, "tw" },
        { QLocale::Chinese, QLocale::Taiwan, "tw" },
        { QLocale::NorwegianBokmal, QLocale::Norway, "no" },
        { QLocale::German, QLocale::Germany, "de" },
        { QLocale::Portuguese, QLocale::Brazil, "pt" },
        { QLocale::Russian, QLocale::Russia, "" },
        { QLocale::Korean, QLocale::SouthKorea, "" },
        { QLocale::English, QLocale::UnitedStates, "" },
        { QLocale::English, QLocale::UnitedKingdom, "" },
    };
    for (const auto &row : rows) {
        const QLocale locale(row.language, row.country);
        // Each locale yields two rows, for example "de_DE channel 1" expecting "de" and "de_DE
        // channel 2" expecting no segment at all.
        QTest::addRow("%s channel 1", qPrintable(locale.name()))
            << locale << 1 << QString::fromLatin1(row.code);
        QTest::addRow("%s channel 2", qPrintable(locale.name())) << locale << 2 << QString();
    }
    // Channel 0 behaves like channel 1 for the language segment.
    QTest::newRow("German channel 0") << QLocale(QLocale::German) << 0 << QStringLiteral("de");
}

void EnvironmentTest::helpAddresses()
{
    QFETCH(QLocale, locale);
    QFETCH(int, channel);
    QFETCH(QString, segment);

    LocaleGuard guard(locale);
    OVEnv env(9, QStringLiteral("Orvalen Lumora"), channel, appLanguageCodes());
    const WebPathTable *table = env.webPaths;

    const QString base = table->siteBase();
    QVERIFY(base.startsWith(QLatin1String("https://")));
    QVERIFY(base.endsWith(QLatin1Char('/')));
    // Built without a language list and only used for its channel 1 site base.
    OVEnv mainSite(9, QStringLiteral("Orvalen Lumora"), 1);
    // Only channel 2 has its own site base; channels 0 and 1 share it.
    QCOMPARE(base != mainSite.webPaths->siteBase(), channel == 2);

    // With base B and segment "de", the prefix is B + "de/", so the guide address becomes B +
    // "de/lumora/guide".
    const QString prefix = segment.isEmpty() ? base : base + segment + QLatin1Char('/');
    QCOMPARE(table->guideUrl(), prefix + QStringLiteral("lumora/guide"));
    QCOMPARE(table->faqUrl(), prefix + QStringLiteral("faq/lumora"));
    QCOMPARE(table->supportUrl(), prefix + QStringLiteral("support"));
    QVERIFY(QUrl(table->guideUrl(), QUrl::TolerantMode).isValid());
}

void EnvironmentTest::environmentIsOneObject()
{
    OVEnv *env = environment();
    QVERIFY(env);
    // Repeated calls must return the same pointer, not a new object each time.
    QCOMPARE(environment(), env);
    QCOMPARE(env->productNumber, 9);
    QCOMPARE(env->productName, QStringLiteral("Orvalen Lumora"));
    QCOMPARE(env->channel, 1);
    QCOMPARE(env->languageCodes, appLanguageCodes());
    // The path table points back at the environment that owns it.
    QCOMPARE(env->webPaths->owner, env);
    QCOMPARE(envSettings(), envSettings());
}

void EnvironmentTest::updateUrlFromSettingsFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString saved = QDir::currentPath();
    // The folder is switched before the first settings access so the file is looked for in the
    // empty temporary folder; the original folder is restored right after, and the resolved file
    // name is kept.
    QVERIFY(QDir::setCurrent(dir.path()));
    const QString withoutFile = updateUrl();
    const QString settingsPath = envSettings()->fileName();
    QDir::setCurrent(saved);

    // No file: the built-in address, and nothing is written back.
    QCOMPARE(withoutFile, defaultUpdateUrl());
    // Compared with the canonical form, so a temporary folder reached through a link still
    // matches.
    QCOMPARE(QFileInfo(settingsPath).absolutePath(), QFileInfo(dir.path()).canonicalFilePath());
    // Reading the default must not create the file.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Settings.ini"))));

    // The key replaces the whole address, host and path alike.
    {
        QFile file(dir.filePath(QStringLiteral("Settings.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[checkupdate]\nurl=http://127.0.0.1:9/other/path.json\n");
    }
    // The file was changed outside the settings object, so it is re-read before the next lookup.
    envSettings()->sync();
    QCOMPARE(updateUrl(), QStringLiteral("http://127.0.0.1:9/other/path.json"));

    // Present but empty: an empty address.
    {
        QFile file(dir.filePath(QStringLiteral("Settings.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[checkupdate]\nurl=\n");
    }
    envSettings()->sync();
    // A present but empty key wins over the built-in default.
    QCOMPARE(updateUrl(), QString());

    // An address with commas reads whole, written with or without quotes.
    const QString withCommas = QStringLiteral("https://u.example/update.json?v=1,2,3&x=,");
    // The QSettings INI format reads an unquoted value with commas as a string list, so both the
    // bare and the quoted forms must still come back as the whole text.
    for (const QByteArray &value : { withCommas.toUtf8(), '"' + withCommas.toUtf8() + '"' }) {
        {
            QFile file(dir.filePath(QStringLiteral("Settings.ini")));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("[checkupdate]\nurl=" + value + "\n");
        }
        envSettings()->sync();
        QCOMPARE(updateUrl(), withCommas);
    }
}

void EnvironmentTest::settingsFileOnlyWhenRegular()
{
    // A pipe named Settings.ini in the folder the program starts from must not hold the start
    // up: it is never opened, and the built-in address holds.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pipe = dir.filePath(QStringLiteral("Settings.ini"));
    // mkfifo returns 0 on success; the pipe takes the name the settings file would have.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    std::atomic<bool> done{false};
    QString url;
    // Opening a FIFO for reading blocks until a writer appears, so this runs on its own thread to
    // keep the test able to time out.
    std::thread reader([&] {
        std::unique_ptr<QSettings> settings(iniSettings(pipe));
        url = settings->value(QStringLiteral("checkupdate/url"), defaultUpdateUrl()).toString();
        done = true;
    });
    QElapsedTimer waited;
    waited.start();
    // Polls in 10 ms steps for at most 2000 ms.
    while (!done && waited.elapsed() < 2000)
        QThread::msleep(10);
    const bool blocked = !done;
    if (blocked) {
        // A writer that comes and goes lets a reader blocked in the pipe's opening go on.
        const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    reader.join();
    // Checked only after the join, so the thread never outlives the locals it captured.
    QVERIFY2(!blocked, "the pipe was opened");
    QCOMPARE(url, defaultUpdateUrl());
}

LUMORA_TEST(EnvironmentTest)
#include "tst_environment.moc"
