/*
 * Starts the convert helper in its screen mode on 40 copies of a file that gives two outputs each,
 * with the batch limited to one thread. It waits until the helper prints that it is writing and
 * then sends SIGTERM. The helper must exit normally with code 0. It must also have written at
 * least one output but fewer than there are input files, in an even number, and each output must
 * load as an image.
 */
#include "support/testregistry.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

// SIGTERM to a program whose batch screen is converting: the batch ends at the next file
// boundary and the program ends soon after, its outputs complete or absent.
class BatchQuitTest : public QObject
{
    Q_OBJECT

private slots:
    void sigtermStopsTheBatch();
};

void BatchQuitTest::sigtermStopsTheBatch()
{
    QTemporaryDir dir;
    QVERIFY(QDir().mkdir(dir.filePath(QStringLiteral("out"))));
    QStringList files;
    // Each gives two outputs, the second 2048 x 1536.
    for (int i = 0; i < 40; ++i) {
        files << dir.filePath(QStringLiteral("%1.heic").arg(i, 2, 10, QLatin1Char('0')));
        QVERIFY(QFile::copy(LumoraTest::dataPath(QStringLiteral("small-primary-large-second.heic")), files.last()));
    }
    const QString out = dir.filePath(QStringLiteral("out"));

    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With a single worker the files are converted one after another, so an interrupted batch
    // should leave whole pairs of outputs, which the even count below checks.
    environment.insert(QStringLiteral("LUMORA_BATCH_THREADS"), QStringLiteral("1"));
    helper.setProcessEnvironment(environment);
    helper.setProcessChannelMode(QProcess::SeparateChannels);
    helper.start(QStringLiteral(LUMORA_CONVERT_HELPER), QStringList{QStringLiteral("screen"), out} + files);
    QVERIFY(helper.waitForStarted(10000));
    // Output is gathered until the word appears. The loop also ends when the helper stops or
    // prints nothing for 30 seconds, and the QVERIFY2 below then shows the helper's error output.
    QByteArray said;
    while (!said.contains("writing") && helper.state() == QProcess::Running && helper.waitForReadyRead(30000))
        said += helper.readAllStandardOutput();
    QVERIFY2(said.contains("writing"), helper.readAllStandardError().constData());

    // On Unix terminate() sends SIGTERM. kill() is only used when the helper has not ended after
    // 30 seconds, so that a hung helper does not outlive the test.
    helper.terminate();
    if (!helper.waitForFinished(30000)) {
        helper.kill();
        helper.waitForFinished(10000);
        QFAIL("the program did not end on SIGTERM");
    }
    QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
    // A normal exit with code 0 means the program handled the signal and ended by itself; a
    // process killed by the signal's default action would report a crash exit instead.
    QCOMPARE(helper.exitCode(), 0);

    const QStringList written =
        QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    QVERIFY(!written.isEmpty());
    // A full run would give 80 outputs, two per file; fewer than 40 shows the batch stopped well
    // before its end.
    QVERIFY2(written.size() < files.size(), qPrintable(QStringLiteral("%1 outputs after SIGTERM").arg(written.size())));
    // An even count means no file was left with only one of its two outputs.
    QCOMPARE(written.size() % 2, 0);
    // Each output loads as an image, so none was left partly written when the program ended.
    for (const QString &name : written)
        QVERIFY2(!QImage(QDir(out).filePath(name)).isNull(), qPrintable(name));
}

LUMORA_TEST(BatchQuitTest)
#include "tst_batchquit.moc"
