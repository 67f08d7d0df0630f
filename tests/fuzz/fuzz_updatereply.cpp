// libFuzzer target for what the updater takes from a server's answer to an update check: the
// body in any content encoding (undone within the size limit, piece by piece as the downloader
// does it too), the update document, and what comes of its entry: the version shown and
// compared, the addresses opened or followed, the name the download is saved under.
//
//   CXX=clang++ cmake -S . -B build-fuzz -DLUMORA_FUZZ=ON -DLUMORA_SANITIZE=ON -DLUMORA_BUILD_TESTS=OFF
//   cmake --build build-fuzz --target fuzz_updatereply
//   mkdir -p corpus-update && build-fuzz/tests/fuzz/fuzz_updatereply --make-seeds=corpus-update
//   build-fuzz/tests/fuzz/fuzz_updatereply -max_len=200000 -max_total_time=1200 corpus-update
//
// An input's first five bytes choose the encoding, whether the body is sent as it is or
// compressed here first (whole, cut short or followed by junk), the piece size, the size limit,
// and the platform and channel whose entry is read; the rest is the body.
#include "services/contentdecoder.h"
#include "services/downloader.h"
#include "services/updatedocument.h"
#include "services/updater.h"
#include "services/webaddress.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QUrl>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char *what)
{
    std::fprintf(stderr, "fuzz_updatereply: %s\n", what);
    std::abort();
}

// zlib's deflate with a gzip (gzip true) or zlib wrapper.
QByteArray compressed(const QByteArray &data, bool gzip)
{
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        fail("deflateInit2");
    QByteArray out(int(deflateBound(&z, uLong(data.size()))) + 64, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        fail("deflate");
    out.resize(int(z.total_out));
    deflateEnd(&z);
    return out;
}

// The body fed to a ContentDecoder in pieces of `piece` bytes; false when it refused or the
// stream is not whole.
bool decodeInPieces(const QByteArray &encoding, const QByteArray &body, int piece, qint64 limit, QByteArray *out)
{
    ContentDecoder decoder(encoding);
    if (!decoder.isSupported())
        return false;
    out->clear();
    const auto sink = [out, limit](const char *data, qint64 size) {
        if (out->size() + size > limit)
            return false;
        out->append(data, int(size));
        return true;
    };
    for (int at = 0; at < body.size(); at += piece)
        if (!decoder.feed(body.mid(at, piece), sink))
            return false;
    return decoder.isComplete();
}

void checkEntry(const UpdateDocument::Entry &entry)
{
    const QString shown = UpdateDocument::shownVersion(entry.latestVersion);
    if (shown.size() > 65 || (shown.size() < entry.latestVersion.size() && shown.size() > 1
                              && shown.at(shown.size() - 2).isHighSurrogate()))
        fail("shown version too long or cut inside a character");

    // Comparing with the installed version goes one way at most.
    const QString installed = QStringLiteral("2.4.1");
    if (Updater::isVersionNewer(entry.latestVersion, installed) && Updater::isVersionNewer(installed, entry.latestVersion))
        fail("each version newer than the other");
    if (Updater::isVersionNewer(entry.latestVersion, entry.latestVersion))
        fail("a version newer than itself");

    // The document came over https: nothing it names may take the program to plain http.
    const QUrl document(QStringLiteral("https://updates.orvalen.example/lumora/updates.json"));
    for (const QString &address : {entry.openUrl, entry.downloadUrl}) {
        const QUrl url(address, QUrl::StrictMode);
        if (isWebAddress(url) && (url.host().isEmpty() || !url.isValid()))
            fail("a web address without a host");
        const QUrl next = document.resolved(url);
        if (isFollowableRedirect(document, next) && next.scheme().toLower() != QLatin1String("https"))
            fail("a redirect from https to another scheme followed");
    }

    // The name the download would be saved under stays in the updates folder.
    const QString name = Downloader::safeFileName(entry.downloadUrl.split(QLatin1Char('/')).last());
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')) || name.contains(QChar(0))
        || QFile::encodeName(name + QStringLiteral(".part")).size() > 255)
        fail("an unsafe file name for the download");
}

void makeSeeds(const QString &folder)
{
    QDir().mkpath(folder);
    const auto write = [&](const char *name, uint8_t encoding, uint8_t mode, const QByteArray &body) {
        QFile file(QDir(folder).filePath(QLatin1String(name)));
        // Pieces of 260 bytes, the full limit, the "linux" entries of channel 0.
        const char head[5] = {char(encoding), char(mode), 7, 0, 0};
        const QByteArray bytes = QByteArray(head, 5) + body;
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            fail("cannot write a seed");
    };
    const QByteArray document =
        "{\"linux\": [{\"module-name\": \"Lumora\", \"channel\": 0, \"latest-version\": \"2.5.0\","
        " \"download-url\": \"https://downloads.orvalen.example/lumora/Lumora-2.5.0.AppImage\","
        " \"changelog\": \"Faster thumbnails\", \"mandatory-update\": false},"
        " {\"module-name\": \"Lumora\", \"channel\": 1, \"latest-version\": \"2.6.0-beta\","
        " \"open-url\": \"https://www.orvalen.example/beta\"}]}";
    write("plain", 0, 0, document);
    write("gzip", 1, 1, document);
    write("deflate", 2, 1, document);
    write("gzip-cut", 1, 2, document);
    write("gzip-junk", 1, 3, document);
    write("not-json", 0, 0, "<html><body>502 Bad Gateway</body></html>");
    write("odd-entries", 0, 0,
          "{\"linux\": [1, \"x\", null, {\"module-name\": \"Lumora\", \"channel\": 1e300,"
          " \"latest-version\": \"9.9.9.9.9.9\", \"download-url\": \"http://x/../..\"}]}");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // libFuzzer leaves flags that start with "--" alone.
    for (int i = 1; i < *argc; ++i) {
        const QByteArray arg((*argv)[i]);
        if (arg.startsWith("--make-seeds=")) {
            makeSeeds(QFile::decodeName(arg.mid(int(sizeof("--make-seeds=")) - 1)));
            std::exit(0);
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 5 || size > (1 << 20))
        return 0;
    static const char *const encodings[] = {"", "gzip", "deflate", "x-gzip", " GZip ", "identity", "br", "gzip, gzip"};
    const QByteArray encoding(encodings[data[0] % 8]);
    const int mode = data[1] % 4; // 0: the body as it is; 1: compressed whole; 2: cut short; 3: junk behind
    const int piece = 1 + data[2] * 37;
    const qint64 limit = data[3] < 128 ? Updater::maxDocumentSize : qint64(data[3]) * 16;
    const QByteArray plain(reinterpret_cast<const char *>(data) + 5, int(size - 5));

    QByteArray body = plain;
    const bool zlibEncoding = encoding.trimmed().toLower() == "gzip" || encoding == "x-gzip" || encoding == "deflate";
    if (mode > 0 && zlibEncoding) {
        body = compressed(plain, encoding != "deflate");
        if (mode == 2)
            body.chop(1 + data[2] % std::max(1, body.size()));
        else if (mode == 3)
            body.append(char(data[2]));
    }

    QByteArray whole = body;
    const bool decoded = UpdateDocument::decode(encoding, whole, limit);
    if (decoded && whole.size() > limit)
        fail("a document decoded beyond the limit");
    if (mode == 1 && zlibEncoding && plain.size() <= limit && (!decoded || whole != plain))
        fail("a whole compressed document not decoded to what was compressed");
    if ((mode == 2 || mode == 3) && zlibEncoding && decoded)
        fail("a cut or overlong compressed document taken");

    // Piece by piece (as the downloader feeds it) the decoder comes to the same result.
    QByteArray pieces;
    const bool piecewise = decodeInPieces(encoding, body, piece, limit, &pieces);
    if (piecewise != decoded || (decoded && pieces != whole))
        fail("the same body decoded differently in pieces");

    if (!decoded)
        return 0;
    static const char *const platforms[] = {"linux", "windows", "osx", ""};
    UpdateDocument::Entry entry;
    UpdateDocument::readEntry(whole, QLatin1String(platforms[data[4] % 4]), QStringLiteral("Lumora"),
                              (data[4] >> 2) % 3, &entry);
    checkEntry(entry);
    return 0;
}
