/*
 * Tests DocumentInfo and IQImageFile, the per-file records that report a file's kind, format, MIME
 * type and orientation transformation from its bytes rather than its name, plus readability and
 * frame facts. Input comes either from committed fixtures found through LumoraTest::dataPath or
 * from bytes built here: Qt-encoded images, hand-made PNG chunks and WebP headers, written into
 * the test object's temporary directory. DocumentInfoTest covers the sniff, the PNG acTL check,
 * paths that are not files, file facts with refresh and detect, and facts read lazily and once
 * across threads. ImageFileTest covers frame facts, a canRead answer fixed by its first call,
 * several threads asking at once, and that thousands of records hold no descriptors open.
 */
#include "support/testregistry.h"

#include "debuglines.h"

#include "imageio/documentinfo.h"
#include "imageio/iqimagefile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Saves a solid-colour image (8x6 unless told otherwise) through Qt's own writer, so each test
// gets genuine bytes of that format instead of a hand-written header.
QByteArray encoded(const char *format, const QSize &size = QSize(8, 6))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(20, 120, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Whole contents of a committed data file, or empty when it cannot be opened; rows that need it
// check for emptiness with QVERIFY.
QByteArray fixtureBytes(const QString &name)
{
    QFile file(LumoraTest::dataPath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Bitwise reflected CRC-32, the checksum every PNG chunk ends with; without a correct one a reader
// could reject the spliced chunks for their checksum rather than their content.
quint32 crc32(const QByteArray &bytes)
{
    // The register starts at all ones and is inverted at the end, as CRC-32 requires.
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= uchar(c);
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is XORed in only for a set bit, without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Most significant byte first, the order of PNG lengths and checksums: 13 gives 00 00 00 0d.
QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (24 - 8 * i)) & 0xff);
    return bytes;
}

// Least significant byte first, the order of RIFF sizes in WebP: 10 gives 0a 00 00 00.
QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (8 * i)) & 0xff);
    return bytes;
}

QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    // The length counts the data only and the checksum covers type plus data, so the 8 data bytes
    // of acTL make a 20-byte chunk.
    return bigEndian32(quint32(data.size())) + type + data + bigEndian32(crc32(type + data));
}

// An acTL chunk: two frames, endless looping.
QByteArray actlChunk()
{
    return pngChunk("acTL", bigEndian32(2) + bigEndian32(0));
}

// A real PNG with extra chunks spliced in right after IHDR (signature 8 bytes, IHDR 25 bytes).
QByteArray pngWithAfterHeader(const QByteArray &chunks)
{
    QByteArray png = encoded("PNG");
    return png.left(33) + chunks + png.mid(33);
}

// A PNG with chunks spliced in right before IEND (the last 12 bytes).
QByteArray pngWithBeforeEnd(const QByteArray &chunks)
{
    QByteArray png = encoded("PNG");
    return png.left(png.size() - 12) + chunks + png.right(12);
}

// A WebP file in the extended format: "VP8X" with the given flags byte, then a canvas size.
QByteArray extendedWebp(uchar flags)
{
    // The VP8X payload is 10 bytes, flags 1 + reserved 3 + width 3 + height 3, matching the
    // littleEndian32(10) chunk size below.
    QByteArray vp8x;
    vp8x.append(char(flags));
    vp8x.append(QByteArray(3, '\0'));                     // reserved
    vp8x.append(QByteArray::fromHex("270000" "1d0000")); // canvas 40x30, stored minus one
    const QByteArray body = "WEBP" + QByteArray("VP8X") + littleEndian32(10) + vp8x;
    // The RIFF size counts what follows it: "WEBP" 4 + chunk header 8 + payload 10 = 22, so the
    // whole file is 30 bytes.
    return "RIFF" + littleEndian32(quint32(body.size())) + body;
}

// A plain WebP whose only chunk is "VP8 " rather than VP8X, so it carries no flags byte at all.
QByteArray simpleWebp()
{
    // QByteArray::fromHex skips the space, leaving 7 bytes, which is the size written into the
    // chunk header.
    const QByteArray payload = QByteArray::fromHex("9d012a2800 1e00");
    const QByteArray body = "WEBP" + QByteArray("VP8 ") + littleEndian32(quint32(payload.size()))
            + payload;
    return "RIFF" + littleEndian32(quint32(body.size())) + body;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the open succeeded and every byte was written; the file closes when it leaves
    // scope, before the record reads it.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool hasApngReader()
{
    // Some rows expect a different kind and format depending on whether an "apng" image plug-in is
    // installed.
    return QImageReader::supportedImageFormats().contains("apng");
}

} // namespace

// Checks the facts a DocumentInfo gives for files whose name and content disagree, are damaged, or
// are not files at all.
class DocumentInfoTest : public QObject
{
    Q_OBJECT

    // Records log "FileInfo: cannot open" as a debug line.
    const DebugLinesOn debugLines;

private slots:
    void fixtures_data();
    void fixtures();
    void contentWinsOverSuffix_data();
    void contentWinsOverSuffix();
    void animationControl_data();
    void animationControl();
    void notAFile_data();
    void notAFile();
    void fileFacts();
    void factsReadWhenFirstAsked();
    void nonAsciiFolder();

private:
    // One temporary directory for the whole test object; rows write under distinct names, and rows
    // of the same test reuse and overwrite one name.
    QTemporaryDir dir;
};

// Committed fixtures; kind, format suffix and transformation are compared for every row, and the
// MIME name only where the row gives one.
void DocumentInfoTest::fixtures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("mime"); // empty: whatever the MIME database says
    QTest::addColumn<int>("transformation");

    const int none = int(QImageIOHandler::TransformationNone);
    // For HEIF content the expected format follows the file's lower-cased suffix ("dat" for
    // heif-named.dat), while PNG content under a .heic name is expected as png.
    QTest::newRow("HEIF still") << "still-101x61.heic" << 1 << "heic" << "" << none;
    // Multi-image HEIF files are found by the read worker, not by the sniff.
    QTest::newRow("HEIF collection") << "collection-primary-first.heic" << 1 << "heic" << "" << none;
    // The plug-in rotates while decoding: no transformation may be reported on top.
    QTest::newRow("HEIF with irot") << "irot90-64x32.heic" << 1 << "heic" << "" << none;
    QTest::newRow("HEIF named .dat") << "heif-named.dat" << 1 << "dat" << "" << none;
    QTest::newRow("PNG named .heic") << "png-named.heic" << 1 << "png" << "image/png" << none;
    // Files too short or cut off to decode are still expected as heic stills; canRead_data expects
    // the 11-byte file unreadable, so kind and readability are separate facts.
    QTest::newRow("11-byte file") << "tiny-11bytes.heic" << 1 << "heic" << "" << none;
    QTest::newRow("truncated HEIF") << "truncated.heic" << 1 << "heic" << "" << none;
    // A GIF of one frame is expected as kind 2 like the three-frame one, so kind 2 here does not
    // depend on the frame count.
    QTest::newRow("one-frame GIF") << "one-frame.gif" << 2 << "gif" << "image/gif" << none;
    QTest::newRow("animated GIF") << "animated-3frames.gif" << 2 << "gif" << "image/gif" << none;
    QTest::newRow("still WebP") << "still.webp" << 1 << "webp" << "" << none;
    QTest::newRow("animated WebP") << "animated-3frames.webp" << 2 << "webp" << "" << none;
    // The only row with a transformation: EXIF orientation 6 is expected as
    // TransformationRotate90.
    QTest::newRow("JPEG with EXIF orientation 6")
            << "exif-orientation6-40x20.jpg" << 1 << "jpg" << "image/jpeg"
            << int(QImageIOHandler::TransformationRotate90);
}

void DocumentInfoTest::fixtures()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(QString, format);
    QFETCH(QString, mime);
    QFETCH(int, transformation);

    const DocumentInfo info(LumoraTest::dataPath(name));
    QCOMPARE(info.kind(), kind);
    QCOMPARE(info.format(), format);
    // A valid MIME type is required for every fixture, even the damaged ones.
    QVERIFY(info.mimeType().isValid());
    if (!mime.isEmpty())
        QCOMPARE(info.mimeType().name(), mime);
    QCOMPARE(info.transformation(), transformation);
}

// Bytes written under misleading names; JPEG, BMP, PNG and GIF content override the suffix, while
// HEIF and unrecognised content keep the lower-cased suffix as format.
void DocumentInfoTest::contentWinsOverSuffix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("format");

    const QByteArray heif = fixtureBytes("still-101x61.heic");
    QVERIFY(!heif.isEmpty());

    QTest::newRow("JPEG named .png") << "photo.png" << encoded("JPEG") << 1 << "jpg";
    QTest::newRow("BMP named .jpg") << "photo.jpg" << encoded("BMP") << 1 << "bmp";
    QTest::newRow("PNG") << "plain.png" << encoded("PNG") << 1 << "png";
    QTest::newRow("GIF named .webp") << "anim.webp" << fixtureBytes("one-frame.gif") << 2 << "gif";
    QTest::newRow("HEIF named .HEIC") << "PHOTO.HEIC" << heif << 1 << "heic";
    // Without a suffix HEIF content gets an empty format, which contentWinsOverSuffix still
    // requires to be non-null.
    QTest::newRow("HEIF without suffix") << "photo" << heif << 1 << "";
    // Unrecognised content is expected as a still, with JFIF mapped to jpg and any other suffix
    // just lower-cased, "XyZ" giving "xyz".
    QTest::newRow("unknown named .JFIF") << "scan.JFIF" << QByteArray("no image here\n") << 1 << "jpg";
    QTest::newRow("unknown named .XyZ")
            << "blob.XyZ" << QByteArray::fromHex("00ff10ee20dd30cc40bb") << 1 << "xyz";
    // Only the flag 0x02 decides animation: 0x12 = 0x10 | 0x02 and 0x02 are expected as kind 2,
    // 0x10 and 0xfd (every bit but 0x02) as stills.
    QTest::newRow("WebP VP8X flags 0x12") << "a.webp" << extendedWebp(0x12) << 2 << "webp";
    QTest::newRow("WebP VP8X flags 0x02") << "b.webp" << extendedWebp(0x02) << 2 << "webp";
    QTest::newRow("WebP VP8X flags 0x10") << "c.webp" << extendedWebp(0x10) << 1 << "webp";
    QTest::newRow("WebP VP8X flags 0xfd") << "d.webp" << extendedWebp(0xfd) << 1 << "webp";
    QTest::newRow("simple WebP") << "e.webp" << simpleWebp() << 1 << "webp";
    // 16 bytes end right after the "VP8X" tag and 20 bytes right before the flags byte; with no
    // flags to read, both are expected as stills with format webp.
    QTest::newRow("WebP cut after VP8X")
            << "f.webp" << extendedWebp(0x12).left(16) << 1 << "webp";
    QTest::newRow("WebP cut before flags")
            << "g.webp" << extendedWebp(0x12).left(20) << 1 << "webp";
    // Without an APNG reader Qt shows the first frame only, so such a file stays a still.
    const bool apng = hasApngReader();
    // The PNG signature decides the format, so without the plug-in this acTL file is a plain png
    // still.
    QTest::newRow("PNG with acTL") << "moving.png" << pngWithAfterHeader(actlChunk())
                                   << (apng ? 2 : 1) << (apng ? "apng" : "png");
}

void DocumentInfoTest::contentWinsOverSuffix()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, kind);
    QFETCH(QString, format);

    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    QVERIFY(writeFile(path, content));

    const DocumentInfo info(path);
    QCOMPARE(info.kind(), kind);
    QCOMPARE(info.format(), format);
    // The empty format of the suffix-less row must still be a non-null string.
    QVERIFY(!info.format().isNull());
}

// Files for DocumentInfo::hasAnimationControl, which takes a path: true only for an acTL chunk
// between IHDR and the image data of a PNG.
void DocumentInfoTest::animationControl_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("animated");

    QTest::newRow("plain PNG") << encoded("PNG") << false;
    QTest::newRow("acTL after IHDR") << pngWithAfterHeader(actlChunk()) << true;
    // Colour profiles and text may come first; the chunk then lies well past the first bytes.
    QTest::newRow("acTL after a long text chunk")
            << pngWithAfterHeader(pngChunk("tEXt", QByteArray("Comment\0", 8) + QByteArray(300, 'x')) + actlChunk())
            << true;
    // Bytes that are no valid text in any locale codec right before the chunk.
    QTest::newRow("acTL after high bytes")
            << pngWithAfterHeader(pngChunk("prVt", QByteArray::fromHex("81e4b8ff80fe")) + actlChunk())
            << true;
    // "acTL" inside a text chunk's data must not count, which rules out a plain byte search:
    // chunks are expected to be walked by their type field.
    QTest::newRow("acTL only as text")
            << pngWithAfterHeader(pngChunk("tEXt", QByteArray("Comment\0no acTL here", 20))) << false;
    // acTL after IDAT is expected false, so the walk is expected to stop at the image data.
    QTest::newRow("acTL after the image data") << pngWithBeforeEnd(actlChunk()) << false;
    // Twenty bytes end inside IHDR, before any chunk could follow it.
    QTest::newRow("PNG cut inside IHDR") << encoded("PNG").left(20) << false;
    // A chunk declaring 0x7ffffff0 data bytes in a file of 41 bytes; the walk has to give up
    // rather than follow that length.
    QTest::newRow("chunk length runs past the end")
            << encoded("PNG").left(33) + bigEndian32(0x7ffffff0u) + "tEXt" << false;
    // A valid acTL after JPEG bytes is ignored, since the file lacks the PNG signature.
    QTest::newRow("JPEG") << encoded("JPEG") + actlChunk() << false;
    QTest::newRow("empty file") << QByteArray() << false;
}

void DocumentInfoTest::animationControl()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, animated);

    QVERIFY(dir.isValid());
    // Every row overwrites the same sniff.png, so only the current row's bytes are on disk.
    const QString path = dir.filePath(QStringLiteral("sniff.png"));
    QVERIFY(writeFile(path, content));
    QCOMPARE(DocumentInfo::hasAnimationControl(path), animated);
}

// Three paths that are not regular files: the temporary folder itself, a name that was never
// written, and an empty string.
void DocumentInfoTest::notAFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("folder") << dir.path();
    QTest::newRow("missing file") << dir.filePath(QStringLiteral("gone.heic"));
    QTest::newRow("empty path") << QString();
}

void DocumentInfoTest::notAFile()
{
    QFETCH(QString, path);

    // Each row expects exactly this debug line, with the path in quotes (empty quotes for the
    // empty path); QTest fails the row when an ignored message is never logged.
    QTest::ignoreMessage(QtDebugMsg,
                         qPrintable(QStringLiteral("FileInfo: cannot open: \"%1\"").arg(path)));
    const DocumentInfo info(path);
    // Kind 0, an empty but non-null format and an invalid MIME type together mark a path that is
    // no file.
    QCOMPARE(info.kind(), 0);
    QVERIFY(info.format().isEmpty());
    QVERIFY(!info.format().isNull());
    QVERIFY(!info.mimeType().isValid());
    QCOMPARE(info.transformation(), 0);
    QVERIFY(!DocumentInfo::hasAnimationControl(path));
}

void DocumentInfoTest::fileFacts()
{
    QVERIFY(dir.isValid());
    // Two dots in the name: baseName() is expected to stop at the first one, giving "holiday".
    const QString path = dir.filePath(QStringLiteral("holiday.2024.heic"));
    const QByteArray heif = fixtureBytes("still-101x61.heic");
    QVERIFY(writeFile(path, heif));

    DocumentInfo info(path);
    QCOMPARE(info.absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    QCOMPARE(info.absoluteFilePath(), QFileInfo(path).absoluteFilePath());
    QCOMPARE(info.fileName(), QStringLiteral("holiday.2024.heic"));
    QCOMPARE(info.baseName(), QStringLiteral("holiday"));
    QCOMPARE(info.size(), qint64(heif.size()));
    QCOMPARE(info.lastModified(), QFileInfo(path).lastModified());

    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    QCOMPARE(file.write("0123456789"), qint64(10));
    file.close();
    // The record's size is expected to follow the appended 10 bytes only after refresh().
    info.refresh();
    QCOMPARE(info.size(), qint64(heif.size()) + 10);

    // The read worker marks multi-image HEIF files; detecting again must not undo that.
    info.setKind(2);
    // detect() keeps the kind set from outside at 2 while still reporting heic.
    info.detect();
    QCOMPARE(info.kind(), 2);
    QCOMPARE(info.format(), QStringLiteral("heic"));
}

// A page of thousands of files makes a record for each; only the files it shows are read, when
// one of their facts is first asked for, once, whichever threads ask at the same time.
void DocumentInfoTest::factsReadWhenFirstAsked()
{
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("later.heic"));
    QVERIFY(writeFile(path, fixtureBytes("still-101x61.heic")));
    // Eight records are made while the file holds HEIF; none of them is asked anything yet.
    std::vector<std::unique_ptr<DocumentInfo>> records;
    for (int i = 0; i < 8; ++i)
        records.push_back(std::make_unique<DocumentInfo>(path));

    // What the file holds by the time a fact is asked for is what the record tells.
    QVERIFY(writeFile(path, fixtureBytes("animated-3frames.gif")));
    // For each record four threads ask kind and format at the same time, and all four must see the
    // GIF that was written after construction, so the first read happens when first asked and is
    // shared by the threads.
    for (const auto &record : records) {
        std::vector<std::thread> askers;
        std::atomic<int> agreed{0};
        // The lambdas capture record and agreed by reference; every thread is joined before either
        // goes out of scope.
        for (int t = 0; t < 4; ++t)
            askers.emplace_back([&] {
                if (record->kind() == 2 && record->format() == QLatin1String("gif"))
                    ++agreed;
            });
        for (std::thread &asker : askers)
            asker.join();
        QCOMPARE(agreed.load(), 4);
    }

    // And once read, the facts stay.
    QVERIFY(writeFile(path, fixtureBytes("still-101x61.heic")));
    // The file holds HEIF again, but the first record keeps reporting gif: its facts were read
    // once and are not read again.
    QCOMPARE(records.front()->format(), QStringLiteral("gif"));
    QCOMPARE(records.front()->mimeType().name(), QStringLiteral("image/gif"));
}

void DocumentInfoTest::nonAsciiFolder()
{
    QVERIFY(dir.isValid());
    // A folder with Latin-1 and CJK characters and a file named "é.heic"; names and the path must
    // come back unchanged, and canRead must open the file through them.
    const QString folder = dir.filePath(QStringLiteral("Übersicht_照片"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/é.heic");
    QVERIFY(QFile::copy(LumoraTest::dataPath(QStringLiteral("still-101x61.heic")), path));

    IQImageFile file(path);
    QCOMPARE(file.kind(), 1);
    QCOMPARE(file.format(), QStringLiteral("heic"));
    QCOMPARE(file.fileName(), QStringLiteral("é.heic"));
    QCOMPARE(file.baseName(), QStringLiteral("é"));
    QCOMPARE(file.filePath(), QFileInfo(path).absoluteFilePath());
    QVERIFY(file.canRead());
}

// Checks IQImageFile's frame facts and canRead: its answer per record, from several threads, and
// how many descriptors many records keep open.
class ImageFileTest : public QObject
{
    Q_OBJECT

    // Records log "FileInfo: cannot open" as a debug line.
    const DebugLinesOn debugLines;

private slots:
    void frameFacts();
    void canRead_data();
    void canRead();
    void canReadIsAskedOnce();
    void canReadFromSeveralThreads();
    void manyRecordsKeepNoFilesOpen();

private:
    // Shared by every slot; canRead_data creates its named pipe here only once.
    QTemporaryDir dir;
};

void ImageFileTest::frameFacts()
{
    IQImageFile file(LumoraTest::dataPath(QStringLiteral("animated-3frames.gif")));
    QCOMPARE(file.kind(), 2);
    // Before any setter, frameCount is 0 and frameDuration 100 for an animated GIF; the setters
    // replace both.
    QCOMPARE(file.frameCount(), 0);
    QCOMPARE(file.frameDuration(), 100);
    file.setFrameCount(3);
    file.setFrameDuration(40);
    QCOMPARE(file.frameCount(), 3);
    QCOMPARE(file.frameDuration(), 40);
}

// Paths with whether canRead is expected true; content, not suffix, decides, so PNG bytes named
// .heic are readable and the 11-byte HEIF is not.
void ImageFileTest::canRead_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("readable");

    QTest::newRow("HEIF still") << LumoraTest::dataPath("still-101x61.heic") << true;
    QTest::newRow("HEIF named .dat") << LumoraTest::dataPath("heif-named.dat") << true;
    QTest::newRow("PNG named .heic") << LumoraTest::dataPath("png-named.heic") << true;
    QTest::newRow("animated WebP") << LumoraTest::dataPath("animated-3frames.webp") << true;
    QTest::newRow("11-byte file") << LumoraTest::dataPath("tiny-11bytes.heic") << false;
    QTest::newRow("missing file") << dir.filePath(QStringLiteral("gone.heic")) << false;
    QTest::newRow("folder") << dir.path() << false;
    // Never opened: without a writer, opening the pipe would block for good.
    const QString fifo = dir.filePath(QStringLiteral("pipe.heic"));
    // mkfifo fails on an existing name, so the pipe is made only when absent from the shared
    // directory.
    if (!QFileInfo::exists(fifo))
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QTest::newRow("named pipe") << fifo << false;
    // /dev/zero is a character device, never readable as an image.
    QTest::newRow("device") << QStringLiteral("/dev/zero") << false;
}

void ImageFileTest::canRead()
{
    QFETCH(QString, path);
    QFETCH(bool, readable);

    IQImageFile file(path);
    // Asked twice: the second call must give the same answer as the first.
    QCOMPARE(file.canRead(), readable);
    QCOMPARE(file.canRead(), readable);
}

// After a first true, deleting the file leaves canRead true; after a first false, creating the
// file leaves it false: the first answer holds for the record's life.
void ImageFileTest::canReadIsAskedOnce()
{
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("once.heic"));
    QVERIFY(QFile::copy(LumoraTest::dataPath(QStringLiteral("still-101x61.heic")), path));

    IQImageFile present(path);
    QVERIFY(present.canRead());
    QVERIFY(QFile::remove(path));
    QVERIFY(present.canRead());

    IQImageFile absent(path);
    QVERIFY(!absent.canRead());
    QVERIFY(QFile::copy(LumoraTest::dataPath(QStringLiteral("still-101x61.heic")), path));
    QVERIFY(!absent.canRead());
}

void ImageFileTest::canReadFromSeveralThreads()
{
    // Four threads ask one record at once; all of them must get true.
    IQImageFile file(LumoraTest::dataPath(QStringLiteral("still-101x61.heic")));
    std::atomic<int> readable{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            if (file.canRead())
                ++readable;
        });
    for (auto &thread : threads)
        thread.join();
    QCOMPARE(readable.load(), 4);
}

namespace {

int openDescriptors()
{
    // Counts the entries of /proc/self/fd, so this runs on Linux only; QDir::System is needed so
    // that descriptors of pipes, sockets and devices are listed as well as files.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size());
}

} // namespace

// A file strip of thousands of records must not hold a file open per record.
void ImageFileTest::manyRecordsKeepNoFilesOpen()
{
    // A separate directory of 2000 names for one fixture, zero-padded to four digits:
    // photo-0000.heic to photo-1999.heic.
    QTemporaryDir strip;
    QVERIFY(strip.isValid());
    const QString source = LumoraTest::dataPath(QStringLiteral("still-101x61.heic"));
    const int count = 2000;
    for (int i = 0; i < count; ++i) {
        const QString link = strip.filePath(QStringLiteral("photo-%1.heic").arg(i, 4, 10, QLatin1Char('0')));
        // A hard link is tried first; where it fails, QFile::link makes a symbolic one, and either
        // way each name reads the same HEIF.
        if (::link(QFile::encodeName(source).constData(), QFile::encodeName(link).constData()) != 0)
            QVERIFY(QFile::link(source, link));
    }

    const int before = openDescriptors();
    // Standard streams and the listing's own descriptor make the count positive.
    QVERIFY(before > 0);
    std::vector<std::unique_ptr<IQImageFile>> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i) {
        records.push_back(std::make_unique<IQImageFile>(
            strip.filePath(QStringLiteral("photo-%1.heic").arg(i, 4, 10, QLatin1Char('0')))));
        QVERIFY(records.back()->canRead());
    }
    const int after = openDescriptors();
    // Fewer than 16 new descriptors for 2000 readable records, so none is held per record; the
    // margin leaves room for a few opened elsewhere in the process.
    QVERIFY2(after - before < 16, qPrintable(QStringLiteral("%1 descriptors before, %2 after").arg(before).arg(after)));

    // Every record still reads, and its file opens again.
    for (int i : {0, count / 2, count - 1}) {
        QCOMPARE(records[i]->kind(), 1);
        QCOMPARE(records[i]->format(), QStringLiteral("heic"));
        QVERIFY(records[i]->canRead());
        // A full decode to 101x61 shows the record's file can still be opened after canRead.
        const QImage image = QImageReader(records[i]->filePath()).read();
        QCOMPARE(image.size(), QSize(101, 61));
    }
    records.clear();
    // Destroying all records must leave the count near where it started.
    QVERIFY(openDescriptors() - before < 16);
}

LUMORA_TEST(DocumentInfoTest)
LUMORA_TEST(ImageFileTest)
#include "tst_documentinfo.moc"
