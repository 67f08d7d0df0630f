#include "testhttpserver.h"

#include <QApplication>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSslSocket>

#include <memory>
#include <zlib.h>

TestHttpServer::TestHttpServer(QObject *parent) : QTcpServer(parent) {}

bool TestHttpServer::start()
{
    // Port 0 lets the system choose a free port; url reads it back through serverPort, so it is
    // only meaningful after this succeeds.
    return listen(QHostAddress::LocalHost, 0);
}

void TestHttpServer::useTls(const QSslCertificate &cert, const QSslKey &privateKey)
{
    tls = true;
    certificate = cert;
    key = privateKey;
}

QString TestHttpServer::url(const QString &path) const
{
    // The host is the literal address that the generated server certificate names in its
    // subjectAltName.
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(serverPort())
        .arg(path);
}

TestRoute TestHttpServer::json(const QByteArray &body)
{
    TestRoute route;
    route.body = body;
    route.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    return route;
}

TestRoute TestHttpServer::redirect(const QByteArray &location, int status)
{
    TestRoute route;
    route.status = status;
    route.headers.append(qMakePair(QByteArray("Location"), location));
    return route;
}

QByteArray TestHttpServer::gzip(const QByteArray &data)
{
    z_stream z {};
    // Window bits of 15 + 16 make zlib wrap the stream in a gzip header and trailer rather than a
    // zlib one.
    if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    // deflateBound plus 64 spare bytes is meant to let one deflate call with Z_FINISH end the
    // stream; if it does not, the result is not Z_STREAM_END and an empty array is returned.
    QByteArray out(int(deflateBound(&z, uLong(data.size()))) + 64, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int result = deflate(&z, Z_FINISH);
    out.resize(int(z.total_out));
    deflateEnd(&z);
    return result == Z_STREAM_END ? out : QByteArray();
}

void TestHttpServer::incomingConnection(qintptr handle)
{
    QTcpSocket *socket = nullptr;
    if (tls) {
        auto *ssl = new QSslSocket(this);
        if (!ssl->setSocketDescriptor(handle)) {
            delete ssl;
            return;
        }
        ssl->setLocalCertificate(certificate);
        ssl->setPrivateKey(key);
        ssl->startServerEncryption();
        socket = ssl;
    } else {
        socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(handle)) {
            delete socket;
            return;
        }
    }
    // Counts the bytes of every connection together, response heads included.
    connect(socket, &QTcpSocket::bytesWritten, this, [this](qint64 bytes) { bytesSent += bytes; });
    // One buffer per connection, shared with the lambda, so a head split over several readyRead
    // signals is joined.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer]() {
        buffer->append(socket->readAll());
        const int end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer->left(end);
        // Whatever follows the blank line, such as a request body, is dropped with the head's
        // buffer.
        buffer->clear();
        answer(socket, head);
    });
    // Sockets are parented to the server, so one that never disconnects is freed with it.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

void TestHttpServer::answer(QTcpSocket *socket, const QByteArray &head)
{
    requestHeads.append(head);
    // For "GET /a?b=1 HTTP/1.1" the path is "/a?b=1", query included, so routes must be keyed with
    // it; a malformed line gives an empty path.
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QByteArray path = requestLine.value(1);
    requestedPaths.append(QString::fromLatin1(path));

    TestRoute route;
    if (routes.contains(path)) {
        route = routes.value(path);
    } else {
        route.status = 404;
        route.body = "not found";
    }
    // The request is still recorded, but nothing is written and the connection stays open.
    if (route.noAnswer)
        return;

    // Only 200 and 404 get their real reason phrase; every other status reads "Status".
    QByteArray response = "HTTP/1.1 " + QByteArray::number(route.status)
                          + (route.status == 200 ? " OK" : route.status == 404 ? " Not Found" : " Status")
                          + "\r\nConnection: close\r\n";
    for (const auto &header : route.headers)
        response += header.first + ": " + header.second + "\r\n";
    // Content-Length states the full body, so with truncateAt 10 on a 100-byte body it promises
    // 100 and sends 10.
    if (route.chunked)
        response += "Transfer-Encoding: chunked\r\n";
    else if (route.sendLength)
        response += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
    response += "\r\n";
    socket->write(response);

    QByteArray body = route.body;
    // Truncation comes before chunk coding, so the chunk size lines match the shortened body.
    if (route.truncateAt >= 0)
        body.truncate(route.truncateAt);
    if (route.chunked) {
        // Pieces of at most 4 KB, each with its size line, and the closing empty chunk.
        QByteArray coded;
        for (int offset = 0; offset < body.size(); offset += 4096) {
            const QByteArray piece = body.mid(offset, 4096);
            // garbledChunk is a piece index: a 10000-byte body gives pieces of 4096, 4096 and 1808
            // bytes (size lines "1000", "1000", "710"), and garbledChunk 1 replaces the second
            // line.
            const QByteArray sizeLine = offset / 4096 == route.garbledChunk
                                            ? QByteArray("fffffffffffffffffffff") // beyond 64 bits
                                            : QByteArray::number(piece.size(), 16);
            coded += sizeLine + "\r\n" + piece + "\r\n";
        }
        if (!route.dropLastChunk)
            coded += "0\r\n\r\n";
        body = coded;
    }

    // Sends a prefix and leaves the socket open, never disconnecting.
    if (route.stallAt >= 0) {
        socket->write(body.left(route.stallAt));
        return;
    }

    if (route.chunkSize <= 0) {
        socket->write(body);
        socket->disconnectFromHost();
        return;
    }

    // Sends the body in pieces with a pause between them.
    auto offset = std::make_shared<int>(0);
    auto *timer = new QTimer(socket);
    QPointer<QTcpSocket> guard(socket);
    connect(timer, &QTimer::timeout, socket, [guard, timer, offset, body, route]() {
        if (!guard)
            return;
        // The first write comes after one delay; a 10-byte body with chunkSize 4 writes 4, 4 and 2
        // bytes, then offset 12 reaches the end and the socket is closed.
        guard->write(body.mid(*offset, route.chunkSize));
        *offset += route.chunkSize;
        if (*offset >= body.size()) {
            timer->stop();
            guard->disconnectFromHost();
        }
    });
    timer->start(route.chunkDelayMs);
}

bool TestCertificates::make()
{
    if (!dir.isValid()) {
        error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString d = dir.path() + QLatin1Char('/');
    {
        QFile ext(d + QStringLiteral("server.ext"));
        if (!ext.open(QIODevice::WriteOnly))
            return false;
        // Gives the server certificate its IP subjectAltName and marks it as no CA; the third
        // command reads this file.
        ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
    }
    // In order: a self-signed CA; a server key and request; the CA signing that request; and a
    // rogue self-signed certificate with the same name and address but no link to the CA, so a
    // client trusting only the CA should refuse it.
    const QList<QStringList> commands = {
        { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
          QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
          QStringLiteral("-keyout"), d + QStringLiteral("ca.key"), QStringLiteral("-out"), d + QStringLiteral("ca.crt"),
          QStringLiteral("-days"), QStringLiteral("3650"), QStringLiteral("-subj"), QStringLiteral("/CN=Lumora Test CA") },
        { QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
          QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
          d + QStringLiteral("server.key"), QStringLiteral("-out"), d + QStringLiteral("server.csr"),
          QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1") },
        { QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), d + QStringLiteral("server.csr"),
          QStringLiteral("-CA"), d + QStringLiteral("ca.crt"), QStringLiteral("-CAkey"), d + QStringLiteral("ca.key"),
          QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), d + QStringLiteral("server.crt"),
          QStringLiteral("-days"), QStringLiteral("3650"), QStringLiteral("-extfile"), d + QStringLiteral("server.ext") },
        { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
          QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
          QStringLiteral("-keyout"), d + QStringLiteral("rogue.key"), QStringLiteral("-out"), d + QStringLiteral("rogue.crt"),
          QStringLiteral("-days"), QStringLiteral("3650"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
          QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1") },
    };
    for (const QStringList &arguments : commands) {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"), arguments);
        // If openssl cannot start or runs past 30 s, waitForFinished fails and error holds
        // whatever it wrote to stderr, possibly nothing.
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
            error = QString::fromLocal8Bit(openssl.readAllStandardError());
            return false;
        }
    }
    auto readFile = [&](const QString &name) {
        QFile f(d + name);
        // A failed open gives empty bytes, which the null checks below catch.
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    ca = QSslCertificate(readFile(QStringLiteral("ca.crt")));
    server = QSslCertificate(readFile(QStringLiteral("server.crt")));
    serverKey = QSslKey(readFile(QStringLiteral("server.key")), QSsl::Ec);
    rogue = QSslCertificate(readFile(QStringLiteral("rogue.crt")));
    rogueKey = QSslKey(readFile(QStringLiteral("rogue.key")), QSsl::Ec);
    if (ca.isNull() || server.isNull() || serverKey.isNull() || rogue.isNull() || rogueKey.isNull()) {
        error = QStringLiteral("could not load the generated certificates");
        return false;
    }
    return true;
}

BoxAnswerer::BoxAnswerer(QList<QMessageBox::StandardButton> list) : answers(std::move(list))
{
    connect(&timer, &QTimer::timeout, this, &BoxAnswerer::poll);
    timer.start(20);
}

BoxAnswerer::~BoxAnswerer() = default;

void BoxAnswerer::poll()
{
    // holdWhile lets a test keep boxes unanswered while its condition holds.
    if (holdWhile && holdWhile())
        return;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (!box || !box->isVisible())
            continue;
        seen.append({ box->windowTitle(), box->text(), box->informativeText(), box->icon() });
        QAbstractButton *button = nullptr;
        // Answers are consumed in order, one per box; if a box lacks the asked button, the escape
        // button, then the first button, then reject stand in.
        if (!answers.isEmpty())
            button = box->button(answers.takeFirst());
        if (!button)
            button = box->escapeButton();
        if (!button && !box->buttons().isEmpty())
            button = box->buttons().first();
        if (button)
            button->click();
        else
            box->reject();
        // The next box, such as one opened by this click, waits for the next 20 ms tick.
        return; // one box per tick
    }
}
