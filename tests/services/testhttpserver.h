#pragma once

// A small HTTP(S) server on 127.0.0.1 for the updater tests: serves fixed routes, optionally
// slowly, truncated or without a length, and records the requests it got.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMessageBox>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

struct TestRoute
{
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool sendLength = true;  // Content-Length header
    int truncateAt = -1;     // close the connection after this many body bytes
    int chunkSize = 0;       // 0: all at once
    int chunkDelayMs = 0;
    bool chunked = false;    // chunked transfer coding (no Content-Length)
    bool dropLastChunk = false; // end a chunked body without its closing empty chunk
    int garbledChunk = -1;   // chunked: this chunk's size line (counted from 0) cannot be read
    bool noAnswer = false;   // read the request and never answer it
    int stallAt = -1;        // send this many body bytes, then nothing more, leaving the connection open
};

class TestHttpServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit TestHttpServer(QObject *parent = nullptr);

    bool start();
    void useTls(const QSslCertificate &certificate, const QSslKey &key);
    QString url(const QString &path) const; // http(s)://127.0.0.1:port + path

    void setRoute(const QByteArray &path, const TestRoute &route) { routes.insert(path, route); }
    static TestRoute json(const QByteArray &body);
    static TestRoute redirect(const QByteArray &location, int status = 302);
    // data in the gzip format, as a server sends it with "Content-Encoding: gzip"
    static QByteArray gzip(const QByteArray &data);

    QList<QByteArray> requestHeads; // request line and headers of every request
    QStringList requestedPaths;
    qint64 bytesSent = 0; // everything handed to the system, heads and bodies of all requests
    int requestCount(const QString &path) const { return requestedPaths.count(path); }

protected:
    void incomingConnection(qintptr handle) override;

private:
    void answer(QTcpSocket *socket, const QByteArray &head);

    QMap<QByteArray, TestRoute> routes;
    bool tls = false;
    QSslCertificate certificate;
    QSslKey key;
};

// Test certificates made with openssl at run time: a test CA with a server certificate for
// 127.0.0.1, and a self-signed certificate that no CA vouches for.
struct TestCertificates
{
    QTemporaryDir dir;
    QSslCertificate ca;
    QSslCertificate server;
    QSslKey serverKey;
    QSslCertificate rogue;
    QSslKey rogueKey;
    QString error;
    bool make();
};

// Answers the application's modal message boxes as they come up and records what they said.
class BoxAnswerer : public QObject
{
    Q_OBJECT
public:
    // Boxes are answered in order from answers; when it runs out, with their escape button.
    explicit BoxAnswerer(QList<QMessageBox::StandardButton> answers = {});
    ~BoxAnswerer() override;

    struct Seen
    {
        QString title;
        QString text;
        QString informative;
        QMessageBox::Icon icon;
    };
    QList<Seen> seen;
    // While this returns true, open boxes are left as they are.
    std::function<bool()> holdWhile;

private:
    void poll();
    QList<QMessageBox::StandardButton> answers;
    QTimer timer;
};
