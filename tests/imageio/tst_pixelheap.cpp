#include "support/testregistry.h"

#include "imageio/pixelheap.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Large blocks are mapped apart and given back as they are freed, also after a photo's worth
// was freed: the heap keeps no pages of pictures that are gone. The size counts for blocks the
// heap has no free room for, so it is set at the start of the program, and it is checked here
// in a process of its own, whose heap holds nothing that other tests freed.
class PixelHeapTest : public QObject
{
    Q_OBJECT

private slots:
    void largeBlocksGoBackAsTheyAreFreed()
    {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        QSKIP("the heap is not glibc's here");
#else
        if (!qEnvironmentVariableIsSet("LUMORA_PIXELHEAP_FRESH")) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("LUMORA_PIXELHEAP_FRESH"), QStringLiteral("1"));
            QProcess fresh;
            fresh.setProcessEnvironment(environment);
            fresh.setProcessChannelMode(QProcess::MergedChannels);
            fresh.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("PixelHeapTest"), QStringLiteral("largeBlocksGoBackAsTheyAreFreed")});
            QVERIFY(fresh.waitForFinished(LumoraTest::Patience));
            const QByteArray output = fresh.readAll();
            QVERIFY2(fresh.exitStatus() == QProcess::NormalExit && fresh.exitCode() == 0, output.constData());
            QVERIFY2(output.contains("PASS   : PixelHeapTest::largeBlocksGoBackAsTheyAreFreed()"), output.constData());
            return;
        }
        QVERIFY(PixelHeap::configure());
        // A 5-megapixel picture freed: glibc on its own would serve every later block up to
        // this size from its heap (it does so for sizes up to 32 MiB).
        const size_t photo = size_t(2592) * 1944 * 4;
        void *first = std::malloc(photo);
        QVERIFY(first);
        std::memset(first, 1, photo);
        std::free(first);

        for (const size_t bytes : {PixelHeap::MappedBytes, size_t(4) << 20, size_t(16) << 20, photo}) {
            const size_t before = ::mallinfo2().hblkhd;
            void *block = std::malloc(bytes);
            QVERIFY(block);
            std::memset(block, 2, bytes);
            const size_t held = ::mallinfo2().hblkhd;
            std::free(block);
            QVERIFY2(held >= before + bytes, qPrintable(QString::number(bytes)));
            QCOMPARE(::mallinfo2().hblkhd, before);
        }
#endif
    }
};

LUMORA_TEST(PixelHeapTest)
#include "tst_pixelheap.moc"
