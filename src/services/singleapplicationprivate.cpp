#include "services/singleapplicationprivate.h"

#include "services/serviceslog.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSharedMemory>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr char ack = '\n';

int remaining(int budget, const QElapsedTimer &timer)
{
    return int(qMax<qint64>(0, budget - timer.elapsed()));
}

// A folder of this user's own that nobody else can enter. With tighten, one of ours with
// looser rights is made private; anything else (another owner, a link, a file) is not used.
bool isPrivateFolder(const QByteArray &path, bool tighten)
{
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    if ((info.st_mode & 077) == 0)
        return true;
    return tighten && ::chmod(path.constData(), 0700) == 0;
}

// Makes (when missing) and checks a private folder.
bool makePrivateFolder(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return isPrivateFolder(path, true);
}

// Whether a socket can be made at path: the address has a fixed size, and Qt first makes the
// socket in a new folder beside it ("XXXXXX/s") when access rights are asked for.
bool socketPathFits(const QString &path)
{
    const int limit = int(sizeof(sockaddr_un::sun_path)) - 1;
    const QByteArray full = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    return full.size() <= limit && folder.size() + 9 <= limit;
}

} // namespace

SingleApplicationPrivate::SingleApplicationPrivate(SingleApplication *owner)
    : QObject(nullptr), owner(owner)
{
}

SingleApplicationPrivate::~SingleApplicationPrivate()
{
    dropConnection();
    if (memory) {
        // Leaving the block (and perhaps removing it) waits for a launch that is deciding.
        if (startupLock < 0)
            lockStartup(startupLockTimeout);
        releasePrimary();
        delete memory;
        memory = nullptr;
    }
    unlockStartup();
}

void SingleApplicationPrivate::dropConnection()
{
    if (!socket)
        return;
    socket->abort();
    delete socket;
    socket = nullptr;
}

void SingleApplicationPrivate::releasePrimary()
{
    if (!server || !memory)
        return;
    const bool tookLock = startupLock < 0 && lockStartup(startupLockTimeout);
    memory->lock();
    server->close();
    delete server;
    server = nullptr;
    InstanceBlock *b = block();
    if (b) {
        b->primary = 0;
        b->primaryPid = -1;
        b->primaryUser[0] = '\0';
        b->checksum = blockChecksum(b);
    }
    memory->unlock();
    if (tookLock)
        unlockStartup();
}

QString SingleApplicationPrivate::blockName(const QString &appName, const QString &organisation,
                                            const QString &domain, const QStringList &userData,
                                            const QString &version, const QString &programPath,
                                            const QString &userName,
                                            SingleApplication::InstanceOptions options)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData("SingleApplication", 17);
    hash.addData(appName.toUtf8());
    hash.addData(organisation.toUtf8());
    hash.addData(domain.toUtf8());
    if (!userData.isEmpty())
        hash.addData(userData.join(QString()).toUtf8());
    if (!(options & SingleApplication::IgnoreAppVersion))
        hash.addData(version.toUtf8());
    if (!(options & SingleApplication::IgnoreAppPath))
        hash.addData(programPath.toLower().toUtf8());
    if (options & SingleApplication::PerUser)
        hash.addData(userName.toUtf8());

    QByteArray encoded = hash.result().toBase64();
    encoded.replace('/', '_');
    return QString::fromLatin1(encoded);
}

quint16 SingleApplicationPrivate::blockChecksum(const InstanceBlock *block)
{
    return qChecksum(reinterpret_cast<const char *>(block), offsetof(InstanceBlock, checksum));
}

QByteArray SingleApplicationPrivate::initMessage(const QString &blockName, ConnectionKind kind,
                                                 quint32 instance)
{
    QByteArray message;
    QDataStream stream(&message, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_6);
    stream << blockName.toLatin1();
    stream << quint8(kind);
    stream << instance;
    stream << qChecksum(message.constData(), uint(message.size()));
    return message;
}

void SingleApplicationPrivate::computeServerName()
{
    name = blockName(QCoreApplication::applicationName(), QCoreApplication::organizationName(),
                     QCoreApplication::organizationDomain(), userData,
                     QCoreApplication::applicationVersion(),
                     QCoreApplication::applicationFilePath(),
                     SingleApplication::currentUserName(), options);
    socketPath = serverPath(name, options);
}

QString SingleApplicationPrivate::runtimeFolder()
{
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && xdg.startsWith('/') && isPrivateFolder(xdg, false))
        return QFile::decodeName(xdg);
    const QString own = QStringLiteral("/lumora-%1").arg(::geteuid());
    for (const QString &base : { QDir::tempPath(), QStringLiteral("/tmp") }) {
        if (makePrivateFolder(base + own))
            return base + own;
    }
    const QString home = QDir::homePath();
    if (makePrivateFolder(home + QStringLiteral("/.lumora-runtime")))
        return home + QStringLiteral("/.lumora-runtime");
    return QString();
}

QString SingleApplicationPrivate::startupLockPath(const QString &blockName,
                                                  SingleApplication::InstanceOptions options)
{
    const QString lockName = QStringLiteral("lumora-instance-") + blockName + QStringLiteral(".lock");
    // A block that all users share needs a place that all users reach.
    if (!(options & SingleApplication::PerUser))
        return QDir::tempPath() + QLatin1Char('/') + lockName;
    const QString folder = runtimeFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + lockName;
}

QString SingleApplicationPrivate::serverPath(const QString &blockName,
                                             SingleApplication::InstanceOptions options)
{
    // The bare name puts the socket in the temporary folder, which is the shared place.
    if (!(options & SingleApplication::PerUser))
        return blockName;
    // Socket addresses are short (108 bytes on Linux): a long folder gets a shorter name,
    // and a folder too long even for that is replaced by one directly in /tmp.
    const QString shortName = blockName.left(16);
    const QString folder = runtimeFolder();
    if (!folder.isEmpty()) {
        for (const QString &candidate : { folder + QLatin1Char('/') + blockName,
                                          folder + QLatin1Char('/') + shortName }) {
            if (socketPathFits(candidate))
                return candidate;
        }
    }
    const QString fallback = QStringLiteral("/tmp/lumora-%1").arg(::geteuid());
    if (makePrivateFolder(fallback))
        return fallback + QLatin1Char('/') + shortName;
    return blockName;
}

// The block's own system lock cannot keep two launches apart on its own: creating a block
// resets that lock to free even while another process holds it, which is exactly what two
// launches started together do. So launches of one block also take a file lock around their
// whole decision, and the primary around leaving the block. The kernel drops a file lock
// with its holder, so a crashed launch never blocks the next; a lock held for longer than
// timeout (by a hung or hostile process) is passed over rather than waited on for ever.
bool SingleApplicationPrivate::lockStartup(int timeout)
{
    const QString lockPath = startupLockPath(name, options);
    if (lockPath.isEmpty()) {
        qCWarning(lumoraSingleApplication,
                  "SingleApplication: No private folder for the start-up lock.");
        return false;
    }
    const QByteArray path = QFile::encodeName(lockPath);
    const mode_t mode = (options & SingleApplication::PerUser) ? 0600 : 0666;
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0)
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        qCWarning(lumoraSingleApplication, "SingleApplication: Unable to open the start-up lock %s: %s",
                  path.constData(), std::strerror(errno));
        return false;
    }
    // Someone else's file could be held by them for as long as they like.
    struct stat info {};
    if ((options & SingleApplication::PerUser)
        && (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid() || !S_ISREG(info.st_mode))) {
        qCWarning(lumoraSingleApplication,
                  "SingleApplication: Not using the start-up lock %s: it is not this user's file.",
                  path.constData());
        ::close(fd);
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || timer.elapsed() >= timeout) {
            qCWarning(lumoraSingleApplication, "SingleApplication: Unable to take the start-up lock %s: %s",
                      path.constData(), std::strerror(errno));
            ::close(fd);
            return false;
        }
        SingleApplication::pauseRandomly();
    }
    startupLock = fd;
    return true;
}

void SingleApplicationPrivate::unlockStartup()
{
    if (startupLock < 0)
        return;
    ::flock(startupLock, LOCK_UN);
    ::close(startupLock);
    startupLock = -1;
}

InstanceBlock *SingleApplicationPrivate::block() const
{
    return memory ? static_cast<InstanceBlock *>(memory->data()) : nullptr;
}

quint16 SingleApplicationPrivate::memoryChecksum() const
{
    return blockChecksum(block());
}

bool SingleApplicationPrivate::blockConsistent() const
{
    return block()->checksum == memoryChecksum();
}

void SingleApplicationPrivate::resetMemoryBlock()
{
    InstanceBlock *b = block();
    b->primary = 0;
    b->secondary = 0;
    b->primaryPid = -1;
    b->primaryUser[0] = '\0';
    b->checksum = blockChecksum(b);
}

bool SingleApplicationPrivate::recordedPrimaryIsGone() const
{
    const qint64 pid = block()->primaryPid;
    // This launch has not become primary yet, so a record of its own id is left over from a
    // process that had the same id before (common when ids are handed out afresh, as in a
    // new container).
    if (pid <= 0 || pid != qint64(pid_t(pid)) || pid == QCoreApplication::applicationPid())
        return true;
    errno = 0;
    const bool signalled = ::kill(pid_t(pid), 0) == 0;
    const int signalError = errno;
    if (!signalled && signalError == ESRCH)
        return true;
    // The primary of a block per user runs as this user; a process of someone else under the
    // recorded id came after it.
    if (!(options & SingleApplication::PerUser))
        return false;
    struct stat info {};
    const QByteArray procEntry = "/proc/" + QByteArray::number(pid);
    if (::stat(procEntry.constData(), &info) == 0)
        return info.st_uid != ::geteuid();
    return !signalled && signalError == EPERM;
}

void SingleApplicationPrivate::becomePrimary()
{
    InstanceBlock *b = block();
    b->primary = 1;
    b->primaryPid = QCoreApplication::applicationPid();
    const QByteArray user = SingleApplication::currentUserName().toUtf8().left(
        int(sizeof(b->primaryUser)) - 1);
    std::memcpy(b->primaryUser, user.constData(), size_t(user.size()));
    b->primaryUser[user.size()] = '\0';
    b->checksum = blockChecksum(b);
    instanceNumber = 0;
    primaryRole = true;

    QLocalServer::removeServer(socketPath);
    server = new QLocalServer();
    server->setSocketOptions((options & SingleApplication::PerUser)
                                 ? QLocalServer::UserAccessOption
                                 : QLocalServer::WorldAccessOption);
    if (!server->listen(socketPath)) {
        qCWarning(lumoraSingleApplication, "SingleApplication: Unable to listen on the instance channel: %s",
                  qUtf8Printable(server->errorString()));
    }
    connect(server, &QLocalServer::newConnection, this,
            &SingleApplicationPrivate::slotConnectionEstablished);
    // Once the event loop has ended nothing answers a launch any more: give the place up then,
    // not when the application object goes, so a launch in between becomes the new primary.
    connect(owner, &QCoreApplication::aboutToQuit, this, &SingleApplicationPrivate::releasePrimary);
}

void SingleApplicationPrivate::registerSecondary()
{
    InstanceBlock *b = block();
    b->secondary += 1;
    b->checksum = blockChecksum(b);
    instanceNumber = b->secondary;
}

bool SingleApplicationPrivate::openPrimaryConnection(int timeout, ConnectionKind kind)
{
    QElapsedTimer timer;
    timer.start();
    if (!socket)
        socket = new QLocalSocket();
    if (socket->state() == QLocalSocket::ConnectedState)
        return true;

    for (;;) {
        SingleApplication::pauseRandomly();
        if (socket->state() != QLocalSocket::ConnectingState)
            socket->connectToServer(socketPath, QIODevice::ReadWrite);
        if (socket->state() == QLocalSocket::ConnectingState)
            socket->waitForConnected(remaining(timeout, timer));
        if (socket->state() == QLocalSocket::ConnectedState)
            break;
        if (timer.elapsed() >= timeout)
            return false;
    }

    return sendMessageFrames(remaining(timeout, timer), initMessage(name, kind, instanceNumber));
}

bool SingleApplicationPrivate::sendMessageFrames(int timeout, const QByteArray &body)
{
    QElapsedTimer timer;
    timer.start();
    QByteArray header;
    QDataStream stream(&header, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_6);
    stream << qint64(body.size());
    if (!sendFrameWithAck(remaining(timeout, timer), header))
        return false;
    return sendFrameWithAck(remaining(timeout, timer), body);
}

bool SingleApplicationPrivate::sendFrameWithAck(int timeout, const QByteArray &bytes)
{
    socket->write(bytes);
    socket->flush();
    if (socket->bytesAvailable() <= 0 && !socket->waitForReadyRead(qMax(0, timeout)))
        return false;
    char answer = 0;
    return socket->read(&answer, 1) == 1;
}

bool SingleApplicationPrivate::hasCompleteFrame(QLocalSocket *client) const
{
    const auto it = clients.constFind(client);
    if (it == clients.constEnd())
        return false;
    return client->bytesAvailable() >= it->messageLength;
}

void SingleApplicationPrivate::readFrameHeader(QLocalSocket *client, ReadStage next)
{
    const auto it = clients.find(client);
    if (it == clients.end() || client->bytesAvailable() < qint64(sizeof(qint64)))
        return;

    QDataStream stream(client);
    stream.setVersion(QDataStream::Qt_5_6);
    qint64 length = 0;
    stream >> length;
    if (stream.status() != QDataStream::Ok || length < 0 || length > maxFrameLength) {
        qCWarning(lumoraSingleApplication, "SingleApplication: Refusing a frame of %lld bytes.",
                  static_cast<long long>(length));
        client->close();
        return;
    }
    it->messageLength = length;
    it->stage = next;
    client->write(&ack, 1);
}

void SingleApplicationPrivate::readInitBody(QLocalSocket *client)
{
    if (!hasCompleteFrame(client))
        return;
    ClientState &state = clients[client];
    const QByteArray bytes = client->read(state.messageLength);

    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_5_6);
    QByteArray sentName;
    quint8 kind = 0;
    quint32 instance = 0;
    quint16 checksum = 0;
    stream >> sentName >> kind >> instance >> checksum;

    const bool valid = stream.status() == QDataStream::Ok && bytes.size() >= 2
                       && QString::fromLatin1(sentName) == name
                       && checksum == qChecksum(bytes.constData(), uint(bytes.size() - 2));
    if (!valid) {
        client->close();
        return;
    }

    state.instanceId = instance;
    state.stage = MessageHeader;
    if (kind == NewLaunch
        || (kind == SecondaryLaunch && (options & SingleApplication::NotifySecondary))) {
        emit owner->instanceStarted();
    }
    client->write(&ack, 1);
}

void SingleApplicationPrivate::addUserData(const QString &data)
{
    userData.append(data);
}

void SingleApplicationPrivate::slotConnectionEstablished()
{
    QLocalSocket *client = server->nextPendingConnection();
    if (!client)
        return;
    clients[client] = ClientState();

    connect(client, &QLocalSocket::aboutToClose, this, [this, client]() {
        slotClientConnectionClosed(client, clients[client].instanceId);
    });
    connect(client, &QLocalSocket::disconnected, client, &QLocalSocket::deleteLater);
    connect(client, &QObject::destroyed, this, [this, client]() { clients.remove(client); });
    connect(client, &QLocalSocket::readyRead, this, [this, client]() {
        // A client may send more than one frame at once; work until nothing moves.
        for (;;) {
            if (!clients.contains(client) || !client->isOpen())
                return;
            const ClientState before = clients[client];
            const qint64 available = client->bytesAvailable();
            switch (before.stage) {
            case InitHeader:
                readFrameHeader(client, InitBody);
                break;
            case InitBody:
                readInitBody(client);
                break;
            case MessageHeader:
                readFrameHeader(client, MessageBody);
                break;
            case MessageBody:
                slotDataAvailable(client, before.instanceId);
                break;
            }
            if (!clients.contains(client) || !client->isOpen())
                return;
            const ClientState &after = clients[client];
            if (after.stage == before.stage && client->bytesAvailable() == available)
                return;
        }
    });
}

void SingleApplicationPrivate::slotDataAvailable(QLocalSocket *client, uint instanceId)
{
    if (!hasCompleteFrame(client))
        return;
    ClientState &state = clients[client];
    const QByteArray message = client->read(state.messageLength);
    state.stage = MessageHeader;
    emit owner->receivedMessage(instanceId, message);
    if (client->isOpen())
        client->write(&ack, 1);
}

void SingleApplicationPrivate::slotClientConnectionClosed(QLocalSocket *client, uint instanceId)
{
    // Only a message body still waiting counts; the rest of a half-sent init is dropped.
    const auto it = clients.constFind(client);
    if (it != clients.constEnd() && it->stage == MessageBody && client->bytesAvailable() > 0)
        slotDataAvailable(client, instanceId);
}
