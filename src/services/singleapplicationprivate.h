#pragma once

#include "services/singleapplication.h"

#include <QMap>
#include <QObject>

#include <cstddef>

class QLocalServer;
class QLocalSocket;
class QSharedMemory;

// The shared-memory block that marks the primary instance, in the machine's byte order.
struct InstanceBlock
{
    quint8 primary;
    quint8 padding1[3];
    quint32 secondary;
    qint64 primaryPid;
    char primaryUser[128];
    quint16 checksum;
    quint8 padding2[6];
};
static_assert(sizeof(InstanceBlock) == 152, "the block layout is shared between processes");
static_assert(offsetof(InstanceBlock, checksum) == 144, "the checksum covers the first 144 bytes");

enum ConnectionKind : quint8 {
    NewLaunch = 1,
    SecondaryLaunch = 2,
    MessageConnection = 3,
};

enum ReadStage : quint8 {
    InitHeader = 0,
    InitBody = 1,
    MessageHeader = 2,
    MessageBody = 3,
};

struct ClientState
{
    qint64 messageLength = 0;
    quint32 instanceId = 0;
    ReadStage stage = InitHeader;
};

class SingleApplicationPrivate : public QObject
{
    Q_OBJECT
public:
    // Longest frame the primary accepts; longer or negative lengths close the connection.
    static constexpr qint64 maxFrameLength = 16 * 1024 * 1024;
    // Longest wait for another launch's start-up decision; longer than any decision takes,
    // including the wait on a block left inconsistent.
    static constexpr int startupLockTimeout = 15000;

    explicit SingleApplicationPrivate(SingleApplication *owner);
    ~SingleApplicationPrivate() override;

    // The block and server name for one program identity: SHA-256 over the identity, in
    // Base64 with "/" replaced by "_".
    static QString blockName(const QString &appName, const QString &organisation,
                             const QString &domain, const QStringList &userData,
                             const QString &version, const QString &programPath,
                             const QString &userName, SingleApplication::InstanceOptions options);
    static quint16 blockChecksum(const InstanceBlock *block);
    // The user's own folder for the start-up lock and the socket: $XDG_RUNTIME_DIR, else a
    // folder made with mode 0700; empty when no such folder can be had.
    static QString runtimeFolder();
    // The file whose lock lets one launch of a block decide at a time.
    static QString startupLockPath(const QString &blockName,
                                   SingleApplication::InstanceOptions options);
    // What the primary's server listens on: a path in the runtime folder, short enough for a
    // socket address.
    static QString serverPath(const QString &blockName, SingleApplication::InstanceOptions options);
    // Launches that find a primary and cannot reach it decide again this many times in all.
    static constexpr int handOverAttempts = 3;
    // The init message a connecting instance sends first.
    static QByteArray initMessage(const QString &blockName, ConnectionKind kind, quint32 instance);

    void computeServerName();
    quint16 memoryChecksum() const;
    bool blockConsistent() const;
    void resetMemoryBlock();
    void becomePrimary();
    void registerSecondary();
    bool openPrimaryConnection(int timeout, ConnectionKind kind);
    bool sendMessageFrames(int timeout, const QByteArray &body);
    bool sendFrameWithAck(int timeout, const QByteArray &bytes);
    bool hasCompleteFrame(QLocalSocket *socket) const;
    void readFrameHeader(QLocalSocket *socket, ReadStage next);
    void readInitBody(QLocalSocket *socket);
    void addUserData(const QString &data);
    bool recordedPrimaryIsGone() const;
    bool lockStartup(int timeout);
    void unlockStartup();
    // Closes the connection to the primary, so the next attempt starts afresh.
    void dropConnection();

    InstanceBlock *block() const;

    SingleApplication *owner;
    QSharedMemory *memory = nullptr;
    QLocalSocket *socket = nullptr;
    QLocalServer *server = nullptr;
    quint32 instanceNumber = 0;
    // Set once this instance became primary; stays set after it gave its place up at exit.
    bool primaryRole = false;
    QString name;
    QString socketPath;
    SingleApplication::InstanceOptions options;
    QMap<QLocalSocket *, ClientState> clients;
    QStringList userData;
    int startupLock = -1;

public slots:
    // Gives up the primary's place: closes the server and clears the block's primary fields.
    void releasePrimary();
    void slotConnectionEstablished();
    void slotDataAvailable(QLocalSocket *socket, uint instanceId);
    void slotClientConnectionClosed(QLocalSocket *socket, uint instanceId);
};
