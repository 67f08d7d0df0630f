/*
 * Tests ContentDecoder with data rows: each row's body is fed through feed() in pieces of the
 * given size to a sink that collects the output, then the test checks whether every piece was
 * accepted, whether isComplete() reports a whole stream, and, for complete rows, the decoded
 * bytes. The gzip input comes from TestHttpServer::gzip and the zlib input from qCompress, both
 * over sample(). sinkCanStop checks that a sink returning false ends decoding and that the decoder
 * refuses any later input.
 */
#include "support/testregistry.h"

#include "testhttpserver.h"

#include "services/contentdecoder.h"

#include <QtTest>

namespace {

// Feeds data in pieces of the given size and collects what comes out.
bool decode(ContentDecoder &decoder, const QByteArray &data, int piece, QByteArray &out)
{
    // The sink keeps every byte it is given and returns true so decoding goes on; sinkCanStop
    // shows what a false return does.
    const auto sink = [&out](const char *bytes, qint64 size) {
        out.append(bytes, int(size));
        return true;
    };
    // mid() clips the last piece, so 1000 bytes in pieces of 333 are fed as 333, 333, 333 and 1.
    // The loop returns at the first refused piece, which is what the "fed" column compares
    // against.
    for (int offset = 0; offset < data.size(); offset += piece) {
        if (!decoder.feed(data.mid(offset, piece), sink))
            return false;
    }
    return true;
}

QByteArray sample()
{
    QByteArray bytes;
    // 200000 varied bytes come first; the 3 MiB of zeros that follow compress to very little, so a
    // small piece of compressed input must yield a lot of output.
    for (int i = 0; i < 200000; ++i)
        bytes.append(char((i * 31) ^ (i >> 7)));
    // A long run: far more output than one piece of input, so decoding must drain it all.
    return bytes + QByteArray(3 * 1024 * 1024, '\0');
}

} // namespace

class ContentDecoderTest : public QObject
{
    Q_OBJECT
private slots:
    void decodes_data();
    void decodes();
    void sinkCanStop();
};

void ContentDecoderTest::decodes_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("piece");
    QTest::addColumn<bool>("fed");      // every piece accepted
    QTest::addColumn<bool>("complete"); // a whole stream at the end
    QTest::addColumn<QByteArray>("expected");

    const QByteArray plain = sample();
    const QByteArray gz = TestHttpServer::gzip(plain);
    // qCompress puts a 4-byte size before the zlib data, and mid(4) removes it.
    const QByteArray zlib = qCompress(plain).mid(4); // Qt's size prefix off: a zlib stream
    QByteArray damaged = gz;
    // All bits of the middle byte are flipped, so the damaged stream fails partway instead of
    // decoding to other data.
    damaged[damaged.size() / 2] = char(damaged.at(damaged.size() / 2) ^ 0xff);

    QTest::newRow("identity") << QByteArray("identity") << plain << 7000 << true << true << plain;
    QTest::newRow("no encoding") << QByteArray() << plain << 65536 << true << true << plain;
    QTest::newRow("gzip, at once") << QByteArray("gzip") << gz << int(gz.size()) << true << true << plain;
    QTest::newRow("gzip, byte by byte") << QByteArray("GZip ") << gz << 1 << true << true << plain;
    QTest::newRow("x-gzip") << QByteArray("x-gzip") << gz << 100 << true << true << plain;
    QTest::newRow("deflate") << QByteArray("deflate") << zlib << 333 << true << true << plain;
    // Cutting 5 bytes removes part of the gzip trailer. Every piece is still accepted, but the
    // stream never reports that it is complete.
    QTest::newRow("gzip, cut") << QByteArray("gzip") << gz.left(gz.size() - 5) << 100 << true << false
                               << QByteArray();
    // Bytes after the end of the stream are refused, so a body with anything appended to it does
    // not count as whole.
    QTest::newRow("gzip, trailing bytes") << QByteArray("gzip") << gz + "more" << int(gz.size())
                                          << false << false << QByteArray();
    QTest::newRow("gzip, damaged") << QByteArray("gzip") << damaged << 4096 << false << false << QByteArray();
    // Plain bytes labelled gzip fail in the first piece because they do not start with a gzip
    // header.
    QTest::newRow("not gzip") << QByteArray("gzip") << plain.left(1000) << 1000 << false << false << QByteArray();
    QTest::newRow("unknown") << QByteArray("br") << gz << 100 << false << false << QByteArray();
}

void ContentDecoderTest::decodes()
{
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, body);
    QFETCH(int, piece);
    QFETCH(bool, fed);
    QFETCH(bool, complete);
    QFETCH(QByteArray, expected);

    ContentDecoder decoder(encoding);
    // Only the "br" row is unsupported; "identity" and an empty encoding count as supported
    // pass-through.
    QCOMPARE(decoder.isSupported(), encoding != "br");
    QByteArray out;
    QCOMPARE(decode(decoder, body, piece, out), fed);
    QCOMPARE(decoder.isComplete(), complete);
    // Output is compared only for complete rows, because a failing row may already have passed
    // some bytes to the sink.
    if (complete)
        QVERIFY(out == expected);
}

void ContentDecoderTest::sinkCanStop()
{
    ContentDecoder decoder("gzip");
    int calls = 0;
    const auto refuse = [&calls](const char *, qint64) {
        ++calls;
        return false;
    };
    // The whole stream goes in one feed. The sink refuses the first output it is given, so it is
    // called exactly once.
    QVERIFY(!decoder.feed(TestHttpServer::gzip(sample()), refuse));
    QCOMPARE(calls, 1);
    QVERIFY(!decoder.isComplete());
    // Nothing more is taken after a failure.
    QVERIFY(!decoder.feed(QByteArray("x"), refuse));
    // The call count stays at 1, so the sink is not called by a feed made after the failure.
    QCOMPARE(calls, 1);
}

LUMORA_TEST(ContentDecoderTest)
#include "tst_contentdecoder.moc"
