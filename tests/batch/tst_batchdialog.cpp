/*
 * Tests for the batch dialog, which reads and writes the shared batch options that batchOptions()
 * returns. Every test builds a dialog and finds its widgets by object name through child(). The
 * test then checks what the dialog wrote into those options and into IQSettings. initTestCase()
 * takes a snapshot of the options and installs an English catalogue, so string comparisons match
 * English text. init() and cleanup() restore the snapshot around each test, and init() points the
 * output folder at a fresh temporary folder. Tests of Convert press the button through
 * convertAndCatchWarning(), which records any warning box that appears.
 */
#include "support/readonlyfolder.h"
#include "support/testregistry.h"

#include "batchscreentools.h"

#include "batch/iqbatchdialog.h"
#include "common/embeddedresources.h"
#include "common/iqsettings.h"
#include "convert/batchoptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTranslator>


namespace {

// Looks up a widget by object name. When the name is missing, a warning names it, so a renamed
// widget can be found from the log.
template <typename T>
T *child(QObject *parent, const char *name)
{
    T *widget = parent->findChild<T *>(QLatin1String(name));
    if (!widget)
        qWarning("no child %s", name);
    return widget;
}

// Presses Convert and returns the text of the warning it raised (empty when none came).
QString convertAndCatchWarning(IQBatchDialog &dialog)
{
    // Captured by reference: the callback fills it when a message box appears.
    QString text;
    auto seen = ScreenTools::whenModal<QMessageBox>([&text](QMessageBox *box) {
        text = box->text();
        box->accept();
    });
    child<QPushButton>(&dialog, "convertButton")->click();
    // The text counts only if a box was seen, so a click that raised no warning gives an empty
    // string.
    return *seen ? text : QString();
}

} // namespace

// The batch dialog writes every choice straight into the batch options; Convert checks the
// output folder before it accepts.
class BatchDialogTest : public QObject
{
    Q_OBJECT

private:
    // Options as they stood before any test ran, put back before and after each test so that no
    // test sees another's changes.
    BatchOptions saved;
    // An existing, writable folder that each test starts with as its output folder, so Convert
    // passes its folder checks unless a test changes that folder.
    QTemporaryDir output;
    // English catalogue, so the texts compared below are the English ones in every locale.
    QTranslator english;

private slots:
    void initTestCase()
    {
        // The catalogue below is loaded from a resource path, so the resources are registered
        // first.
        initEmbeddedResources();
        // Copied before any test writes to the shared options.
        saved = *batchOptions();
        QVERIFY(output.isValid());
        QVERIFY(english.load(QStringLiteral(":/qm/language_en")));
        qApp->installTranslator(&english);
    }

    void cleanupTestCase() { qApp->removeTranslator(&english); }

    void init()
    {
        *batchOptions() = saved;
        // Set after the restore, so every test starts with an output folder that exists.
        batchOptions()->outputDir = output.path();
    }

    // Restores the options so this class leaves nothing behind in the shared options.
    void cleanup() { *batchOptions() = saved; }

    // Some stored values are reset when the dialog opens and others are kept: format goes to JPEG
    // and duration to 100, while quality 75 and overwrite stay.
    void openingSetsItsStartValues()
    {
        BatchOptions *options = batchOptions();
        options->format = FormatGif;
        options->duration = 250;
        options->quality = 75;
        options->overwrite = true;

        IQBatchDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Batch"));
        auto *format = child<QComboBox>(&dialog, "formatComboBox");
        // Four formats with JPEG at index 0 and GIF at index 3; the format values double as combo
        // indexes, as setCurrentIndex(FormatGif) below relies on.
        QCOMPARE(format->count(), 4);
        QCOMPARE(format->itemText(0), QStringLiteral("JPEG"));
        QCOMPARE(format->itemText(3), QStringLiteral("GIF"));
        QCOMPARE(format->currentIndex(), 0);
        // The reset is written back into the options, not only shown.
        QCOMPARE(options->format, int(FormatJpeg));
        QCOMPARE(options->duration, 100);
        QCOMPARE(child<QSpinBox>(&dialog, "durationSpinBox")->value(), 100);
        QCOMPARE(child<QSpinBox>(&dialog, "durationSpinBox")->minimum(), 50);
        // With JPEG the quality row shows and the duration row is hidden.
        QVERIFY(child<QWidget>(&dialog, "durationFrame")->isHidden());
        QVERIFY(!child<QWidget>(&dialog, "qualityFrame")->isHidden());
        QVERIFY(!child<QWidget>(&dialog, "formatOptionFrame")->isHidden());
        QCOMPARE(child<QSlider>(&dialog, "qualitySlider")->value(), 75);
        QCOMPARE(child<QLabel>(&dialog, "qualityLabel")->text(), QStringLiteral("75"));
        auto *edit = child<QLineEdit>(&dialog, "outputEdit");
        QCOMPARE(edit->text(), output.path());
        QCOMPARE(edit->toolTip(), output.path());
        QVERIFY(edit->isReadOnly());
        QVERIFY(child<QCheckBox>(&dialog, "overwriteCheck")->isChecked());
        QCOMPARE(child<QCheckBox>(&dialog, "overwriteCheck")->text(),
                 QStringLiteral("Overwrite existing files"));
        QCOMPARE(child<QPushButton>(&dialog, "convertButton")->text(), QStringLiteral("Convert"));
        QCOMPARE(child<QLabel>(&dialog, "label")->text(), QStringLiteral("ms"));
        // The object name is used as it stands.
        QVERIFY(child<QFrame>(&dialog, "bacthBox"));
        // Its size is fixed by the dialog itself.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    }

    // Choices are written to the options as they are made, so Cancel does not undo them. A later
    // dialog still resets format and duration when it opens.
    void cancelKeepsWhatWasChosen()
    {
        {
            IQBatchDialog dialog;
            child<QComboBox>(&dialog, "formatComboBox")->setCurrentIndex(FormatGif);
            child<QSpinBox>(&dialog, "durationSpinBox")->setValue(250);
            QCOMPARE(batchOptions()->duration, 250);
            child<QPushButton>(&dialog, "cancelButton")->click();
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        }
        QCOMPARE(batchOptions()->duration, 250);
        QCOMPARE(batchOptions()->format, int(FormatGif));

        IQBatchDialog again;
        QCOMPARE(batchOptions()->duration, 100);
        QCOMPARE(batchOptions()->format, int(FormatJpeg));
    }

    // Rows each format shows: JPEG shows the option frame with quality, GIF shows it with
    // duration, and PNG and BMP hide the whole option frame.
    void rowsFollowTheFormat_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("options");
        QTest::addColumn<bool>("quality");
        QTest::addColumn<bool>("duration");
        QTest::newRow("JPEG") << 0 << true << true << false;
        QTest::newRow("PNG") << 1 << false << false << false;
        QTest::newRow("BMP") << 2 << false << false << false;
        QTest::newRow("GIF") << 3 << true << false << true;
    }

    void rowsFollowTheFormat()
    {
        QFETCH(int, format);
        QFETCH(bool, options);
        QFETCH(bool, quality);
        QFETCH(bool, duration);

        IQBatchDialog dialog;
        auto *list = child<QComboBox>(&dialog, "formatComboBox");
        // Start from another entry, so that every row is set by the change itself.
        list->setCurrentIndex(format == 3 ? 1 : 3);
        // For GIF (3) the combo goes from PNG (1) to GIF; for any other format it goes from GIF to
        // that format.
        list->setCurrentIndex(format);
        QCOMPARE(batchOptions()->format, format);
        QCOMPARE(!child<QWidget>(&dialog, "formatOptionFrame")->isHidden(), options);
        QCOMPARE(!child<QWidget>(&dialog, "qualityFrame")->isHidden(), quality);
        QCOMPARE(!child<QWidget>(&dialog, "durationFrame")->isHidden(), duration);
    }

    // Rows hidden for a format leave no empty band: the dialog is as tall as the rows it shows,
    // in English and in a language with longer texts.
    void noEmptyBandForAnyFormat_data()
    {
        // German is the language with the longer texts.
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("format");
        for (const char *language : {"en", "de"}) {
            for (int format : {0, 1, 2, 3})
                QTest::addRow("%s %d", language, format) << QString::fromLatin1(language) << format;
        }
    }

    void noEmptyBandForAnyFormat()
    {
        QFETCH(QString, language);
        QFETCH(int, format);
        QTranslator catalogue;
        QVERIFY(catalogue.load(QStringLiteral(":/qm/language_") + language));
        // Qt searches the most recently installed translator first, so this catalogue overrides
        // the English one.
        qApp->installTranslator(&catalogue);

        IQBatchDialog dialog;
        // Shown and exposed so that the layout gives the rows real geometry.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *list = child<QComboBox>(&dialog, "formatComboBox");
        // From each other format, so that both growing and shrinking are seen.
        for (int from = 0; from < list->count(); ++from) {
            if (from == format)
                continue;
            list->setCurrentIndex(from);
            // Lets pending layout requests run before sizes are read.
            QCoreApplication::processEvents();
            list->setCurrentIndex(format);
            QCoreApplication::processEvents();
            QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
            QCOMPARE(dialog.size(), dialog.minimumSize());

            auto *box = child<QFrame>(&dialog, "bacthBox");
            QLayout *rows = box->layout();
            QCOMPARE(box->geometry(), dialog.rect());
            // The rows shown, top to bottom, each with all the height it needs.
            QVector<QRect> shown;
            for (int i = 0; i < rows->count(); ++i) {
                QLayoutItem *item = rows->itemAt(i);
                // Hidden widgets count as empty items, so only the rows that are shown are
                // measured.
                if (item->spacerItem() || item->isEmpty())
                    continue;
                // A row shorter than its minimum would clip its text.
                QVERIFY(item->geometry().height() >= item->minimumSize().height());
                shown << item->geometry();
            }
            QVERIFY(shown.size() >= 6);
            // Saves screenshots to look at by eye when the variable is set.
            if (!qEnvironmentVariableIsEmpty("LUMORA_SAVE_GRABS"))
                dialog.grab().save(QStringLiteral("/tmp/batchdialog-%1-%2.png").arg(language).arg(format));
            const int spacing = rows->spacing();
            QCOMPARE(shown.first().top(), rows->contentsMargins().top());
            for (int i = 1; i < shown.size(); ++i) {
                // bottom() is top + height − 1, so the gap counts only the empty pixels. For
                // example, a bottom of 29 and a next top of 36 give 6.
                const int gap = shown.at(i).top() - shown.at(i - 1).bottom() - 1;
                // With a spacing of 6, gaps of up to 12 pass; a hidden row's full height would
                // not.
                QVERIFY2(gap <= 2 * spacing,
                         qPrintable(QStringLiteral("%1 pixels empty above row %2").arg(gap).arg(i)));
            }
            // height − 1 is the last pixel row, so the space below the last row must equal the
            // bottom margin exactly.
            QCOMPARE(box->height() - 1 - shown.last().bottom(), rows->contentsMargins().bottom());
        }
        qApp->removeTranslator(&catalogue);
    }

    // The slider writes the JPEG quality only while JPEG is selected. A change made under GIF is
    // not stored, and the slider shows the stored 70 again after the switch back.
    void sliderWritesTheJpegQualityOnly()
    {
        batchOptions()->quality = 60;
        IQBatchDialog dialog;
        auto *slider = child<QSlider>(&dialog, "qualitySlider");
        auto *list = child<QComboBox>(&dialog, "formatComboBox");
        slider->setValue(70);
        QCOMPARE(batchOptions()->quality, 70);
        QCOMPARE(child<QLabel>(&dialog, "qualityLabel")->text(), QStringLiteral("70"));

        list->setCurrentIndex(FormatGif);
        slider->setValue(45);
        QCOMPARE(batchOptions()->quality, 70);
        list->setCurrentIndex(FormatJpeg);
        QCOMPARE(slider->value(), 70);
        QCOMPARE(child<QLabel>(&dialog, "qualityLabel")->text(), QStringLiteral("70"));
    }

    // The JPEGs are written at the quality the slider shows, also when the stored value was
    // out of range or equal to the slider's own start.
    void qualityFollowsTheSlider_data()
    {
        // Stored values are clamped to the slider's range. From these rows that range is 40 to
        // 100, so 150 becomes 100 and 10 or 0 becomes 40.
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("too high") << 150 << 100;
        QTest::newRow("too low") << 10 << 40;
        QTest::newRow("slider's minimum") << 40 << 40;
        QTest::newRow("zero from a damaged file") << 0 << 40;
        QTest::newRow("in range") << 85 << 85;
    }

    void qualityFollowsTheSlider()
    {
        QFETCH(int, stored);
        QFETCH(int, shown);
        batchOptions()->quality = stored;
        IQBatchDialog dialog;
        QCOMPARE(child<QSlider>(&dialog, "qualitySlider")->value(), shown);
        // The clamped value is written back, so the options match the slider even when no change
        // signal fires.
        QCOMPARE(batchOptions()->quality, shown);
        QCOMPARE(child<QLabel>(&dialog, "qualityLabel")->text(), QString::number(shown));
    }

    // Each toggle reaches the settings at once as 1 or 0, and Cancel does not revert it.
    void overwriteIsStoredAtOnce()
    {
        batchOptions()->overwrite = false;
        IQBatchDialog dialog;
        auto *check = child<QCheckBox>(&dialog, "overwriteCheck");
        check->setChecked(true);
        QVERIFY(batchOptions()->overwrite);
        QCOMPARE(IQSettings::instance()->batchOverwrite(), 1);
        check->setChecked(false);
        QVERIFY(!batchOptions()->overwrite);
        QCOMPARE(IQSettings::instance()->batchOverwrite(), 0);
        child<QPushButton>(&dialog, "cancelButton")->click();
        QCOMPARE(IQSettings::instance()->batchOverwrite(), 0);
    }

    // Convert stores the JPEG and WebP qualities from the options over the 90 set beforehand, and
    // accepts and hides the dialog when no warning is raised.
    void convertStoresTheQualities()
    {
        batchOptions()->quality = 77;
        batchOptions()->webpQuality = 66;
        IQSettings::instance()->setBatchQuality(90);
        IQSettings::instance()->setBatchWebpQuality(90);
        IQBatchDialog dialog;
        dialog.show();
        QCOMPARE(convertAndCatchWarning(dialog), QString());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(IQSettings::instance()->batchQuality(), 77);
        QCOMPARE(IQSettings::instance()->batchWebpQuality(), 66);
    }

    // Three unusable output folders: one removed after the dialog opened, an empty path, and a
    // path to a plain file.
    void missingFolderKeepsTheDialogOpen_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("removed") << QStringLiteral("removed");
        QTest::newRow("empty") << QString();
        QTest::newRow("a file") << QStringLiteral("file");
    }

    void missingFolderKeepsTheDialogOpen()
    {
        QFETCH(QString, folder);
        QTemporaryDir scratch;
        QString path;
        // Made before the dialog opens, so the dialog starts with a folder that exists.
        if (folder == QLatin1String("removed")) {
            path = scratch.filePath(QStringLiteral("gone"));
            QVERIFY(QDir().mkpath(path));
            batchOptions()->outputDir = path;
        }
        IQBatchDialog dialog;
        if (folder == QLatin1String("removed")) {
            // Chosen while it existed, removed before Convert.
            QVERIFY(QDir(path).removeRecursively());
        } else if (folder == QLatin1String("file")) {
            path = scratch.filePath(QStringLiteral("plain"));
            QFile file(path);
            // An empty file sits at the path, so something exists there but it is not a folder.
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Set after the dialog was built, so Convert must check the path it finds in the
            // options at click time.
            batchOptions()->outputDir = path;
        } else {
            batchOptions()->outputDir = QString();
        }
        // A refused Convert must leave the stored 90 in place and not write the 55.
        IQSettings::instance()->setBatchQuality(90);
        batchOptions()->quality = 55;
        dialog.show();
        QCOMPARE(convertAndCatchWarning(dialog),
                 QStringLiteral("The selected folder does not exist."));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(IQSettings::instance()->batchQuality(), 90);
    }

    // Select opens the folder dialog in the remembered batch folder; a chosen folder becomes
    // the output folder, is shown in the edit and its tool tip and is remembered; a cancelled
    // dialog changes nothing.
    void selectChoosesTheOutputFolder_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }

    void selectChoosesTheOutputFolder()
    {
        QFETCH(bool, accept);
        // The folder the file dialog should open in, and a separate folder to pick.
        QTemporaryDir start;
        QTemporaryDir chosen;
        IQSettings::instance()->setLastBatchDir(start.path());

        IQBatchDialog dialog;
        auto *edit = child<QLineEdit>(&dialog, "outputEdit");
        QCOMPARE(edit->text(), output.path());
        QString startFolder;
        auto seen = ScreenTools::whenModal<QFileDialog>([&](QFileDialog *files) {
            // Records where the dialog opened before it is answered.
            startFolder = files->directory().absolutePath();
            if (!accept) {
                files->reject();
                return;
            }
            // Types the path into the dialog's own name field when one exists; otherwise it
            // selects the folder directly.
            auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (name)
                name->setText(chosen.path());
            else
                files->selectFile(chosen.path());
            QMetaObject::invokeMethod(files, "accept");
        });
        child<QPushButton>(&dialog, "selectButton")->click();
        QVERIFY(*seen);
        QCOMPARE(startFolder, QDir(start.path()).absolutePath());

        // When the dialog is cancelled, the output folder stays the one init() set.
        const QString expected = accept ? QDir(chosen.path()).absolutePath() : output.path();
        QCOMPARE(batchOptions()->outputDir, expected);
        QCOMPARE(edit->text(), expected);
        QCOMPARE(edit->toolTip(), expected);
        // A cancelled dialog leaves the remembered folder as it was.
        const QString remembered = accept ? expected : start.path();
        QCOMPARE(IQSettings::instance()->lastBatchDir(), remembered);
        // Written through to the file, under its key.
        QSettings file(IQSettings::instance()->fileName(), QSettings::IniFormat);
        QCOMPARE(file.value(QStringLiteral("/batch/lastBatchDir")).toString(), remembered);
    }

    // On a fresh account the proposed output folder, the standard pictures folder, does not
    // exist yet: Convert makes it (that folder only) instead of refusing it.
    void missingPicturesFolderIsCreated_data()
    {
        // Convert creates the Pictures folder only when its parent home folder exists; otherwise
        // it refuses with the usual warning.
        QTest::addColumn<bool>("homeExists");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("fresh account") << true << true;
        QTest::newRow("home folder missing too") << false << false;
    }

    void missingPicturesFolderIsCreated()
    {
        QFETCH(bool, homeExists);
        QFETCH(bool, accepted);
        QTemporaryDir scratch;
        // Created only in the first row.
        const QString home = scratch.filePath(QStringLiteral("home"));
        if (homeExists)
            QVERIFY(QDir().mkdir(home));
        // Saved so that the real environment comes back once the dialog is gone.
        const QByteArray savedHome = qgetenv("HOME");
        const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
        // Computed under the fake HOME; checked below to be home/Pictures.
        const QString pictures = IQSettings::picturesFolder();
        // With the remembered folder cleared, lastBatchDir() proposes the Pictures folder.
        IQSettings::instance()->setLastBatchDir(QString());
        const QString proposed = IQSettings::instance()->lastBatchDir();
        QString warning;
        bool isAccepted = false;
        {
            batchOptions()->outputDir = proposed;
            IQBatchDialog dialog;
            dialog.show();
            warning = convertAndCatchWarning(dialog);
            isAccepted = dialog.result() == QDialog::Accepted;
        }
        qputenv("HOME", savedHome);
        qputenv("XDG_CONFIG_HOME", savedConfig);

        QCOMPARE(pictures, home + QStringLiteral("/Pictures"));
        QCOMPARE(proposed, pictures);
        QCOMPARE(isAccepted, accepted);
        // The folder exists afterwards only when Convert accepted.
        QCOMPARE(QFileInfo(pictures).isDir(), accepted);
        // Convert does not create a missing home folder along the way.
        QCOMPARE(QFileInfo::exists(home), homeExists);
        QCOMPARE(warning, accepted ? QString() : QStringLiteral("The selected folder does not exist."));
    }

    void unwritableFolderKeepsTheDialogOpen()
    {
        QTemporaryDir scratch;
        const QString path = scratch.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(path));
        ReadOnlyFolder readOnly(path);
        // A folder that could not be locked would pass the write check, so the test is skipped.
        if (!readOnly.isLocked())
            QSKIP("running as root without the right to mount a read-only folder");
        batchOptions()->outputDir = path;
        IQBatchDialog dialog;
        dialog.show();
        // The write-permission warning differs from the warning for a missing folder.
        QCOMPARE(convertAndCatchWarning(dialog),
                 QStringLiteral("The folder you selected does not have write permissions."));
        QVERIFY(dialog.isVisible());
    }
};

LUMORA_TEST(BatchDialogTest)
#include "tst_batchdialog.moc"
