/*
 * Checks the BatchOptions record. A freshly built record has fixed defaults for every edit. When
 * it is built it takes the JPEG and WebP qualities and the output folder from the IQSettings
 * singleton, and it falls back to a pictures folder when the stored folder is gone. batchOptions()
 * hands out one record per process and reads the settings only on its first call. The tests write
 * to the shared settings store and leave some of those values changed, so each test that reads a
 * setting first stores the value it expects.
 */
#include "support/testregistry.h"

#include "common/iqsettings.h"
#include "convert/batchoptions.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

class BatchOptionsTest : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void loadsFolderAndQualities();
    void vanishedOutputFolderFallsBack();
    void processRecordIsSharedAndLoadedOnce();
};

void BatchOptionsTest::defaults()
{
    // Only fields that are not taken from settings are compared here. quality, webpQuality and
    // outputDir are loaded when the record is built (see loadsFolderAndQualities), so they depend
    // on what earlier tests stored.
    const BatchOptions o;
    QCOMPARE(o.format, int(FormatJpeg));
    QCOMPARE(o.overwrite, false);
    QCOMPARE(o.duration, 100);
    QVERIFY(o.author.isEmpty());
    QCOMPARE(o.resizeEnabled, true);
    QCOMPARE(o.resizeMode, int(ResizeByWidth));
    QCOMPARE(o.width, 0);
    QCOMPARE(o.height, 0);
    QCOMPARE(o.percent, 100);
    QCOMPARE(o.dpi, 96);
    QCOMPARE(o.enlarge, false);
    QCOMPARE(o.renameEnabled, true);
    QVERIFY(o.prefix.isEmpty() && o.suffix.isEmpty() && o.newName.isEmpty());
    QCOMPARE(o.startNumber, 1);
    QCOMPARE(o.rotateEnabled, true);
    QCOMPARE(o.rotateMode, int(RotateNone));
    QCOMPARE(o.flipHorizontal, false);
    QCOMPARE(o.flipVertical, false);
    QCOMPARE(o.borderEnabled, true);
    QCOMPARE(o.borderWidth, 0);
    QCOMPARE(o.borderColor, QColor(0, 0, 0, 255));
    QCOMPARE(o.textEnabled, true);
    QVERIFY(o.text.isEmpty());
    QCOMPARE(o.textFont, QFont());
    QCOMPARE(o.textColor, QColor(0, 0, 0, 255));
    QCOMPARE(o.textSize, 28);
    QCOMPARE(o.textStyle, int(TextNormal));
    QCOMPARE(o.textSizeMode, 1);
    QCOMPARE(o.textSizeRatio, 0.1);
    QCOMPARE(o.textAngle, 0);
    QCOMPARE(o.textPosition, int(PositionBottomRight));
    QCOMPARE(o.textX, 0);
    QCOMPARE(o.textY, 0);
    QCOMPARE(o.stampEnabled, true);
    QVERIFY(o.stampImage.isNull());
    QCOMPARE(o.stampOpacity, 255);
    QCOMPARE(o.stampScale, 100);
    QCOMPARE(o.stampAngle, 0);
    QCOMPARE(o.stampPosition, int(PositionTopLeft));
    QCOMPARE(o.stampX, 0);
    QCOMPARE(o.stampY, 0);
}

void BatchOptionsTest::loadsFolderAndQualities()
{
    // The temporary folder still exists while the record is built, so the stored path is taken as
    // it stands rather than replaced by the fallback.
    QTemporaryDir out;
    IQSettings *store = IQSettings::instance();
    store->setBatchQuality(75);
    store->setBatchWebpQuality(61);
    store->setLastBatchDir(out.path());
    store->setBatchOverwrite(1);

    const BatchOptions o;
    QCOMPARE(o.quality, 75);
    QCOMPARE(o.webpQuality, 61);
    QCOMPARE(o.outputDir, out.path());
    // The stored overwrite flag is never loaded: each run starts without overwriting.
    QCOMPARE(o.overwrite, false);
    // Loading changes nothing else.
    QCOMPARE(o.format, int(FormatJpeg));
    QCOMPARE(o.duration, 100);
}

void BatchOptionsTest::vanishedOutputFolderFallsBack()
{
    // The QTemporaryDir is removed when the inner block ends, so the stored path names a folder
    // that no longer exists when the record is built.
    QString gone;
    {
        QTemporaryDir out;
        gone = out.path();
        IQSettings::instance()->setLastBatchDir(gone);
    }
    const QStringList pictures = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
    const BatchOptions o;
    // The fallback is the last standard pictures location, or the working directory when the
    // platform lists none.
    QCOMPARE(o.outputDir, pictures.isEmpty() ? QDir::currentPath() : pictures.last());
}

void BatchOptionsTest::processRecordIsSharedAndLoadedOnce()
{
    // batchOptions() returns the same record for the whole process. Whether an earlier test
    // created it first does not matter, because later calls are only compared with this first one.
    BatchOptions *first = batchOptions();
    QVERIFY(first);
    // The loaded quality is kept so that the setting can be moved to a different value (33, or 34
    // when 33 was loaded) and put back at the end.
    const int loaded = first->quality;

    // Later calls hand out the same record and do not read the settings again.
    IQSettings::instance()->setBatchQuality(loaded == 33 ? 34 : 33);
    BatchOptions *second = batchOptions();
    QCOMPARE(second, first);
    QCOMPARE(second->quality, loaded);

    // What one user writes, every other user sees.
    const QString before = first->text;
    first->text = QStringLiteral("shared");
    QCOMPARE(batchOptions()->text, QStringLiteral("shared"));
    // The shared text and the stored quality are put back, so later users of the process record
    // and the settings see them as they were.
    first->text = before;
    IQSettings::instance()->setBatchQuality(loaded);
}

LUMORA_TEST(BatchOptionsTest)
#include "tst_batchoptions.moc"
