#include "support/testregistry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

// Runs the convert helper, with the foreign HEIF plug-in on Qt's plug-in path when asked, and
// returns what it said on stdout; empty when it failed.
QByteArray runHelper(const QStringList &arguments, bool foreignPlugin)
{
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (foreignPlugin)
        environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(LUMORA_FOREIGN_PLUGINS));
    else
        environment.remove(QStringLiteral("QT_PLUGIN_PATH"));
    helper.setProcessEnvironment(environment);
    helper.setProcessChannelMode(QProcess::SeparateChannels);
    helper.start(QStringLiteral(LUMORA_CONVERT_HELPER), arguments);
    if (!helper.waitForFinished(6 * LumoraTest::Patience)) {
        helper.kill();
        helper.waitForFinished();
        return QByteArray();
    }
    if (helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0) {
        qWarning("helper failed: %s", helper.readAllStandardError().constData());
        return QByteArray();
    }
    return helper.readAllStandardOutput();
}

QMap<QString, QByteArray> filesIn(const QString &folder)
{
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            files.insert(name, file.readAll());
    }
    return files;
}

} // namespace

// Another package of the system may install a Qt image plug-in for HEIF (a desktop's image
// formats, say). Qt asks the system's plug-ins before the ones linked into the program, so a
// reader told "heic", or left to choose by a .heic suffix or by the content, would take that
// one, and it would decode the file inside the program, outside the sandboxed decoder and its
// limits. Every road of the program by which a HEIF file is read goes to its own decoder.
class ForeignPluginTest : public QObject
{
    Q_OBJECT

private slots:
    void readersUseOwnDecoder_data();
    void readersUseOwnDecoder();
    void batchOutputsUnchanged();
};

void ForeignPluginTest::readersUseOwnDecoder_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("size");

    QTest::newRow("still") << QStringLiteral("still-101x61.heic") << QByteArrayLiteral("101x61");
    QTest::newRow("grid turned by the file") << QStringLiteral("grid-420-rot90-90x170.heic")
                                             << QByteArrayLiteral("90x170");
    QTest::newRow("collection") << QStringLiteral("collection-primary-first.heic") << QByteArrayLiteral("64x48");
    QTest::newRow("HEIF content named .dat") << QStringLiteral("heif-named.dat") << QByteArrayLiteral("101x61");
}

void ForeignPluginTest::readersUseOwnDecoder()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, size);

    const QByteArray said = runHelper({QStringLiteral("read"), LumoraTest::dataPath(file)}, true);
    const QList<QByteArray> lines = said.trimmed().split('\n');
    QCOMPARE(lines.size(), 3);
    // Qt's own choice takes the foreign plug-in: it is there and would be used.
    QCOMPARE(lines.at(0), QByteArrayLiteral("qt 8x8"));
    QCOMPARE(lines.at(1), QByteArrayLiteral("opened ") + size);
    // The foreign plug-in says every picture is to be turned; the program's decoder has turned
    // it already.
    QCOMPARE(lines.at(2), QByteArrayLiteral("transformation 0"));
}

void ForeignPluginTest::batchOutputsUnchanged()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList files{LumoraTest::dataPath(QStringLiteral("grid-420-rot90-90x170.heic")),
                            LumoraTest::dataPath(QStringLiteral("collection-primary-first.heic")),
                            LumoraTest::dataPath(QStringLiteral("heif-named.dat"))};
    QMap<QString, QByteArray> outputs[2];
    for (const bool foreign : {false, true}) {
        const QString out = dir.filePath(foreign ? QStringLiteral("foreign") : QStringLiteral("alone"));
        QVERIFY(QDir().mkpath(out));
        // A budget of 1 GiB, two worker threads, no watermark; the first file warms up.
        const QByteArray said = runHelper(QStringList{QStringLiteral("batch"), QString::number(1 << 30),
                                                      QStringLiteral("2"), out, QStringLiteral("0"),
                                                      files.first()}
                                              + files,
                                          foreign);
        QVERIFY(!said.isEmpty());
        outputs[foreign] = filesIn(out);
    }
    // Every image of every file, the collection's three included (the foreign plug-in knows of
    // one), and not one of them from the foreign plug-in's 8 x 8 pictures.
    QCOMPARE(outputs[0].keys(),
             QStringList({"collection-primary-first_1.jpg", "collection-primary-first_2.jpg",
                          "collection-primary-first_3.jpg", "grid-420-rot90-90x170.jpg",
                          "grid-420-rot90-90x170_1.jpg", "heif-named.jpg"}));
    QCOMPARE(outputs[1].keys(), outputs[0].keys());
    for (const QString &name : outputs[0].keys())
        QVERIFY2(outputs[1].value(name) == outputs[0].value(name), qPrintable(name));
}

LUMORA_TEST(ForeignPluginTest)
#include "tst_foreignplugin.moc"
