/*
 * Tests HeifDecoderAnswer, which checks the numbers in a HEIF decoder helper's answer before the
 * program uses them: expectedPixelBytes for Size answers, and takePixels, which maps a Decode
 * answer's pixels and colour profile out of the memfd the helper sent. Answers are built by hand
 * with decodeAnswer; memfds come from memfdOf, filled with each offset's low byte so the test can
 * check which bytes ended up in the image and the profile. takePixels either takes the descriptor,
 * which the mapped image then holds, or closes it; rows vary size, stride, pixel format, seals and
 * memfd length around Protocol::MaxPixelFileSlack, and a further test decodes into a buffer the
 * request offered.
 */
#include "support/testregistry.h"

#include "common/imagelimits.h"
#include "imageio/heifdecoderanswer.h"
#include "imageio/heifpixelbuffers.h"

#include <QImage>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <memory>

using Protocol = HeifDecoderProtocol;

namespace {

// A memfd of `bytes`, every byte its offset's low byte, sealed as asked.
int memfdOf(qint64 bytes, int seals)
{
    const int fd = ::memfd_create("answer-test", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0 || ::ftruncate(fd, bytes) != 0)
        return -1;
    // Only the first 64 KiB get the pattern, the rest stays zero from ftruncate; the rows that
    // check bytes need under 1200.
    QByteArray fill(int(qMin<qint64>(bytes, 1 << 16)), Qt::Uninitialized);
    for (int i = 0; i < fill.size(); ++i)
        fill[i] = char(i);
    if (::pwrite(fd, fill.constData(), size_t(fill.size()), 0) != fill.size())
        return -1;
    // F_SEAL_SHRINK keeps the memfd from being made smaller while mapped; seals 0 leaves it
    // unsealed.
    if (seals && ::fcntl(fd, F_ADD_SEALS, seals) != 0)
        return -1;
    return fd;
}

Protocol::Answer decodeAnswer(int width, int height, uint32_t format, int stride)
{
    Protocol::Answer answer;
    answer.kind = Protocol::Decode;
    // Decoded size equal to the answer's size, so only stride, format and memfd length differ
    // between rows.
    answer.width = answer.decodedWidth = width;
    answer.height = answer.decodedHeight = height;
    answer.stride = stride;
    answer.pixelFormat = format;
    return answer;
}

} // namespace

// What the program takes from a decoder helper's answer, whatever numbers a helper taken over
// by a crafted file puts in it.
class HeifDecoderAnswerTest : public QObject
{
    Q_OBJECT

private slots:
    void expectedPixelBytes_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<qint64>("bytes");
        // 4032 x 3024 x 4 = 48,771,072 bytes; 0 marks every refused answer.
        QTest::newRow("photo") << 4032 << 3024 << qint64(4032) * 3024 * 4;
        // 16384 x 16384 x 4 = 2^30 is still accepted, one more row is not.
        QTest::newRow("at the pixel limit") << 16384 << 16384 << (qint64(1) << 30);
        QTest::newRow("one row beyond the limit") << 16384 << 16385 << qint64(0);
        // 65536 x 65536 = 2^32 no longer fits 32 bits.
        QTest::newRow("product beyond 32 bits") << 65536 << 65536 << qint64(0);
        QTest::newRow("largest numbers") << INT_MAX << INT_MAX << qint64(0);
        // A zero or negative side gives 0 rather than a negative or empty estimate.
        QTest::newRow("empty") << 0 << 100 << qint64(0);
        QTest::newRow("negative") << -4 << -4 << qint64(0);
    }

    // A Size answer's numbers are the helper's: the estimate of its pixels never overflows
    // (the largest numbers did, beyond 64 bits) and names nothing the program would decode.
    void expectedPixelBytes()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(qint64, bytes);
        // Only kind, width and height are set: a Size answer carries no stride or format.
        Protocol::Answer answer;
        answer.kind = Protocol::Size;
        answer.width = width;
        answer.height = height;
        QCOMPARE(HeifDecoderAnswer::expectedPixelBytes(answer), bytes);
    }

    void takePixels_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("stride");
        QTest::addColumn<uint>("format");
        QTest::addColumn<uint>("iccBytes");
        QTest::addColumn<qint64>("memfdBytes"); // relative to what the answer needs: + this
        QTest::addColumn<int>("seals");
        QTest::addColumn<bool>("taken");
        // The 31 x 7 RGBA rows need a 124-byte row and 868 pixel bytes; memfdBytes is added to
        // that plus any profile.
        const int shrink = F_SEAL_SHRINK;
        const uint rgba = Protocol::Rgba8888;
        const qint64 slack = Protocol::MaxPixelFileSlack;
        QTest::newRow("exact") << 31 << 7 << 124 << rgba << 0u << qint64(0) << shrink << true;
        QTest::newRow("one byte short") << 31 << 7 << 124 << rgba << 0u << qint64(-1) << shrink << false;
        // With a 300-byte profile the memfd needs 868 + 300 = 1168 bytes; 1167 is refused.
        QTest::newRow("profile one byte short") << 31 << 7 << 124 << rgba << 300u << qint64(-1) << shrink << false;
        QTest::newRow("all the slack") << 31 << 7 << 124 << rgba << 0u << slack << shrink << true;
        QTest::newRow("beyond the slack") << 31 << 7 << 124 << rgba << 0u << slack + 1 << shrink << false;
        // Without the shrink seal, and with a write seal added, the answer is refused even at the
        // exact length.
        QTest::newRow("may shrink") << 31 << 7 << 124 << rgba << 0u << qint64(0) << 0 << false;
        QTest::newRow("write sealed") << 31 << 7 << 124 << rgba << 0u << qint64(0) << (shrink | F_SEAL_WRITE)
                                      << false;
        // 120 is less than 31 x 4 = 124 and 126 is no multiple of 4; 192 is refused too.
        QTest::newRow("stride short of a row") << 31 << 7 << 120 << rgba << 0u << qint64(0) << shrink << false;
        QTest::newRow("stride far beyond a row") << 31 << 7 << 192 << rgba << 0u << qint64(0) << shrink << false;
        QTest::newRow("stride not of words") << 31 << 7 << 126 << rgba << 0u << qint64(0) << shrink << false;
        // RGB888 rows of 31 x 3 = 93 bytes padded to 96 are taken, although RGBA8888 was asked;
        // BGRX8888 is refused.
        QTest::newRow("three-byte pixels") << 31 << 7 << 96 << uint(Protocol::Rgb888) << 0u << qint64(0) << shrink
                                           << true;
        QTest::newRow("order not asked for") << 31 << 7 << 124 << uint(Protocol::Bgrx8888) << 0u << qint64(0) << shrink
                                             << false;
        // 16385 x 16384 passes the pixel limit, with a row of 65540 bytes.
        QTest::newRow("beyond the pixel limit") << 16385 << 16384 << 16385 * 4 << rgba << 0u << qint64(0) << shrink
                                                << false;
    }

    // A decode is taken only when its numbers fit the memfd it came in, sealed so that the
    // mapping keeps its pages; every byte taken then lies inside it.
    void takePixels()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, stride);
        QFETCH(uint, format);
        QFETCH(uint, iccBytes);
        QFETCH(qint64, memfdBytes);
        QFETCH(int, seals);
        QFETCH(bool, taken);

        Protocol::Answer answer = decodeAnswer(width, height, format, stride);
        if (iccBytes) {
            answer.colourKind = Protocol::IccProfile;
            answer.iccBytes = iccBytes;
        }
        // The profile follows the pixel bytes in the same memfd, as the check of icc below shows.
        const qint64 needed = qint64(stride) * height + iccBytes;
        const qint64 length = needed + memfdBytes;
        // Nothing beyond the limit is mapped: the answer is refused before.
        const int fd = memfdOf(withinPixelLimit(width, height) ? length : 4096, seals);
        QVERIFY(fd >= 0);

        const auto home = HeifPixelBuffers::create();
        QImage image;
        QByteArray icc;
        QByteArray exif;
        // A null Buffer means no offered buffer, so the answer's own numbers decide the length
        // needed.
        QCOMPARE(HeifDecoderAnswer::takePixels(answer, Protocol::Rgba8888, fd, HeifPixelBuffers::Buffer(), home, &image,
                                               &icc, &exif),
                 taken);
        if (!taken) {
            // Refused, the descriptor is closed; taken, the mapped buffer holds it.
            QCOMPARE(::fcntl(fd, F_GETFD), -1);
            return;
        }
        QCOMPARE(image.size(), QSize(width, height));
        QCOMPARE(image.bytesPerLine(), stride);
        QCOMPARE(icc.size(), int(iccBytes));
        const qint64 pixelBytes = qint64(stride) * height;
        for (int i = 0; i < icc.size(); ++i)
            QCOMPARE(uchar(icc.at(i)), uchar(pixelBytes + i));
        // The last pixel byte is offset 867, low byte 0x63, so the image spans exactly the pixel
        // bytes.
        QCOMPARE(image.constScanLine(height - 1)[stride - 1], uchar(pixelBytes - 1));
    }

    // A decode into the buffer the request offered is held to that buffer's length, not to
    // what the answer says.
    void takePixelsIntoOffer_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("taken");
        QTest::newRow("fits") << 16 << true;
        QTest::newRow("one row beyond") << 17 << false;
        QTest::newRow("far beyond") << 3000 << false;
    }

    // The offer holds 16 rows of 64 RGBA pixels, 256 x 16 = 4096 bytes; 17 rows need 4352 and are
    // refused.
    void takePixelsIntoOffer()
    {
        QFETCH(int, height);
        QFETCH(bool, taken);
        const int stride = 64 * 4;
        const qint64 offered = qint64(stride) * 16;
        HeifPixelBuffers::Buffer offer = HeifPixelBuffers::map(memfdOf(offered, F_SEAL_SHRINK), size_t(offered));
        QVERIFY(!offer.isNull());
        // takePixels either keeps or closes the descriptor it is given, so it gets a duplicate
        // while the offer keeps its own.
        const int fd = ::dup(offer.fd);
        QVERIFY(fd >= 0);

        const auto home = HeifPixelBuffers::create();
        QImage image;
        QByteArray icc;
        QByteArray exif;
        QCOMPARE(HeifDecoderAnswer::takePixels(decodeAnswer(64, height, Protocol::Rgba8888, stride), Protocol::Rgba8888,
                                               fd, offer, home, &image, &icc, &exif),
                 taken);
        QCOMPARE(image.isNull(), !taken);
        // The image is released before the buffer home is closed.
        image = QImage();
        home->close();
    }
};

LUMORA_TEST(HeifDecoderAnswerTest)
#include "tst_heifdecoderanswer.moc"
