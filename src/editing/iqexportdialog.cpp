/*
 * The export dialog: it starts from the options and file it is given, lets the user change them,
 * and hands the result back through options() once accepted. Each control's change handler writes
 * straight into exportOptions. Refilling the option list refills the format list, and the format
 * list's change shows or hides the quality and duration rows. Export accepts only when the output
 * folder exists, can be written to, and no output path would land on the source file.
 */
#include "editing/iqexportdialog.h"

#include "common/fileutils.h"
#include "common/iqsettings.h"
#include "convert/batchoptions.h"
#include "editing/iqexportthread.h"
#include "imageio/iqimagefile.h"

#include "ui_iqexportdialog.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QValidator>

namespace {

// What of name the filter lets through, one character at a time: the characters it refuses
// are left out, as if the name had been typed.
QString filteredName(const QString &name, const QValidator *filter)
{
    QString kept;
    // Going by code points keeps a surrogate pair together, so a character outside the basic plane
    // is judged as a whole.
    const QVector<uint> characters = name.toUcs4();
    for (const uint character : characters) {
        QString one = QString::fromUcs4(&character, 1);
        // validate needs a cursor position; it is not used afterwards.
        int position = 0;
        if (filter->validate(one, position) == QValidator::Acceptable)
            kept += one;
    }
    return kept;
}

} // namespace

IQExportDialog::IQExportDialog(IQImageFile *file, const ExportOptions &options, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::IQExportDialog)
    , file(file)
{
    ui->setupUi(this);
    // The first hint only matters on Windows; the fixed size below does the work elsewhere.
    setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
    setWindowTitle(tr("IDS_EXPORT"));
    exportOptions = options;
    initUi();
    // The fixed size is never smaller than the layout's minimum hint, so the translated texts fit.
    setFixedSize(size().expandedTo(minimumSizeHint()));
}

IQExportDialog::~IQExportDialog()
{
    delete ui;
}

ExportOptions IQExportDialog::options() const
{
    return exportOptions;
}

void IQExportDialog::initUi()
{
    ui->optionLabel->setText(tr("IDS_OPTION"));
    ui->selectButton->setText(tr("IDS_SELECT"));

    // Filling the empty list makes row 0 current, which fills the format list.
    ui->optionComboBox->addItem(tr("IDS_EXPORT_CURRENT_FRAME"));
    ui->optionComboBox->addItem(tr("IDS_EXPORT_ALL_FRAME"));
    ui->optionComboBox->addItem(tr("IDS_EXPORT_AS_ANIMATION"));
    ui->optionComboBox->setCurrentIndex(0);
    if (file && file->kind() == 1) {
        // A still has only its one frame to export.
        ui->optionLabel->hide();
        ui->optionComboBox->hide();
    }

    ui->formatLabel->setText(tr("IDS_FORMAT"));
    ui->cancelButton->setText(tr("IDS_CANCEL"));
    ui->convertButton->setText(tr("IDS_EXPORT"));

    ui->qualityDescLabel->setText(tr("IDS_QUALITY"));
    ui->qualitySlider->setValue(exportOptions.quality);

    ui->durationLabel->setText(tr("IDS_DURATION"));
    // setValue below clamps a stored duration that lies outside 50 to 1000.
    ui->durationSpinBox->setRange(50, 1000);
    ui->durationSpinBox->setValue(exportOptions.duration);
    ui->durationFrame->hide();

    ui->nameLabel->setText(tr("IDS_NAME"));
    QValidator *nameFilter = newFileNameValidator(this);
    ui->nameEdit->setValidator(nameFilter);
    // A name that the filter refuses (a colon is allowed on Linux) would keep the edit from
    // taking any change, so the proposed name goes through the filter too.
    exportOptions.name = filteredName(exportOptions.name, nameFilter);
    ui->nameEdit->setText(exportOptions.name);
    // setText does not signal when the name is empty from the start.
    ui->convertButton->setEnabled(!exportOptions.name.isEmpty());

    ui->outputLabel->setText(tr("IDS_OUTPUT"));
    ui->outputEdit->setText(exportFolder);

    ui->applyCheckBox->setText(tr("IDS_APPLY_SETTINGS"));
    ui->applyCheckBox->setCheckState(exportOptions.applySettings ? Qt::Checked : Qt::Unchecked);

    // Runs once more now that every control holds its value, because the duration row was hidden
    // above after the first fill of the format list.
    on_optionComboBox_currentIndexChanged(0);
}

void IQExportDialog::on_optionComboBox_currentIndexChanged(int index)
{
    exportOptions.option = index;
    if (index == ExportOptions::ExportCurrentFrame || index == ExportOptions::ExportAllFrames) {
        ui->formatComboBox->clear();
        ui->formatComboBox->addItems({QStringLiteral("JPEG"), QStringLiteral("PNG"),
                                      QStringLiteral("BMP"), QStringLiteral("GIF")});
        ui->formatComboBox->setCurrentIndex(0);
    } else if (index == ExportOptions::ExportAnimation) {
        ui->formatComboBox->clear();
        ui->formatComboBox->addItem(QStringLiteral("GIF"));
        ui->formatComboBox->setCurrentIndex(0);
    }
}

// For the still formats the row number is used as the format value, so the list's order must
// follow the format numbering.
void IQExportDialog::on_formatComboBox_currentIndexChanged(int index)
{
    // The animation list offers GIF alone, at row 0.
    exportOptions.format =
        exportOptions.option == ExportOptions::ExportAnimation ? index + FormatGif : index;
    // While the list is refilled it has no current row for a moment.
    if (index < 0)
        return;
    updateFormatOptions();
}

void IQExportDialog::updateFormatOptions()
{
    // The duration row appears only for an animation export of a file whose kind is 2.
    const bool sequence = file && file->kind() == 2;
    const bool animation = exportOptions.option == ExportOptions::ExportAnimation;
    switch (exportOptions.format) {
    case FormatJpeg:
        ui->formatOptionFrame->show();
        ui->qualityFrame->show();
        ui->durationFrame->hide();
        // Each format keeps its own quality, so switching formats puts that format's value back on
        // the slider.
        ui->qualitySlider->setValue(exportOptions.quality);
        break;
    case FormatPng:
    case FormatBmp:
        ui->formatOptionFrame->hide();
        break;
    case FormatGif:
        ui->formatOptionFrame->show();
        ui->qualityFrame->hide();
        ui->durationFrame->setVisible(animation && sequence);
        break;
    case FormatWebp:
        ui->formatOptionFrame->show();
        ui->qualityFrame->show();
        ui->durationFrame->setVisible(animation && sequence);
        ui->qualitySlider->setValue(exportOptions.webpQuality);
        break;
    default:
        break;
    }
}

void IQExportDialog::on_qualitySlider_valueChanged(int value)
{
    // The format is set before updateFormatOptions moves the slider, so the value lands in the
    // field of the format now chosen.
    if (exportOptions.format == FormatJpeg)
        exportOptions.quality = value;
    else if (exportOptions.format == FormatWebp)
        exportOptions.webpQuality = value;
    // Shown in the dialog's locale, so digits and grouping follow the language.
    ui->qualityLabel->setText(locale().toString(value));
}

void IQExportDialog::on_durationSpinBox_valueChanged(int value)
{
    exportOptions.duration = value;
}

void IQExportDialog::on_nameEdit_textChanged(const QString &text)
{
    exportOptions.name = text;
    // An empty name leaves nothing to write, so Export stays off until a name is typed.
    ui->convertButton->setEnabled(!text.isEmpty());
}

void IQExportDialog::on_applyCheckBox_stateChanged(int state)
{
    exportOptions.applySettings = state == Qt::Checked;
}

void IQExportDialog::on_selectButton_clicked()
{
    QString folder;
    // If selectFolder returns false, the output folder and the saved setting stay as they were.
    if (!selectFolder(this, folder, exportFolder))
        return;
    ui->outputEdit->setText(folder);
    exportFolder = folder;
    ui->outputEdit->setToolTip(plainToolTip(folder));
    // The chosen folder is also stored as the last save folder.
    IQSettings::instance()->setLastSaveDir(folder);
}

void IQExportDialog::on_convertButton_clicked()
{
    const QFileInfo folder(exportFolder);
    // An empty path is refused before the file system is asked about it.
    if (exportFolder.isEmpty() || !folder.isDir()) {
        warn(tr("IDS_DIRECTORY_NOT_EXIST"));
        return;
    }
    if (!folder.isWritable()) {
        warn(tr("IDS_DIRECTORY_NOT_WRITEABLE"));
        return;
    }
    // Checked last, after the folder is known to be usable.
    if (replacesSource()) {
        warn(tr("IDS_EXPORT_REPLACES_SOURCE"));
        return;
    }
    // Only here does the dialog close with acceptance, and the caller then reads options().
    accept();
}

bool IQExportDialog::replacesSource() const
{
    // Without a file there is no source that could be overwritten.
    if (!file)
        return false;
    const QString source = file->filePath();
    // A single output path is checked for the current frame or an animation.
    if (exportOptions.option != ExportOptions::ExportAllFrames)
        return IQExportThread::replacesFile(IQExportThread::outputPath(exportOptions), source);
    // Every numbered frame file is checked, from 1 to the frame count. For example, 3 frames
    // checks images 1, 2 and 3. qMax ensures a count of 0 still checks image 1.
    for (int image = 1; image <= qMax(1, file->frameCount()); ++image) {
        if (IQExportThread::replacesFile(IQExportThread::outputPath(exportOptions, image), source))
            return true;
    }
    return false;
}

void IQExportDialog::on_cancelButton_clicked()
{
    reject();
}

void IQExportDialog::warn(const QString &text)
{
    // The message box takes the application's display name as its title.
    QMessageBox::warning(this, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok);
}
