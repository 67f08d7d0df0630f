#include "support/testregistry.h"

#include "imageio/documentinfo.h"
#include "imageio/imagesequencetrack.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

QByteArray fixture(const QString &name)
{
    QFile file(LumoraTest::dataPath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray box(const char *type, const QByteArray &content)
{
    QByteArray header(8, '\0');
    qToBigEndian<quint32>(quint32(8 + content.size()), header.data());
    header.replace(4, 4, type);
    return header + content;
}

// A 'hdlr' full box with the given handler type.
QByteArray handler(const char *type)
{
    return box("hdlr", QByteArray(8, '\0') + QByteArray(type, 4) + QByteArray(13, '\0'));
}

QByteArray track(const char *handlerType)
{
    return box("trak", box("tkhd", QByteArray(84, '\0')) + box("mdia", box("mdhd", QByteArray(24, '\0'))
                                                                        + handler(handlerType)));
}

} // namespace

// A HEIF file keeps an image sequence as a track beside its cover image: found from the boxes,
// whatever the name, and only when the boxes really hold such a track.
class ImageSequenceTrackTest : public QObject
{
    Q_OBJECT

private slots:
    void boxes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("track");

        const QByteArray still = fixture(QStringLiteral("brand-msf1.heic"));
        const QByteArray sequence = fixture(QStringLiteral("sequence-track-msf1.heic"));
        QVERIFY(!still.isEmpty() && sequence.size() > still.size());

        QTest::newRow("fixture with a track") << sequence << true;
        QTest::newRow("same still without") << still << false;
        QTest::newRow("still of brand heic") << fixture(QStringLiteral("still-101x61.heic")) << false;
        QTest::newRow("video handler among others")
            << still + box("moov", box("mvhd", QByteArray(100, '\0')) + track("soun") + track("vide")) << true;
        QTest::newRow("only a sound track") << still + box("moov", track("soun")) << false;
        QTest::newRow("trak without a handler") << still + box("moov", box("trak", box("mdia", QByteArray()))) << false;
        // A 'moov' found inside another box is not the file's own.
        QTest::newRow("moov inside a free box") << still + box("free", box("moov", track("pict"))) << false;
        QTest::newRow("moov before the file type")
            << box("moov", track("pict")) + still << false;
        // Sizes that reach past what holds them.
        QByteArray tooLong = sequence;
        qToBigEndian<quint32>(quint32(0x7fffffff), tooLong.data() + still.size());
        QTest::newRow("moov larger than the file") << tooLong << false;
        QByteArray innerTooLong = sequence;
        qToBigEndian<quint32>(quint32(200), innerTooLong.data() + still.size() + 8);
        QTest::newRow("trak larger than moov") << innerTooLong << false;
        QTest::newRow("handler cut short") << sequence.left(sequence.size() - 16) << false;
        QByteArray tiny = sequence;
        qToBigEndian<quint32>(quint32(4), tiny.data() + still.size() + 8);
        QTest::newRow("box smaller than its header") << tiny << false;
        // Size 0 reaches to the end of the file; size 1 is followed by a 64-bit size.
        QByteArray toEnd = sequence;
        qToBigEndian<quint32>(quint32(0), toEnd.data() + still.size());
        QTest::newRow("moov to the end of the file") << toEnd << true;
        QByteArray large = box("trak", box("mdia", handler("pict")));
        QByteArray wide(16, '\0');
        qToBigEndian<quint32>(1, wide.data());
        wide.replace(4, 4, "moov");
        qToBigEndian<quint64>(quint64(16 + large.size()), wide.data() + 8);
        QTest::newRow("moov with a 64-bit size") << still + wide + large << true;
        qToBigEndian<quint64>(quint64(1) << 62, wide.data() + 8);
        QTest::newRow("64-bit size past the end") << still + wide + large << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("header only") << sequence.left(7) << false;
    }
    void boxes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, track);
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QVERIFY(buffer.seek(qMin<qint64>(5, bytes.size())));
        const qint64 before = buffer.pos();
        QCOMPARE(ImageSequenceTrack::isIn(&buffer), track);
        // The reader that comes next finds the device where it was.
        QCOMPARE(buffer.pos(), before);
    }

    // The file's name plays no part; the viewing page learns it from the file's facts.
    void fromFile()
    {
        QTemporaryDir dir;
        const QString named = dir.filePath(QStringLiteral("holiday.jpg"));
        QVERIFY(QFile::copy(LumoraTest::dataPath(QStringLiteral("sequence-track-msf1.heic")), named));
        QVERIFY(ImageSequenceTrack::isInFile(named));
        QVERIFY(DocumentInfo(named).hasSequenceTrack());
        QVERIFY(!DocumentInfo(LumoraTest::dataPath(QStringLiteral("brand-msf1.heic"))).hasSequenceTrack());
        QVERIFY(!ImageSequenceTrack::isInFile(dir.path()));
        QVERIFY(!ImageSequenceTrack::isInFile(dir.filePath(QStringLiteral("missing.heic"))));
    }
};

LUMORA_TEST(ImageSequenceTrackTest)
#include "tst_imagesequencetrack.moc"
