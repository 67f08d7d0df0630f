/*
 * Starts the built program as separate processes and checks that a second launch ends at once with
 * code 0, without building a window or asking for updates, while the first keeps running. It then
 * checks that the first ends normally on SIGTERM and that a third launch builds its window again.
 * initTestCase must run first: it makes the runtime and temporary folders, starts the local HTTP
 * server with an update document, and writes Settings.ini pointing at it. prepare gives every
 * process the same environment and working folder. windowBuilt gathers standard error across polls
 * and looks for the window's log line.
 */
#include "support/testregistry.h"

#include "testhttpserver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

// The built program, started as a user would: one window per user, the update check asking
// the address of "Settings.ini" in the working folder, a clean end on SIGTERM.
class ProgramTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir home;
    QTemporaryDir workDir;
    TestHttpServer server;

    // Points every per-user location (home, XDG folders, runtime, temporary) into the one
    // temporary home, so each launch uses the same per-user folders and none of the real user's.
    // The offscreen platform needs no display, and the logging rule turns on the debug line that
    // windowBuilt waits for.
    void prepare(QProcess &process)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("TMPDIR"), home.filePath(QStringLiteral("tmp")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("lumora.mainwindow.debug=true"));
        process.setProcessEnvironment(env);
        // The working folder holds the Settings.ini written in initTestCase, so the program reads
        // the update address from there.
        process.setWorkingDirectory(workDir.path());
        process.setProgram(QStringLiteral(LUMORA_PROGRAM));
        process.setProcessChannelMode(QProcess::SeparateChannels);
    }

    // The window exists once its constructor has logged the download folder.
    static bool windowBuilt(QProcess &process, QByteArray &log)
    {
        // Appends rather than replaces, since each read drains the pipe; the caller keeps log
        // across polls, so a line split between two reads is still found.
        log += process.readAllStandardError();
        return log.contains("MainWindow: download folder");
    }

    // Last resort for a process that ignored SIGTERM: it is killed and waited for, so it has ended
    // before the test fails.
    static void stop(QProcess &process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.kill();
        process.waitForFinished(30000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        QVERIFY(workDir.isValid());
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("runtime"))));
        // Owner-only permissions (0700) on the runtime folder; Qt warns about a runtime folder
        // with wider rights.
        QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("tmp"))));
        QVERIFY(server.start());
        // The route answers with a document offering version 0.0.1, empty URLs and no mandatory
        // update.
        server.setRoute("/update/update.json",
                        TestHttpServer::json(R"({"windows":{"open-url":"","latest-version":"0.0.1",)"
                                             R"("download-url":"","changelog":"nothing new",)"
                                             R"("mandatory-update":false}})"));
        QFile settings(workDir.filePath(QStringLiteral("Settings.ini")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        // Writes a checkupdate section whose url is the server's full address of the route above.
        settings.write("[checkupdate]\nurl=" + server.url(QStringLiteral("/update/update.json")).toUtf8()
                       + "\n");
    }

    void secondLaunchEndsAndFirstKeepsRunning()
    {
        QProcess first;
        prepare(first);
        first.start();
        QVERIFY2(first.waitForStarted(30000), qPrintable(first.errorString()));
        QByteArray firstLog;
        // Waits until either the window's log line appears or the process dies; the two checks
        // after it tell which, and print the log on failure.
        QTRY_VERIFY_WITH_TIMEOUT(windowBuilt(first, firstLog) || first.state() == QProcess::NotRunning,
                                 60000);
        QVERIFY2(first.state() == QProcess::Running, firstLog.constData());
        QVERIFY2(windowBuilt(first, firstLog), firstLog.constData());

        // The update check starts shortly after the window shows, at the configured address.
        QTRY_COMPARE_WITH_TIMEOUT(server.requestCount(QStringLiteral("/update/update.json")), 1, 60000);

        QProcess second;
        prepare(second);
        second.start();
        // The second launch must end on its own with a normal exit, code 0, and no window line,
        // and the request count must still be 1.
        QVERIFY2(second.waitForFinished(60000), "the second launch did not end");
        const QByteArray secondLog = second.readAllStandardError();
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(!secondLog.contains("MainWindow: download folder"), secondLog.constData());
        QCOMPARE(server.requestCount(QStringLiteral("/update/update.json")), 1);

        QCOMPARE(first.state(), QProcess::Running);

        // SIGTERM closes the window and ends the event loop the ordinary way.
        first.terminate();
        if (!first.waitForFinished(60000)) {
            stop(first);
            QFAIL("the first instance did not end on SIGTERM");
        }
        // Reads what remained after the exit, so a non-zero exit code prints the whole log.
        firstLog += first.readAllStandardError();
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QVERIFY2(first.exitCode() == 0, firstLog.constData());

        // Its single-instance block went with it: the next launch runs as the first instance.
        QProcess third;
        // Uses the same environment, so it runs in the same home as the first two launches.
        prepare(third);
        third.start();
        QVERIFY(third.waitForStarted(30000));
        QByteArray thirdLog;
        QTRY_VERIFY_WITH_TIMEOUT(windowBuilt(third, thirdLog) || third.state() == QProcess::NotRunning,
                                 60000);
        QVERIFY2(third.state() == QProcess::Running, thirdLog.constData());
        third.terminate();
        // If SIGTERM is ignored, the process is killed, so the exit code check below fails rather
        // than the test hanging.
        if (!third.waitForFinished(60000))
            stop(third);
        QCOMPARE(third.exitCode(), 0);
    }
};

LUMORA_TEST(ProgramTest)
#include "tst_program.moc"
