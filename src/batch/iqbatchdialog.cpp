#include "batch/iqbatchdialog.h"

#include "ui_iqbatchdialog.h"

#include "common/fileutils.h"
#include "common/iqsettings.h"
#include "convert/batchoptions.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>

IQBatchDialog::IQBatchDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::IQBatchDialog)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(tr("IDS_BATCH"));
    // The form's width, or more when the texts need it.
    fixedWidth = qMax(width(), minimumSizeHint().width());
    init();
    fitToContents();
}

IQBatchDialog::~IQBatchDialog()
{
    delete ui;
}

void IQBatchDialog::setFiles(const QStringList &files)
{
    fileList = files;
}

QStringList IQBatchDialog::files() const
{
    return fileList;
}

void IQBatchDialog::init()
{
    BatchOptions *options = batchOptions();

    ui->outputLabel->setText(tr("IDS_OUTPUT"));
    ui->selectButton->setText(tr("IDS_SELECT"));
    ui->formatLabel->setText(tr("IDS_FORMAT"));
    ui->cancelButton->setText(tr("IDS_CANCEL"));
    ui->convertButton->setText(tr("IDS_CONVERT"));
    ui->overwriteCheck->setText(tr("IDS_OVERWRITE"));

    ui->overwriteCheck->setChecked(options->overwrite);

    ui->qualityDescLabel->setText(tr("IDS_QUALITY"));
    ui->qualitySlider->setValue(options->quality);

    ui->durationLabel->setText(tr("IDS_DURATION"));
    ui->durationSpinBox->setRange(50, 1000);
    ui->durationSpinBox->setValue(100);
    // The slot does not run when the box already showed 100.
    options->duration = ui->durationSpinBox->value();
    ui->durationFrame->hide();

    // The first entry becomes current and runs the format slot: every opening starts on JPEG.
    ui->formatComboBox->addItems({QStringLiteral("JPEG"), QStringLiteral("PNG"),
                                  QStringLiteral("BMP"), QStringLiteral("GIF")});

    // A stored quality outside the slider's range was clamped, and an unchanged slider emits
    // nothing: the record and the label follow what the slider shows.
    options->quality = ui->qualitySlider->value();
    ui->qualityLabel->setText(locale().toString(ui->qualitySlider->value()));

    ui->outputEdit->setText(options->outputDir);
    ui->outputEdit->setToolTip(plainToolTip(options->outputDir));
}

void IQBatchDialog::on_selectButton_clicked()
{
    QString folder;
    if (selectFolder(this, folder, IQSettings::instance()->lastBatchDir()) != QDialog::Accepted)
        return;
    if (folder.isEmpty())
        return;
    ui->outputEdit->setText(folder);
    batchOptions()->outputDir = folder;
    ui->outputEdit->setToolTip(plainToolTip(folder));
    IQSettings::instance()->setLastBatchDir(folder);
}

void IQBatchDialog::on_formatComboBox_currentIndexChanged(int index)
{
    BatchOptions *options = batchOptions();
    options->format = index;
    switch (index) {
    case FormatJpeg:
        ui->formatOptionFrame->show();
        ui->qualityFrame->show();
        ui->durationFrame->hide();
        ui->qualitySlider->setValue(options->quality);
        break;
    case FormatPng:
    case FormatBmp:
        ui->formatOptionFrame->hide();
        ui->qualityFrame->hide();
        ui->durationFrame->hide();
        break;
    case FormatGif:
        ui->formatOptionFrame->show();
        ui->qualityFrame->hide();
        ui->durationFrame->show();
        break;
    default:
        break;
    }
    fitToContents();
}

void IQBatchDialog::fitToContents()
{
    // The window manager ignores the fixed-size hint on X11: the dialog keeps its size itself.
    // It is as tall as the rows that the format shows, so that rows hidden for PNG and BMP
    // leave no empty band behind.
    if (fixedWidth <= 0)
        return;
    // The rows just shown or hidden change the heights of the frames around them only once
    // their layouts have run: those run first, from the innermost out.
    for (QWidget *frame : {static_cast<QWidget *>(ui->qualityFrame),
                           static_cast<QWidget *>(ui->durationFrame),
                           static_cast<QWidget *>(ui->formatOptionFrame),
                           static_cast<QWidget *>(ui->bacthBox)}) {
        if (frame->layout())
            frame->layout()->activate();
    }
    setFixedSize(fixedWidth, minimumSizeHint().height());
}

void IQBatchDialog::on_qualitySlider_valueChanged(int value)
{
    if (batchOptions()->format == FormatJpeg)
        batchOptions()->quality = value;
    ui->qualityLabel->setText(locale().toString(value));
}

void IQBatchDialog::on_durationSpinBox_valueChanged(int value)
{
    batchOptions()->duration = value;
}

void IQBatchDialog::on_overwriteCheck_stateChanged(int state)
{
    const bool overwrite = state == Qt::Checked;
    batchOptions()->overwrite = overwrite;
    IQSettings::instance()->setBatchOverwrite(overwrite ? 1 : 0);
}

void IQBatchDialog::on_authorEdit_textChanged(const QString &text)
{
    batchOptions()->author = text;
}

void IQBatchDialog::on_convertButton_clicked()
{
    BatchOptions *options = batchOptions();
    IQSettings::createPicturesFolder(options->outputDir);
    const QFileInfo folder(options->outputDir);
    // A plain file where the folder should be is no folder to write into either.
    if (options->outputDir.isEmpty() || !folder.exists() || !folder.isDir()) {
        warn(tr("IDS_DIRECTORY_NOT_EXIST"));
        return;
    }
    if (!folder.isWritable()) {
        warn(tr("IDS_DIRECTORY_NOT_WRITEABLE"));
        return;
    }
    IQSettings::instance()->setBatchQuality(options->quality);
    IQSettings::instance()->setBatchWebpQuality(options->webpQuality);
    accept();
}

void IQBatchDialog::on_cancelButton_clicked()
{
    reject();
}

void IQBatchDialog::warn(const QString &text)
{
    QMessageBox::warning(this, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok);
}
