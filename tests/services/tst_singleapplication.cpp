/*
 * Drives the single-instance guard from outside by starting a helper program as separate processes
 * and reading its standard output lines, such as "primary", "secondary N pid", "instanceStarted"
 * and "message ID hex", to see which launch became primary and what the primary received. Some
 * tests play one party themselves. They create the shared block under the name blockName gives and
 * fill an InstanceBlock with a fresh checksum, hold the startup lock file with flock, or speak the
 * socket protocol directly. In that protocol each 8-byte length header and each body is answered
 * with one newline byte. Each test draws a fresh application name, and Helper kills a process
 * still running when it is destroyed.
 */
#include "support/testregistry.h"

#include "services/appconstants.h"
#include "services/singleapplication.h"
#include "services/singleapplicationprivate.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QSharedMemory>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The helper's canonical path enters the block name, so it must be the same file the helper runs
// from.
const QString helperPath = QStringLiteral(LUMORA_SINGLE_INSTANCE_HELPER);

// Every test gets an application name of its own, so parallel runs never share a block.
QString uniqueAppName()
{
    static int counter = 0;
    // The process id separates concurrent test processes, and the counter separates tests within
    // this one.
    return QStringLiteral("lumora-si-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++counter);
}

QString helperBlockName(const QString &appName)
{
    // Uses the same inputs the helper uses for itself: no organisation, domain or user data, this
    // build's version, the helper's canonical path, the current user and PerUser. Any difference
    // would address a different block, lock and socket.
    return SingleApplicationPrivate::blockName(
        appName, QString(), QString(), QStringList(), appVersion(),
        QFileInfo(helperPath).canonicalFilePath(), SingleApplication::currentUserName(),
        SingleApplication::PerUser);
}

QByteArray header(qint64 length)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // QDataStream writes a qint64 big-endian in 8 bytes, so header(55) is seven zero bytes
    // followed by 0x37.
    stream << length;
    return bytes;
}

struct Helper
{
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QByteArray output;

    void start(const QString &appName, const QString &mode = QString(),
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        process->setProgram(helperPath);
        // The second argument selects a helper mode such as "notify", "send" or "linger".
        process->setArguments(mode.isEmpty() ? QStringList{ appName } : QStringList{ appName, mode });
        process->setProcessEnvironment(environment);
        // Keeps standard error apart, so failure messages can quote it while output is parsed line
        // by line.
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->start();
    }
    // Waits until the helper has written a line that starts with prefix.
    bool waitForLine(const QByteArray &prefix, int timeout = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeout) {
            // Output accumulates across calls, so a prefix that was already seen matches at once;
            // "primary" also matches a later "primary sends 0" line.
            output += process->readAllStandardOutput();
            for (const QByteArray &line : output.split('\n')) {
                if (line.startsWith(prefix))
                    return true;
            }
            // The check comes after scanning, so lines written just before exit still count.
            if (process->state() == QProcess::NotRunning)
                return false;
            process->waitForReadyRead(50);
        }
        return false;
    }
    QByteArray line(const QByteArray &prefix) const
    {
        for (const QByteArray &l : output.split('\n')) {
            if (l.startsWith(prefix))
                return l;
        }
        return QByteArray();
    }
    bool quit()
    {
        if (process->state() == QProcess::NotRunning)
            return false;
        // The helper ends on "quit" on its standard input; this returns true only for a normal
        // exit with code 0, and false if the process had already ended.
        process->write("quit\n");
        process->closeWriteChannel();
        return process->waitForFinished(10000) && process->exitStatus() == QProcess::NormalExit
               && process->exitCode() == 0;
    }
    ~Helper()
    {
        if (process->state() != QProcess::NotRunning) {
            // No helper outlives a failed test while still holding its place.
            process->kill();
            process->waitForFinished(5000);
        }
    }
};

// Reads one acknowledgement byte, or nothing when the primary closed the connection.
bool readAck(QLocalSocket &socket, int timeout = 10000)
{
    QElapsedTimer timer;
    timer.start();
    // Gives up at once if the primary drops the connection, which is how a refused message shows.
    while (socket.bytesAvailable() < 1 && timer.elapsed() < timeout) {
        if (socket.state() != QLocalSocket::ConnectedState)
            return false;
        socket.waitForReadyRead(50);
    }
    char c = 0;
    // Only a single newline byte counts as an acknowledgement.
    return socket.read(&c, 1) == 1 && c == '\n';
}

bool waitForDisconnect(QLocalSocket &socket, int timeout = 10000)
{
    if (socket.state() == QLocalSocket::UnconnectedState)
        return true;
    // The socket may disconnect between the first check and the wait, so the state is read again
    // after a failed wait.
    return socket.waitForDisconnected(timeout) || socket.state() == QLocalSocket::UnconnectedState;
}

} // namespace

class SingleApplicationTest : public QObject
{
    Q_OBJECT
private slots:
    void blockName_data();
    void blockName();
    void initMessageLayout();
    void secondLaunchHandsOver();
    void secondaryInstances();
    void launchWhilePrimaryEnds();
    void failedHandOverDecidesAgain();
    void primaryOfAnotherUser();
    void privatePlaces();
    void runtimeFolderChoice_data();
    void runtimeFolderChoice();
    void foreignLockFile();
    void scriptedClient();
    void messagesSentAtOnce();
    void refusedInit_data();
    void refusedInit();
    void killedPrimaryIsReplaced();
    void launchWaitsForDecidingLaunch();
    void launchesStartedTogether();
    void blockTooSmall();
    void recordedPrimaryIsTheLaunchItself();
    void staleBlock_data();
    void staleBlock();
};

void SingleApplicationTest::blockName_data()
{
    QTest::addColumn<QString>("org");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QStringList>("userData");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("expected");

    // Digests worked out independently with Python's hashlib over the concatenated identity.
    QTest::newRow("per user, path in any case")
        << QString() << QString() << QStringList() << QStringLiteral("/Opt/Lumora/bin/Orvalen-Lumora")
        << int(SingleApplication::PerUser) << QStringLiteral("S6NdHQqe1Ys2pL7czNuavSfq84Mf_+e5FaB1G3H18rw=");
    // The expected digests are fixed strings and are compared as they stand.
    QTest::newRow("version ignored")
        << QString() << QString() << QStringList() << QStringLiteral("/opt/lumora/bin/orvalen-lumora")
        << int(SingleApplication::PerUser | SingleApplication::IgnoreAppVersion)
        << QStringLiteral("1CHWFQ8dbX9c7_u2jlsDpeb4EzpinJ3OYp3T0wpyO+c=");
    QTest::newRow("organisation, user data, path ignored")
        << QStringLiteral("Orvalen") << QStringLiteral("orvalen.example")
        << QStringList{ QStringLiteral("one"), QStringLiteral("two") }
        << QStringLiteral("/opt/lumora/bin/orvalen-lumora")
        << int(SingleApplication::PerUser | SingleApplication::IgnoreAppPath)
        << QStringLiteral("0ayVhp0e7J40rZr3IFYlmOyfsQ33FcaaKn7GHfy0OIU=");
    QTest::newRow("not per user")
        << QString() << QString() << QStringList() << QStringLiteral("/opt/lumora/bin/orvalen-lumora")
        << 0 << QStringLiteral("W83arHLIIpNw0zRJ7c20zNEKPIuuKXLDoTfcK3jk4Fo=");
}

void SingleApplicationTest::blockName()
{
    QFETCH(QString, org);
    QFETCH(QString, domain);
    QFETCH(QStringList, userData);
    QFETCH(QString, path);
    QFETCH(int, options);
    QFETCH(QString, expected);

    // The table stores the flags as int; they are cast back here.
    const auto opts = SingleApplication::InstanceOptions(options);
    const QString name = SingleApplicationPrivate::blockName(
        QStringLiteral("Orvalen Lumora"), org, domain, userData, QStringLiteral("1.3.0.80"), path,
        QStringLiteral("alice"), opts);
    QCOMPARE(name, expected);
    // 44 characters with one '=' of padding is the base64 length of 32 bytes.
    QCOMPARE(name.size(), 44);
    // The name also becomes a file and socket name inside a folder, so it must hold no slash.
    QVERIFY(!name.contains(QLatin1Char('/')));

    // Another user gets another block exactly when the user enters the name.
    const QString other = SingleApplicationPrivate::blockName(
        QStringLiteral("Orvalen Lumora"), org, domain, userData, QStringLiteral("1.3.0.80"), path,
        QStringLiteral("bob"), opts);
    // The user name changes the result only when PerUser is set.
    QCOMPARE(other != name, bool(opts & SingleApplication::PerUser));
    // Another folder gets another block unless the path is ignored.
    const QString moved = SingleApplicationPrivate::blockName(
        QStringLiteral("Orvalen Lumora"), org, domain, userData, QStringLiteral("1.3.0.80"),
        QStringLiteral("/elsewhere/orvalen-lumora"), QStringLiteral("alice"), opts);
    QCOMPARE(moved != name, !(opts & SingleApplication::IgnoreAppPath));
}

void SingleApplicationTest::initMessageLayout()
{
    const QString name = helperBlockName(QStringLiteral("x"));
    // Layout: 4-byte big-endian name length (0x2c is 44), the 44 name bytes, one connection-type
    // byte (1 for NewLaunch), the 4-byte big-endian instance id, then the 2-byte qChecksum of the
    // first 53 bytes, high byte first: 4 + 44 + 1 + 4 + 2 = 55.
    const QByteArray init = SingleApplicationPrivate::initMessage(name, NewLaunch, 0x01020304);
    QCOMPARE(init.size(), 55);
    QCOMPARE(init.left(4), QByteArray::fromHex("0000002c"));
    QCOMPARE(init.mid(4, 44), name.toLatin1());
    QCOMPARE(quint8(init.at(48)), quint8(1));
    QCOMPARE(init.mid(49, 4), QByteArray::fromHex("01020304"));
    const quint16 sum = qChecksum(init.constData(), 53);
    QCOMPARE(quint8(init.at(53)), quint8(sum >> 8));
    QCOMPARE(quint8(init.at(54)), quint8(sum & 0xff));
    // The user name is part of every PerUser block name, so it must not be empty.
    QVERIFY(!SingleApplication::currentUserName().isEmpty());
}

void SingleApplicationTest::secondLaunchHandsOver()
{
    const QString appName = uniqueAppName();
    Helper first;
    first.start(appName);
    QVERIFY2(first.waitForLine("primary"), first.process->readAllStandardError().constData());
    const QByteArray primaryLine = first.line("primary");
    // The primary line reads "primary <pid> <user>".
    QCOMPARE(primaryLine.split(' ').value(1).toLongLong(), first.process->processId());
    QCOMPARE(QString::fromUtf8(primaryLine.split(' ').value(2)), SingleApplication::currentUserName());

    // With its debug lines on, a launch says so when the primary did not answer.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Turns on the guard's debug category, in which a launch reports a primary that did not
    // answer.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("lumora.singleapplication.debug=true"));
    Helper second;
    second.start(appName, QString(), environment);
    QVERIFY(second.process->waitForFinished(15000));
    QCOMPARE(second.process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process->exitCode(), 0);
    // A launch that hands over exits with 0 and never prints the primary line.
    QVERIFY2(!second.process->readAllStandardOutput().contains("primary"), "the second launch ran on");
    const QByteArray secondErrors = second.process->readAllStandardError();
    QVERIFY2(!secondErrors.contains("did not answer"), secondErrors.constData());

    // The first one heard of it and keeps running.
    QVERIFY(first.waitForLine("instanceStarted", 10000));
    QCOMPARE(first.process->state(), QProcess::Running);
    QVERIFY(first.quit());
    // Nothing of the guard's own is said by default.
    QVERIFY(!first.process->readAllStandardError().contains("SingleApplication"));

    // Once the first has ended cleanly, the next launch is primary again.
    Helper third;
    // The third launch finds no primary because the first one gave up its place on a clean exit.
    third.start(appName);
    QVERIFY(third.waitForLine("primary"));
    QVERIFY(third.quit());
}

void SingleApplicationTest::secondaryInstances()
{
    const QString appName = uniqueAppName();
    Helper primary;
    // In "notify" mode new instances announce themselves to the primary.
    primary.start(appName, QStringLiteral("notify"));
    QVERIFY(primary.waitForLine("primary"));
    // A primary has nobody to send to.
    QVERIFY(primary.waitForLine("primary sends 0"));

    // An announced secondary gets the first number and is announced once.
    Helper first;
    first.start(appName, QStringLiteral("notify"));
    QVERIFY2(first.waitForLine("secondary"), first.process->readAllStandardError().constData());
    // The first secondary gets number 1 and names the primary's process id.
    QCOMPARE(first.line("secondary"),
             "secondary 1 " + QByteArray::number(primary.process->processId()));
    QVERIFY(primary.waitForLine("instanceStarted"));

    // A secondary that is not announced still counts, and its messages arrive, each once,
    // over the one connection it keeps.
    Helper second;
    // In "send" mode the secondary is not announced but sends "hello" twice.
    second.start(appName, QStringLiteral("send"));
    QVERIFY(second.waitForLine("sent again"));
    QVERIFY(second.line("secondary").startsWith("secondary 2 "));
    QCOMPARE(second.line("sent "), QByteArray("sent 1"));
    QCOMPARE(second.line("sent again"), QByteArray("sent again 1"));
    // The output is re-read on each retry; both messages carry the sender's number 2 and must each
    // appear exactly once.
    QTRY_COMPARE_WITH_TIMEOUT((primary.output += primary.process->readAllStandardOutput())
                                  .count("message 2 " + QByteArray("hello").toHex()),
                              2, 10000);
    // Only the announced secondary produced an instanceStarted line.
    QCOMPARE(primary.output.count("instanceStarted"), 1);
    // No message may carry the number 0.
    QVERIFY(!primary.output.contains("message 0"));

    QVERIFY(second.quit());
    QVERIFY(first.quit());
    QVERIFY(primary.quit());
}

void SingleApplicationTest::launchWhilePrimaryEnds()
{
    // The primary's event loop has ended but its application object lingers: a launch then
    // must not hand over to it, or no program is left running.
    const QString appName = uniqueAppName();
    Helper first;
    first.start(appName, QStringLiteral("linger"));
    QVERIFY(first.waitForLine("primary"));
    // The write channel stays open here: in "linger" mode the helper ends its event loop but keeps
    // running until its input closes.
    first.process->write("quit\n");
    QVERIFY(first.waitForLine("loop ended"));
    QCOMPARE(first.process->state(), QProcess::Running);

    Helper second;
    second.start(appName);
    // The lingering primary must not be handed over to, so this launch takes the place.
    QVERIFY2(second.waitForLine("primary", 15000), second.process->readAllStandardError().constData());

    // Closing input lets the first helper finish.
    first.process->closeWriteChannel();
    QVERIFY(first.process->waitForFinished(10000));
    QCOMPARE(first.process->exitCode(), 0);
    // The new primary keeps its place through the old one's exit and serves the next launch.
    Helper third;
    third.start(appName);
    // The third launch hands over to the second, which must still hold the place after the first
    // one's exit.
    QVERIFY(third.process->waitForFinished(15000));
    QCOMPARE(third.process->exitCode(), 0);
    QVERIFY(second.waitForLine("instanceStarted"));
    QVERIFY(second.quit());
}

void SingleApplicationTest::failedHandOverDecidesAgain()
{
    // A primary that goes away while a launch hands over to it: the launch decides again
    // and becomes the primary. The test plays that primary.
    const QString appName = uniqueAppName();
    const QString name = helperBlockName(appName);
    QProcess alive;
    // A live process whose id can be recorded as primary.
    alive.start(QStringLiteral("sleep"), { QStringLiteral("60") });
    QVERIFY(alive.waitForStarted(5000));

    QSharedMemory memory(name);
    // The test creates the block before any launch, with the layout the guard expects.
    QVERIFY2(memory.create(int(sizeof(InstanceBlock))), qPrintable(memory.errorString()));
    QVERIFY(memory.lock());
    auto *block = static_cast<InstanceBlock *>(memory.data());
    std::memset(block, 0, sizeof(InstanceBlock));
    block->primary = 1;
    block->primaryPid = alive.processId();
    // The checksum is computed after every field is set, as the launch verifies it.
    block->checksum = SingleApplicationPrivate::blockChecksum(block);
    QVERIFY(memory.unlock());

    const QString path = SingleApplicationPrivate::serverPath(name, SingleApplication::PerUser);
    // Clears any socket file left at that path so listen() can succeed.
    QLocalServer::removeServer(path);
    QLocalServer server;
    QVERIFY2(server.listen(path), qPrintable(server.errorString()));
    int connections = 0;
    // Each connection clears the recorded primary and then aborts, as a primary in the middle of
    // ending would.
    connect(&server, &QLocalServer::newConnection, this, [&]() {
        while (QLocalSocket *client = server.nextPendingConnection()) {
            ++connections;
            // Ending: the place is given up and the connection dropped unanswered.
            memory.lock();
            block->primary = 0;
            block->primaryPid = -1;
            block->checksum = SingleApplicationPrivate::blockChecksum(block);
            memory.unlock();
            client->abort();
            client->deleteLater();
        }
    });

    Helper launch;
    launch.start(appName);
    // The QTRY macro runs the event loop, so the server's signal is delivered while waiting.
    QTRY_COMPARE_WITH_TIMEOUT(connections, 1, 15000);
    // With no server left, the launch has nobody to hand over to and must decide again.
    server.close();
    QVERIFY2(launch.waitForLine("primary", 15000), launch.process->readAllStandardError().constData());
    QVERIFY(memory.lock());
    // The launch has recorded itself as primary.
    QCOMPARE(block->primaryPid, launch.process->processId());
    QVERIFY(memory.unlock());
    QVERIFY(launch.quit());
    alive.kill();
    alive.waitForFinished(5000);
}

void SingleApplicationTest::primaryOfAnotherUser()
{
    // The recorded primary's id now belongs to a process of another user: with a block per
    // user that cannot be this user's primary.
    pid_t other = -1;
    bool forked = false;
    // As root, a child process switching to user and group 65534 provides a process of another
    // user; without root, process 1 serves if another user owns it.
    if (::geteuid() == 0) {
        other = ::fork();
        QVERIFY(other >= 0);
        if (other == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        forked = true;
        // Wait until the child has changed its user.
        struct stat info {};
        const QByteArray proc = "/proc/" + QByteArray::number(other);
        // Waits until the child's /proc entry shows the new owner or disappears.
        QTRY_VERIFY_WITH_TIMEOUT(::stat(proc.constData(), &info) != 0 || info.st_uid == 65534, 10000);
        if (::stat(proc.constData(), &info) != 0 || info.st_uid != 65534) {
            ::kill(other, SIGKILL);
            ::waitpid(other, nullptr, 0);
            QSKIP("could not start a process of another user");
        }
    } else {
        struct stat info {};
        if (::stat("/proc/1", &info) != 0 || info.st_uid == ::geteuid())
            QSKIP("no process of another user to point at");
        other = 1;
    }
    // The forked child is killed on every way out, including a failed check.
    auto cleanup = qScopeGuard([&] {
        if (forked) {
            ::kill(other, SIGKILL);
            ::waitpid(other, nullptr, 0);
        }
    });

    const QString appName = uniqueAppName();
    QSharedMemory memory(helperBlockName(appName));
    QVERIFY2(memory.create(int(sizeof(InstanceBlock))), qPrintable(memory.errorString()));
    QVERIFY(memory.lock());
    auto *block = static_cast<InstanceBlock *>(memory.data());
    std::memset(block, 0, sizeof(InstanceBlock));
    block->primary = 1;
    // The block names the other user's process as primary, which the launch must not accept.
    block->primaryPid = other;
    block->checksum = SingleApplicationPrivate::blockChecksum(block);
    QVERIFY(memory.unlock());

    Helper launch;
    launch.start(appName);
    QVERIFY2(launch.waitForLine("primary", 15000), launch.process->readAllStandardError().constData());
    QVERIFY(launch.quit());
}

void SingleApplicationTest::privatePlaces()
{
    // Without a runtime folder, and with a temporary folder so long that a socket address
    // could not hold a name in it, two launches still meet.
    QTemporaryDir base;
    QVERIFY(base.isValid());
    QString longTemp = base.path();
    // Appending "/deeper" and cutting gives a path of exactly 84 characters; the cut may end
    // mid-segment, and mkpath creates it.
    while (longTemp.size() < 84)
        longTemp += QStringLiteral("/deeper");
    longTemp = longTemp.left(84);
    QVERIFY(QDir().mkpath(longTemp));
    QCOMPARE(longTemp.size(), 84);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("TMPDIR"), longTemp);

    const QString appName = uniqueAppName();
    Helper first;
    first.start(appName, QString(), environment);
    QVERIFY(first.waitForLine("primary"));
    Helper second;
    second.start(appName, QString(), environment);
    QVERIFY(second.process->waitForFinished(15000));
    QCOMPARE(second.process->exitCode(), 0);
    QVERIFY(first.waitForLine("instanceStarted"));
    QVERIFY(first.quit());

    // The same places, worked out here: private folders, never the shared temporary folder.
    const QByteArray savedTemp = qgetenv("TMPDIR");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(longTemp));
    qunsetenv("XDG_RUNTIME_DIR");
    const QString name = helperBlockName(appName);
    const QString lock = SingleApplicationPrivate::startupLockPath(name, SingleApplication::PerUser);
    const QString socket = SingleApplicationPrivate::serverPath(name, SingleApplication::PerUser);
    qputenv("TMPDIR", savedTemp);
    if (hadRuntime)
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
    for (const QString &place : { lock, socket }) {
        const QString folder = QFileInfo(place).absolutePath();
        struct stat info {};
        // lstat makes a link in place of the folder fail the directory check.
        QVERIFY2(::lstat(QFile::encodeName(folder).constData(), &info) == 0, qPrintable(folder));
        QVERIFY(S_ISDIR(info.st_mode));
        QCOMPARE(info.st_uid, ::geteuid());
        // No permission bits for group or others.
        QCOMPARE(info.st_mode & 077, mode_t(0));
        QVERIFY(folder != longTemp && folder != QStringLiteral("/tmp"));
    }
    // The encoded socket path must leave room for the terminating NUL in sun_path.
    QVERIFY(QFile::encodeName(socket).size() < int(sizeof(sockaddr_un::sun_path)));
}

void SingleApplicationTest::runtimeFolderChoice_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("used");
    QTest::newRow("0700, private") << 0700 << true;
    QTest::newRow("0707, others may enter") << 0707 << false;
    QTest::newRow("0770, the group may enter") << 0770 << false;
    QTest::newRow("0777, everybody may enter") << 0777 << false;
}

void SingleApplicationTest::runtimeFolderChoice()
{
    // $XDG_RUNTIME_DIR is used when it is private to this user, and left as it is otherwise.
    QFETCH(int, mode);
    QFETCH(bool, used);
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    const QByteArray folder = QFile::encodeName(runtime.path());
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    // The variable is restored on every exit from the test.
    auto restore = qScopeGuard([&] {
        if (hadRuntime)
            qputenv("XDG_RUNTIME_DIR", saved);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    });
    qputenv("XDG_RUNTIME_DIR", folder);

    // The mode is set before any lookup, because the choice depends on it.
    QCOMPARE(::chmod(folder.constData(), mode_t(mode)), 0);
    const QString name = helperBlockName(QStringLiteral("x"));
    if (used) {
        QCOMPARE(SingleApplicationPrivate::runtimeFolder(), runtime.path());
        QCOMPARE(QFileInfo(SingleApplicationPrivate::startupLockPath(name, SingleApplication::PerUser)).absolutePath(),
                 runtime.path());
        QCOMPARE(SingleApplicationPrivate::serverPath(name, SingleApplication::PerUser),
                 runtime.path() + QLatin1Char('/') + name);
    } else {
        QVERIFY(SingleApplicationPrivate::runtimeFolder() != runtime.path());
        QVERIFY(!SingleApplicationPrivate::serverPath(name, SingleApplication::PerUser)
                     .startsWith(runtime.path() + QLatin1Char('/')));
    }
    struct stat info {};
    QCOMPARE(::stat(folder.constData(), &info), 0);
    // The folder's mode is left untouched whether it was used or not.
    QCOMPARE(int(info.st_mode & 0777), mode);
}

void SingleApplicationTest::foreignLockFile()
{
    // A lock file that is not this user's is never waited on.
    if (::geteuid() != 0)
        QSKIP("making a file of another user needs root");
    const QString appName = uniqueAppName();
    const QByteArray path = QFile::encodeName(
        SingleApplicationPrivate::startupLockPath(helperBlockName(appName), SingleApplication::PerUser));
    // The lock file at the path the helper uses is given to another user and held with an
    // exclusive flock.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    QVERIFY2(fd >= 0, path.constData());
    auto cleanup = qScopeGuard([&] {
        ::close(fd);
        ::unlink(path.constData());
    });
    QCOMPARE(::fchown(fd, 65534, 65534), 0);
    QCOMPARE(::flock(fd, LOCK_EX), 0);

    Helper launch;
    launch.start(appName);
    // Well before the 15 s a held lock of our own would cost.
    QVERIFY2(launch.waitForLine("primary", 10000), launch.process->readAllStandardError().constData());
    QVERIFY(launch.quit());
}

void SingleApplicationTest::scriptedClient()
{
    const QString appName = uniqueAppName();
    Helper primary;
    primary.start(appName);
    QVERIFY(primary.waitForLine("primary"));

    QLocalSocket socket;
    socket.connectToServer(
        SingleApplicationPrivate::serverPath(helperBlockName(appName), SingleApplication::PerUser));
    QVERIFY2(socket.waitForConnected(10000), qPrintable(socket.errorString()));

    // A message connection with instance id 7, so the primary prints "message 7 <hex>".
    const QByteArray init =
        SingleApplicationPrivate::initMessage(helperBlockName(appName), MessageConnection, 7);
    // The header arrives in two pieces and is read once all 8 bytes are there.
    socket.write(header(init.size()).left(3));
    socket.flush();
    // No acknowledgement may come while only 3 of the 8 header bytes have arrived.
    QVERIFY(!socket.waitForReadyRead(200));
    socket.write(header(init.size()).mid(3));
    QVERIFY(readAck(socket));
    // The init body too: handled when its last byte arrives.
    socket.write(init.left(20));
    socket.flush();
    QVERIFY(!socket.waitForReadyRead(200));
    socket.write(init.mid(20));
    QVERIFY(readAck(socket));

    const QByteArray message("hello, primary");
    socket.write(header(message.size()));
    // Each header and each body gets its own acknowledgement.
    QVERIFY(readAck(socket));
    socket.write(message);
    QVERIFY(readAck(socket));
    QVERIFY(primary.waitForLine("message", 10000));
    QCOMPARE(primary.line("message"), "message 7 " + message.toHex());
    // A connection that only sends messages is not a new launch.
    QVERIFY(!primary.output.contains("instanceStarted"));

    socket.disconnectFromServer();
    QVERIFY(primary.quit());
}

void SingleApplicationTest::messagesSentAtOnce()
{
    // A client that does not wait for each acknowledgement still gets all four of them.
    const QString appName = uniqueAppName();
    Helper primary;
    primary.start(appName);
    QVERIFY(primary.waitForLine("primary"));

    QLocalSocket socket;
    socket.connectToServer(
        SingleApplicationPrivate::serverPath(helperBlockName(appName), SingleApplication::PerUser));
    QVERIFY(socket.waitForConnected(10000));
    const QByteArray init = SingleApplicationPrivate::initMessage(helperBlockName(appName), NewLaunch, 0);
    // Everything is sent in one write: the init header and body, an empty message and a 3-byte
    // message.
    socket.write(header(init.size()) + init + header(0) + header(3) + "abc");
    // Six acknowledgements in order: init header, init body, header(0), the empty body, header(3)
    // and "abc".
    for (int i = 0; i < 6; ++i)
        QVERIFY2(readAck(socket), qPrintable(QStringLiteral("acknowledgement %1").arg(i + 1)));
    QVERIFY(primary.waitForLine("message 0 616263", 10000));
    // The empty message arrives as id 0 with empty hex.
    QVERIFY(primary.output.contains("message 0 \n"));
    QVERIFY(primary.output.contains("instanceStarted"));
    QVERIFY(primary.quit());
}

void SingleApplicationTest::refusedInit_data()
{
    QTest::addColumn<int>("fault");
    QTest::newRow("bad checksum") << 0;
    QTest::newRow("wrong name") << 1;
    QTest::newRow("too few bytes") << 2;
    QTest::newRow("negative length") << 3;
    QTest::newRow("absurd length") << 4;
}

void SingleApplicationTest::refusedInit()
{
    QFETCH(int, fault);
    const QString appName = uniqueAppName();
    Helper primary;
    primary.start(appName);
    QVERIFY(primary.waitForLine("primary"));

    QLocalSocket socket;
    socket.connectToServer(
        SingleApplicationPrivate::serverPath(helperBlockName(appName), SingleApplication::PerUser));
    QVERIFY(socket.waitForConnected(10000));

    QByteArray init = SingleApplicationPrivate::initMessage(helperBlockName(appName), NewLaunch, 0);
    if (fault == 3 || fault == 4) {
        // -55 is negative and 1 << 40 is 1099511627776 bytes; both are refused at the header, with
        // no acknowledgement and a closed connection.
        socket.write(header(fault == 3 ? -55 : qint64(1) << 40));
        QVERIFY(!readAck(socket));
        QVERIFY(waitForDisconnect(socket));
    } else {
        if (fault == 0)
            init[init.size() - 1] = char(init.at(init.size() - 1) ^ 0x5a);
        if (fault == 1)
            init = SingleApplicationPrivate::initMessage(helperBlockName(appName + QLatin1Char('x')),
                                                         NewLaunch, 0);
        if (fault == 2)
            init = init.left(1);
        socket.write(header(init.size()));
        // The header is still acknowledged; only the body is refused.
        QVERIFY(readAck(socket));
        socket.write(init);
        QVERIFY(!readAck(socket));
        QVERIFY(waitForDisconnect(socket));
    }
    // Leaves time for any wrongly emitted line to arrive before checking.
    QTest::qWait(100);
    primary.output += primary.process->readAllStandardOutput();
    QVERIFY(!primary.output.contains("instanceStarted"));
    // The primary still serves the next launch.
    Helper second;
    second.start(appName);
    QVERIFY(second.process->waitForFinished(15000));
    QCOMPARE(second.process->exitCode(), 0);
    QVERIFY(primary.waitForLine("instanceStarted", 10000));
    QVERIFY(primary.quit());
}

void SingleApplicationTest::killedPrimaryIsReplaced()
{
    const QString appName = uniqueAppName();
    Helper first;
    first.start(appName);
    QVERIFY(first.waitForLine("primary"));
    // kill() ends the process without any shutdown code, so whatever it recorded stays behind.
    first.process->kill();
    QVERIFY(first.process->waitForFinished(5000));
    QCOMPARE(first.process->exitStatus(), QProcess::CrashExit);

    Helper next;
    next.start(appName);
    QVERIFY2(next.waitForLine("primary", 15000), "the launch after a killed primary did not take over");
    QVERIFY(next.quit());
}

void SingleApplicationTest::launchWaitsForDecidingLaunch()
{
    // While another launch of the same program is deciding, a new one waits for it instead of
    // deciding at the same time.
    const QString appName = uniqueAppName();
    const QByteArray path =
        QFile::encodeName(SingleApplicationPrivate::startupLockPath(helperBlockName(appName), SingleApplication::PerUser));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY2(fd >= 0, path.constData());
    // Holding the startup lock plays a launch that is still deciding.
    QCOMPARE(::flock(fd, LOCK_EX), 0);

    Helper waiting;
    waiting.start(appName);
    QVERIFY(waiting.process->waitForStarted(10000));
    // For 1.5 s while the lock is held, the launch must not decide.
    QVERIFY2(!waiting.waitForLine("primary", 1500), "a launch decided while another was deciding");
    QCOMPARE(waiting.process->state(), QProcess::Running);

    ::flock(fd, LOCK_UN);
    ::close(fd);
    QVERIFY2(waiting.waitForLine("primary"), waiting.process->readAllStandardError().constData());
    QVERIFY(waiting.quit());
}

void SingleApplicationTest::launchesStartedTogether()
{
    // Launches started at the same moment end with exactly one primary; the rest hand over.
    for (int round = 0; round < 3; ++round) {
        const QString appName = uniqueAppName();
        Helper helpers[4];
        for (Helper &helper : helpers)
            helper.start(appName);

        int primaries = 0;
        int handedOver = 0;
        for (Helper &helper : helpers) {
            // A helper that did not become primary must have exited normally with code 0.
            if (helper.waitForLine("primary", 15000)) {
                ++primaries;
                continue;
            }
            QCOMPARE(helper.process->state(), QProcess::NotRunning);
            QCOMPARE(helper.process->exitStatus(), QProcess::NormalExit);
            QCOMPARE(helper.process->exitCode(), 0);
            ++handedOver;
        }
        QCOMPARE(primaries, 1);
        QCOMPARE(handedOver, 3);
        for (Helper &helper : helpers) {
            if (helper.process->state() == QProcess::Running)
                QVERIFY(helper.quit());
        }
    }
}

void SingleApplicationTest::blockTooSmall()
{
    // A block of the right name but too small for the layout is never read or written past
    // its end: the launch reports it and fails.
    const QString appName = uniqueAppName();
    QSharedMemory memory(helperBlockName(appName));
    // 16 bytes under the helper's name; the test creates it first, so the launch finds an existing
    // block.
    QVERIFY2(memory.create(16), qPrintable(memory.errorString()));

    Helper launch;
    launch.start(appName);
    QVERIFY(launch.process->waitForFinished(15000));
    QCOMPARE(launch.process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(launch.process->exitCode(), 1);
    QVERIFY(!launch.process->readAllStandardOutput().contains("primary"));
    QVERIFY(launch.process->readAllStandardError().contains("too small"));
}

void SingleApplicationTest::recordedPrimaryIsTheLaunchItself()
{
    // A block left behind by a process whose id the new launch now has: the id is alive, but
    // it is the launch's own, so nobody would answer it.
    const QString appName = uniqueAppName();
    const QByteArray lockPath =
        QFile::encodeName(SingleApplicationPrivate::startupLockPath(helperBlockName(appName), SingleApplication::PerUser));
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(fd >= 0);
    QCOMPARE(::flock(fd, LOCK_EX), 0); // the launch waits until the block is prepared

    QSharedMemory memory(helperBlockName(appName));
    // The block exists before the launch starts, which waits on the lock until it is filled.
    QVERIFY2(memory.create(int(sizeof(InstanceBlock))), qPrintable(memory.errorString()));
    Helper next;
    next.start(appName);
    QVERIFY(next.process->waitForStarted(10000));

    QVERIFY(memory.lock());
    auto *block = static_cast<InstanceBlock *>(memory.data());
    std::memset(block, 0, sizeof(InstanceBlock));
    block->primary = 1;
    // Records the launch's own process id as the primary.
    block->primaryPid = next.process->processId();
    block->checksum = SingleApplicationPrivate::blockChecksum(block);
    QVERIFY(memory.unlock());
    ::flock(fd, LOCK_UN);
    ::close(fd);

    QVERIFY2(next.waitForLine("primary", 15000), next.process->readAllStandardError().constData());
    QVERIFY(next.quit());
}

void SingleApplicationTest::staleBlock_data()
{
    QTest::addColumn<bool>("consistent");
    QTest::newRow("primary process gone") << true;
    QTest::newRow("checksum does not match") << false;
}

void SingleApplicationTest::staleBlock()
{
    // Another holder keeps the block alive, so only its content can tell that nobody runs.
    QFETCH(bool, consistent);
    const QString appName = uniqueAppName();

    QProcess gone;
    gone.start(QStringLiteral("/bin/true"), QStringList());
    QVERIFY(gone.waitForFinished(5000));
    // processId() can read 0 once the process has ended, so a fixed id is used then.
    const qint64 deadPid = gone.processId() > 0 ? gone.processId() : 999999;

    QSharedMemory memory(helperBlockName(appName));
    QVERIFY2(memory.create(int(sizeof(InstanceBlock))), qPrintable(memory.errorString()));
    QVERIFY(memory.lock());
    auto *block = static_cast<InstanceBlock *>(memory.data());
    std::memset(block, 0, sizeof(InstanceBlock));
    block->primary = 1;
    // The inconsistent case records this live test process but breaks the checksum, so only the
    // checksum shows the block is stale.
    block->primaryPid = consistent ? deadPid : QCoreApplication::applicationPid();
    std::memset(block->primaryUser, 'u', sizeof block->primaryUser); // no terminating NUL
    block->checksum = SingleApplicationPrivate::blockChecksum(block);
    if (!consistent)
        block->checksum ^= 0xffff;
    QVERIFY(memory.unlock());

    Helper next;
    QElapsedTimer timer;
    timer.start();
    next.start(appName);
    QVERIFY2(next.waitForLine("primary", 15000), next.process->readAllStandardError().constData());
    // The test requires a block with a wrong checksum to cost at least 5 s before the launch takes
    // over.
    if (!consistent)
        QVERIFY(timer.elapsed() >= 5000);

    QVERIFY(memory.lock());
    QCOMPARE(block->primary, quint8(1));
    QCOMPARE(block->primaryPid, next.process->processId());
    QCOMPARE(QString::fromUtf8(block->primaryUser), SingleApplication::currentUserName());
    // The launch rewrote the block with its own id, user and a valid checksum.
    QCOMPARE(block->checksum, SingleApplicationPrivate::blockChecksum(block));
    QVERIFY(memory.unlock());

    QVERIFY(next.quit());
    QVERIFY(memory.lock());
    QCOMPARE(block->primary, quint8(0));
    // A clean quit gives up the place: primary is 0 and the id -1.
    QCOMPARE(block->primaryPid, qint64(-1));
    QVERIFY(memory.unlock());
}

LUMORA_TEST(SingleApplicationTest)
#include "tst_singleapplication.moc"
