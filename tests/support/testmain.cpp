#include "testregistry.h"

#include <QApplication>
#include <QtPlugin>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <vector>

Q_IMPORT_PLUGIN(QHeifPlugin)

namespace LumoraTest {
std::vector<std::pair<const char *, Factory>> &registry();
}

// The tests never see the user's real home: settings, application data and caches all go to
// a temporary folder that lives as long as the run.
static void isolateHome(const QTemporaryDir &home)
{
    const QByteArray root = QFile::encodeName(home.path());
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/.config");
    qputenv("XDG_DATA_HOME", root + "/.local/share");
    qputenv("XDG_CACHE_HOME", root + "/.cache");
    qputenv("XDG_RUNTIME_DIR", root + "/runtime");
    qputenv("TMPDIR", root + "/tmp");
    QDir().mkpath(home.path() + QStringLiteral("/runtime"));
    QFile::setPermissions(home.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir().mkpath(home.path() + QStringLiteral("/tmp"));
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // HEIF files are decoded by the build tree's helper, the one with the fault switch.
    if (qEnvironmentVariableIsEmpty("LUMORA_HEIF_DECODER"))
        qputenv("LUMORA_HEIF_DECODER", LUMORA_TEST_HEIF_DECODER);

    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    isolateHome(home);

    QApplication app(argc, argv);

    QStringList args = app.arguments();
    QString only;
    if (args.size() > 1 && !args.at(1).startsWith(QLatin1Char('-'))) {
        only = args.takeAt(1);
    }

    int failures = 0;
    bool ran = false;
    for (const auto &entry : LumoraTest::registry()) {
        if (!only.isEmpty() && only != QLatin1String(entry.first))
            continue;
        ran = true;
        std::unique_ptr<QObject> test(entry.second());
        failures += QTest::qExec(test.get(), args);
    }
    if (!ran) {
        qWarning("no test class named %s", qPrintable(only));
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
