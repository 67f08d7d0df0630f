/*
 * Tests the export dialog by building it from an image record and a set of page options, then
 * driving its child widgets, which are found by object name. The results are read back through
 * options(), result() and the dialog's visibility. init() points the exportFolder global at a
 * fresh temporary folder before each test, and the dialog shows that folder as its output. Message
 * boxes and file dialogs opened by a click are handled by a ModalDriver created before that click.
 * Some tests install the English catalogue only while the dialog is built or clicked, then remove
 * it.
 */
#include "support/readonlyfolder.h"
#include "support/testregistry.h"
#include "modaldriver.h"

#include "common/embeddedresources.h"
#include "common/iqsettings.h"
#include "editing/exportoptions.h"
#include "editing/iqexportdialog.h"
#include "imageio/iqimagefile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTranslator>

#include <unistd.h>


namespace {

// Looks a widget up by object name. If none is found it logs the name and returns nullptr instead
// of failing, so a renamed widget shows up in the log.
template <typename T>
T *child(QObject *parent, const char *name)
{
    T *found = parent->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qWarning("no child %s", name);
    return found;
}

// Collects the item texts in row order, so a whole list can be compared in one QCOMPARE.
QStringList entries(QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Quality 80 and duration 150 lie inside the controls' ranges, and each value differs from the
// others, so a test can tell which value reached which control.
ExportOptions pageOptions(const QString &name = QStringLiteral("IMG_1"))
{
    ExportOptions options;
    options.quality = 80;
    options.webpQuality = 70;
    options.duration = 150;
    options.name = name;
    return options;
}

// A record of the kind the page hands over: 1 a still, 2 a sequence.
std::unique_ptr<IQImageFile> record(int kind)
{
    // Kind 2 opens the sequence sample; any other kind opens the still. The kind is set afterwards
    // on the record.
    auto file = std::make_unique<IQImageFile>(
        LumoraTest::dataPath(kind == 2 ? "collection-primary-first.heic" : "still-101x61.heic"));
    file->setKind(kind);
    return file;
}

} // namespace

class TestExportDialog : public QObject
{
    Q_OBJECT

private:
    // Owns the per-test folder; destroying it removes the folder and its contents.
    std::unique_ptr<QTemporaryDir> folder;

private slots:
    void initTestCase() { initEmbeddedResources(); }
    void init()
    {
        // Each test starts with a new empty folder as the export target.
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        exportFolder = folder->path();
    }
    void cleanup()
    {
        // The global is cleared before the folder is removed, so it does not keep pointing at a
        // deleted path between tests.
        exportFolder.clear();
        folder.reset();
    }

    void englishTexts()
    {
        QTranslator translator;
        QVERIFY(translator.load(":/qm/language_en"));
        // The translator is installed only while the dialog is built. The checks below still pass
        // after it is removed, so the dialog takes its texts at construction.
        qApp->installTranslator(&translator);
        // A sequence record, so the option list holds all three choices.
        auto file = record(2);
        IQExportDialog dialog(file.get(), pageOptions(), nullptr);
        qApp->removeTranslator(&translator);
        QCOMPARE(dialog.windowTitle(), QString("Export"));
        QCOMPARE(child<QLabel>(&dialog, "outputLabel")->text(), QString("Output:"));
        QCOMPARE(child<QPushButton>(&dialog, "selectButton")->text(), QString("Select"));
        QCOMPARE(child<QLabel>(&dialog, "nameLabel")->text(), QString("Name:"));
        QCOMPARE(child<QLabel>(&dialog, "optionLabel")->text(), QString("Option:"));
        QCOMPARE(entries(child<QComboBox>(&dialog, "optionComboBox")),
                 (QStringList{"Export Current Frame", "Export All Frames", "Export Animation"}));
        QCOMPARE(child<QLabel>(&dialog, "formatLabel")->text(), QString("Format:"));
        QCOMPARE(child<QLabel>(&dialog, "qualityDescLabel")->text(), QString("Quality:"));
        QCOMPARE(child<QLabel>(&dialog, "durationLabel")->text(), QString("Duration:"));
        QCOMPARE(child<QLabel>(&dialog, "label")->text(), QString("ms"));
        QCOMPARE(child<QCheckBox>(&dialog, "applyCheckBox")->text(),
                 QString("Apply Convert Settings"));
        QCOMPARE(child<QPushButton>(&dialog, "cancelButton")->text(), QString("Cancel"));
        QCOMPARE(child<QPushButton>(&dialog, "convertButton")->text(), QString("Export"));
        QVERIFY(child<QFrame>(&dialog, "bacthBox"));
        // Fixed size, also where the window manager ignores the Windows-only hint.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    }

    void stillOffersTheCurrentFrameOnly()
    {
        auto file = record(1);
        IQExportDialog dialog(file.get(), pageOptions(), nullptr);
        // show() is needed because isVisible() is only true for a shown window's visible children.
        dialog.show();
        QVERIFY(child<QComboBox>(&dialog, "optionComboBox")->isHidden());
        QVERIFY(child<QLabel>(&dialog, "optionLabel")->isHidden());
        auto *format = child<QComboBox>(&dialog, "formatComboBox");
        QCOMPARE(entries(format), (QStringList{"JPEG", "PNG", "BMP", "GIF"}));
        // With the still defaulting to JPEG, the quality frame shows the page value 80 in both the
        // slider and its label.
        QCOMPARE(format->currentIndex(), 0);
        QVERIFY(child<QWidget>(&dialog, "qualityFrame")->isVisible());
        QVERIFY(!child<QWidget>(&dialog, "durationFrame")->isVisible());
        QCOMPARE(child<QSlider>(&dialog, "qualitySlider")->value(), 80);
        QCOMPARE(child<QLabel>(&dialog, "qualityLabel")->text(), QString("80"));
        QCOMPARE(child<QLineEdit>(&dialog, "nameEdit")->text(), QString("IMG_1"));
        QCOMPARE(child<QLineEdit>(&dialog, "outputEdit")->text(), folder->path());
        QVERIFY(child<QLineEdit>(&dialog, "outputEdit")->isReadOnly());
        QCOMPARE(child<QCheckBox>(&dialog, "applyCheckBox")->checkState(), Qt::Checked);
        const ExportOptions options = dialog.options();
        QCOMPARE(options.option, 0);
        QCOMPARE(options.format, 0);
        QCOMPARE(options.quality, 80);
        QCOMPARE(options.duration, 150);
        QVERIFY(options.applySettings);
    }

    // Which controls each format and option shows, and the format code it stores.
    void formatOptions_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("formatRow");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("frame");
        QTest::addColumn<bool>("quality");
        QTest::addColumn<bool>("duration");
        // For example, "animation" selects row 0 but stores format code 3, because the animation
        // list holds only GIF. The format option frame shows only for JPEG and GIF.
        QTest::newRow("still JPEG") << 1 << 0 << 0 << 0 << true << true << false;
        QTest::newRow("still PNG") << 1 << 0 << 1 << 1 << false << false << false;
        QTest::newRow("still BMP") << 1 << 0 << 2 << 2 << false << false << false;
        QTest::newRow("still GIF") << 1 << 0 << 3 << 3 << true << false << false;
        QTest::newRow("all frames PNG") << 2 << 1 << 1 << 1 << false << false << false;
        QTest::newRow("all frames GIF") << 2 << 1 << 3 << 3 << true << false << false;
        QTest::newRow("animation") << 2 << 2 << 0 << 3 << true << false << true;
    }
    void formatOptions()
    {
        QFETCH(int, kind);
        QFETCH(int, option);
        QFETCH(int, formatRow);
        QFETCH(int, format);
        QFETCH(bool, frame);
        QFETCH(bool, quality);
        QFETCH(bool, duration);
        auto file = record(kind);
        IQExportDialog dialog(file.get(), pageOptions(), nullptr);
        dialog.show();
        // The option is set before the format row, because the option decides which formats the
        // list offers.
        child<QComboBox>(&dialog, "optionComboBox")->setCurrentIndex(option);
        auto *formats = child<QComboBox>(&dialog, "formatComboBox");
        if (option == 2)
            QCOMPARE(entries(formats), QStringList{"GIF"});
        formats->setCurrentIndex(formatRow);
        QCOMPARE(child<QWidget>(&dialog, "formatOptionFrame")->isVisible(), frame);
        QCOMPARE(child<QWidget>(&dialog, "qualityFrame")->isVisible(), quality);
        QCOMPARE(child<QWidget>(&dialog, "durationFrame")->isVisible(), duration);
        QCOMPARE(dialog.options().option, option);
        QCOMPARE(dialog.options().format, format);
        if (duration)
            QCOMPARE(child<QSpinBox>(&dialog, "durationSpinBox")->value(), 150);
    }

    // Values below the controls' minimum show as the minimum and are kept until changed.
    void valuesBelowTheRange()
    {
        // No show() here, because only values are checked, not visibility.
        auto file = record(2);
        ExportOptions options = pageOptions();
        options.quality = 40;
        options.duration = 20;
        IQExportDialog dialog(file.get(), options, nullptr);
        // The slider and spin box clamp to their minimum of 50, yet options() still returns 40 and
        // 20. The quality label stays empty until the slider moves.
        QCOMPARE(child<QSlider>(&dialog, "qualitySlider")->value(), 50);
        QCOMPARE(child<QLabel>(&dialog, "qualityLabel")->text(), QString());
        QCOMPARE(child<QSpinBox>(&dialog, "durationSpinBox")->value(), 50);
        QCOMPARE(dialog.options().quality, 40);
        QCOMPARE(dialog.options().duration, 20);
        // Moving either control replaces the stored value, and the label follows the slider.
        child<QSlider>(&dialog, "qualitySlider")->setValue(66);
        child<QSpinBox>(&dialog, "durationSpinBox")->setValue(300);
        QCOMPARE(dialog.options().quality, 66);
        QCOMPARE(dialog.options().duration, 300);
        QCOMPARE(child<QLabel>(&dialog, "qualityLabel")->text(), QString("66"));
        child<QCheckBox>(&dialog, "applyCheckBox")->setChecked(false);
        QVERIFY(!dialog.options().applySettings);
    }

    void nameRules()
    {
        auto file = record(1);
        IQExportDialog dialog(file.get(), pageOptions(), nullptr);
        dialog.show();
        auto *name = child<QLineEdit>(&dialog, "nameEdit");
        auto *exportButton = child<QPushButton>(&dialog, "convertButton");
        QVERIFY(exportButton->isEnabled());
        // An empty name disables Export and gives an empty name in options().
        name->clear();
        QVERIFY(!exportButton->isEnabled());
        QCOMPARE(dialog.options().name, QString());
        name->setFocus();
        QTest::keyClicks(name, "a/b\\c:d*e?f\"g<h>i|j");
        QCOMPARE(name->text(), QString("abcdefghij"));
        QCOMPARE(dialog.options().name, QString("abcdefghij"));
        QVERIFY(exportButton->isEnabled());
    }

    // A proposed name with characters the filter refuses loses them, and the edit still takes
    // what the user types.
    void proposedNameFiltered_data()
    {
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("colon") << "a:b" << "ab";
        QTest::newRow("every refused character") << "a/b\\c:d*e?f\"g<h>i|j" << "abcdefghij";
        QTest::newRow("nothing left") << "::" << "";
        QTest::newRow("tab and line breaks") << "a\tb\nc\rd" << "abcd";
        // Control characters 0x01, 0x1f and 0x7f are removed just like tab and line breaks.
        QTest::newRow("other control characters") << QString("a") + QChar(0x01) + "b" + QChar(0x1f) + "c" + QChar(0x7f)
                                                  << "abc";
        // Dots, parentheses, spaces, accented letters and emoji all pass unchanged.
        QTest::newRow("accepted as it is") << "trip.day1 (2) é😀" << "trip.day1 (2) é😀";
    }
    void proposedNameFiltered()
    {
        QFETCH(QString, proposed);
        QFETCH(QString, shown);
        auto file = record(1);
        IQExportDialog dialog(file.get(), pageOptions(proposed), nullptr);
        dialog.show();
        auto *name = child<QLineEdit>(&dialog, "nameEdit");
        auto *exportButton = child<QPushButton>(&dialog, "convertButton");
        QCOMPARE(name->text(), shown);
        QCOMPARE(dialog.options().name, shown);
        // Export is enabled only when something of the proposed name survives the filter, so "::"
        // opens with Export disabled.
        QCOMPARE(exportButton->isEnabled(), !shown.isEmpty());
        name->setFocus();
        // Moves the cursor to the end without selecting, so the typed "_x" is appended rather than
        // replacing the text.
        name->end(false);
        QTest::keyClicks(name, "_x");
        QCOMPARE(name->text(), shown + "_x");
        QCOMPARE(dialog.options().name, shown + "_x");
        QVERIFY(exportButton->isEnabled());
    }

    // Export is refused while any file it would write is the file it is made from, under
    // whatever name; the dialog says so and stays open.
    void refusesToReplaceTheSource_data()
    {
        QTest::addColumn<QString>("sourceName");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("formatRow");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reach");
        QTest::addColumn<bool>("refused");
        // "name" rows put the source in the export folder itself. "hard" and "symbolic" rows put
        // it in a subfolder and make x.png in the export folder a link to it, so exporting x as
        // PNG (row 1) would overwrite the source. In the last two rows, a three-frame export
        // writes x_3.jpg but not x_4.jpg.
        QTest::newRow("same name") << "x.jpg" << 1 << 0 << 0 << "x" << "name" << true;
        QTest::newRow("other format") << "x.jpg" << 1 << 0 << 1 << "x" << "name" << false;
        QTest::newRow("other name") << "x.jpg" << 1 << 0 << 0 << "y" << "name" << false;
        QTest::newRow("hard link") << "x.heic" << 1 << 0 << 1 << "x" << "hard" << true;
        QTest::newRow("symbolic link") << "x.heic" << 1 << 0 << 1 << "x" << "symbolic" << true;
        QTest::newRow("animation") << "x.gif" << 2 << 2 << 0 << "x" << "name" << true;
        QTest::newRow("all frames") << "x_3.jpg" << 2 << 1 << 0 << "x" << "name" << true;
        QTest::newRow("all frames past the last")
            << "x_4.jpg" << 2 << 1 << 0 << "x" << "name" << false;
    }
    void refusesToReplaceTheSource()
    {
        QFETCH(QString, sourceName);
        QFETCH(int, kind);
        QFETCH(int, option);
        QFETCH(int, formatRow);
        QFETCH(QString, name);
        QFETCH(QString, reach);
        QFETCH(bool, refused);
        const QString sources = reach == "name" ? folder->path() : folder->path() + "/sources";
        QVERIFY(QDir().mkpath(sources));
        const QString source = sources + "/" + sourceName;
        // The content is always the same sample; only the source's path and name matter to the
        // check.
        QVERIFY(QFile::copy(LumoraTest::dataPath("collection-primary-first.heic"), source));
        const QString target = folder->path() + "/x.png";
        // POSIX link() makes a hard link and returns 0 on success. QFile::link makes a symbolic
        // link on Unix.
        if (reach == "hard")
            QCOMPARE(::link(QFile::encodeName(source).constData(),
                            QFile::encodeName(target).constData()),
                     0);
        else if (reach == "symbolic")
            QVERIFY(QFile::link(source, target));

        IQImageFile file(source);
        file.setKind(kind);
        // Three frames for a sequence, which decides whether x_3 or x_4 falls inside the set of
        // files written.
        file.setFrameCount(kind == 2 ? 3 : 0);
        QTranslator english;
        QVERIFY(english.load(":/qm/language_en"));
        // English is installed through the click, so the message box text can be compared with the
        // English sentence.
        qApp->installTranslator(&english);
        IQExportDialog dialog(&file, pageOptions(name), nullptr);
        dialog.show();
        child<QComboBox>(&dialog, "optionComboBox")->setCurrentIndex(option);
        child<QComboBox>(&dialog, "formatComboBox")->setCurrentIndex(formatRow);
        QString shown;
        // Created before the click that may open the box. shown stays empty when no box appears,
        // which is what the non-refused rows expect.
        ModalDriver driver(ModalDriver::closeMessageBox(&shown));
        QTest::mouseClick(child<QPushButton>(&dialog, "convertButton"), Qt::LeftButton);
        qApp->removeTranslator(&english);
        // A refused export leaves the dialog open and not accepted.
        QCOMPARE(dialog.isVisible(), refused);
        QCOMPARE(dialog.result() == QDialog::Accepted, !refused);
        QCOMPARE(shown, refused ? QString("The export would replace the file it is made from. "
                                          "Choose another name or folder.")
                                : QString());
    }

    // A file whose base name is empty (".heic") opens with Export disabled.
    void emptyNameFromThePage()
    {
        auto file = record(1);
        // Built without show(), so Export is disabled at construction itself.
        IQExportDialog dialog(file.get(), pageOptions(QString()), nullptr);
        QVERIFY(!child<QPushButton>(&dialog, "convertButton")->isEnabled());
    }

    void folderCheck_data()
    {
        QTest::addColumn<QString>("sub");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("warning");
        // The "a file" row names an existing regular file, yet it gets the same warning as a
        // missing folder. No translator is installed, so the box shows the raw id.
        QTest::newRow("existing") << QString() << true << QString();
        QTest::newRow("deleted") << "gone" << false << "IDS_DIRECTORY_NOT_EXIST";
        QTest::newRow("a file") << "plain.txt" << false << "IDS_DIRECTORY_NOT_EXIST";
    }
    void folderCheck()
    {
        QFETCH(QString, sub);
        QFETCH(bool, accepted);
        QFETCH(QString, warning);
        // An empty sub keeps the temporary folder from init(); "gone" is never created.
        if (!sub.isEmpty()) {
            exportFolder = folder->path() + "/" + sub;
            if (sub.endsWith(".txt")) {
                QFile plain(exportFolder);
                // The file is created empty and closed when plain goes out of scope.
                QVERIFY(plain.open(QIODevice::WriteOnly));
            }
        }
        auto file = record(1);
        IQExportDialog dialog(file.get(), pageOptions(), nullptr);
        dialog.show();
        QString shown;
        ModalDriver driver(ModalDriver::closeMessageBox(&shown));
        QTest::mouseClick(child<QPushButton>(&dialog, "convertButton"), Qt::LeftButton);
        QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
        QCOMPARE(dialog.isVisible(), !accepted);
        QCOMPARE(shown, warning);
    }

    void unwritableFolder()
    {
        const QString locked = folder->path() + "/locked";
        QVERIFY(QDir().mkdir(locked));
        ReadOnlyFolder readOnly(locked);
        // When the folder cannot be made read-only, the test is skipped rather than failed.
        if (!readOnly.isLocked())
            QSKIP("running as root without the right to mount a read-only folder");
        exportFolder = locked;
        auto file = record(1);
        IQExportDialog dialog(file.get(), pageOptions(), nullptr);
        dialog.show();
        QString shown;
        ModalDriver driver(ModalDriver::closeMessageBox(&shown));
        QTest::mouseClick(child<QPushButton>(&dialog, "convertButton"), Qt::LeftButton);
        // The dialog stays open on this warning; its result is not checked here.
        QVERIFY(dialog.isVisible());
        QCOMPARE(shown, QString("IDS_DIRECTORY_NOT_WRITEABLE"));
    }

    // Keys pressed while typing the name: Return and Enter export (never the folder dialog of
    // the Select button), Escape cancels; with an empty name Return does nothing.
    void keysInTheNameEdit_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("result");
        QTest::newRow("Return") << int(Qt::Key_Return) << "IMG_1" << true << int(QDialog::Accepted);
        QTest::newRow("Enter") << int(Qt::Key_Enter) << "IMG_1" << true << int(QDialog::Accepted);
        QTest::newRow("Escape") << int(Qt::Key_Escape) << "IMG_1" << true << int(QDialog::Rejected);
        QTest::newRow("Return, empty name") << int(Qt::Key_Return) << "" << false << int(QDialog::Rejected);
    }
    void keysInTheNameEdit()
    {
        QFETCH(int, key);
        QFETCH(QString, name);
        QFETCH(bool, closes);
        QFETCH(int, result);
        auto file = record(2);
        IQExportDialog dialog(file.get(), pageOptions(name), nullptr);
        dialog.show();
        // The window must be exposed before focus and key clicks can reach the line edit.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *edit = child<QLineEdit>(&dialog, "nameEdit");
        edit->setFocus();
        QStringList opened;
        // Any other modal window that appears, such as the Select button's folder dialog, is
        // recorded, closed and rejected. Returning false leaves the driver watching, and the list
        // must stay empty.
        ModalDriver driver([&](QWidget *modal) {
            if (modal && modal != &dialog) {
                opened << QString::fromLatin1(modal->metaObject()->className());
                modal->close();
                if (auto *other = qobject_cast<QDialog *>(modal))
                    other->reject();
            }
            return false;
        }, LumoraTest::Patience, 0);
        QTest::keyClick(edit, Qt::Key(key));
        QCOMPARE(opened, QStringList());
        QCOMPARE(dialog.isVisible(), !closes);
        // The empty-name row keeps the default Rejected result because Return does nothing. No
        // row's key changes the name text.
        QCOMPARE(dialog.result(), result);
        QCOMPARE(edit->text(), name);
    }

    // A folder chosen in the dialog is kept for the next export even when the export is then
    // cancelled.
    void chosenFolderOutlivesCancel()
    {
        const QString chosen = folder->path() + "/chosen";
        QVERIFY(QDir().mkdir(chosen));
        auto file = record(1);
        IQExportDialog dialog(file.get(), pageOptions(), nullptr);
        dialog.show();
        // Fills the file-name edit when the dialog has one and falls back to selectFile()
        // otherwise. It then accepts the dialog, rejects it if it is somehow still open, and
        // returns true, which driver.done() must report afterwards.
        ModalDriver driver([chosen](QWidget *modal) {
            auto *fileDialog = qobject_cast<QFileDialog *>(modal);
            if (!fileDialog)
                return false;
            auto *edit = fileDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (edit)
                edit->setText(chosen);
            else
                fileDialog->selectFile(chosen);
            static_cast<QDialog *>(fileDialog)->accept();
            if (fileDialog->isVisible())
                fileDialog->reject();
            return true;
        });
        QTest::mouseClick(child<QPushButton>(&dialog, "selectButton"), Qt::LeftButton);
        QVERIFY(driver.done());
        // The chosen folder replaces both the shown path and its tooltip.
        QCOMPARE(child<QLineEdit>(&dialog, "outputEdit")->text(), chosen);
        QCOMPARE(child<QLineEdit>(&dialog, "outputEdit")->toolTip(), chosen);
        QTest::mouseClick(child<QPushButton>(&dialog, "cancelButton"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Even after Cancel, both the exportFolder global and the saved last folder hold the
        // chosen path.
        QCOMPARE(exportFolder, chosen);
        QCOMPARE(IQSettings::instance()->lastSaveDir(), chosen);
    }
};

LUMORA_TEST(TestExportDialog)
#include "tst_exportdialog.moc"
