/*
 * Edit panel for the batch watermark: each control's slot writes its value straight into the
 * shared batch options, and init loads those options back into the controls. The watermark is read
 * through a helper that checks the image's size before decoding it. openWatermark stores the full
 * image in the options and shows only a scaled, screen-converted copy as the preview. The module
 * check enables or disables every control that edits the watermark.
 */
#include "batch/iqimagestampframe.h"

#include "common/fileutils.h"
#include "common/imagelimits.h"
#include "common/screencolour.h"
#include "convert/batchoptions.h"
#include "ui_iqimagestampframe.h"

#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImageReader>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPixmap>

// With QtWarningMsg as the threshold, the qCDebug messages below stay silent unless debug output
// is turned on for this category.
Q_LOGGING_CATEGORY(lcImageStamp, "lumora.batch.imagestamp", QtWarningMsg)

namespace {

// Reads a regular file as an image, refusing images beyond the program's pixel limit before
// anything is decoded.
QImage readWatermark(const QString &path)
{
    // Read through one opening: the path may name a pipe by the time a reader opened it.
    QFile file;
    QImageReader reader;
    // If the path cannot be opened for the reader, nothing is decoded and the caller gets a null
    // image.
    if (!openImageReader(path, &file, &reader)) {
        qCDebug(lcImageStamp) << "IQImageStampFrame: not a regular file:" << path;
        return QImage();
    }
    // The reader only reports the image's size at this point, so an oversized image is refused
    // before its pixels are decoded.
    if (!withinPixelLimit(reader)) {
        qCDebug(lcImageStamp) << "IQImageStampFrame: image too large:" << path << reader.size();
        return QImage();
    }
    // A failed decode also gives a null image; the caller turns it into a warning.
    const QImage image = reader.read();
    if (image.isNull())
        qCDebug(lcImageStamp) << "IQImageStampFrame: cannot read" << path << reader.errorString();
    return image;
}

} // namespace

IQImageStampFrame::IQImageStampFrame(QWidget *parent)
    : IQBatchModuleFrame(parent)
    , ui(new Ui::IQImageStampFrame)
{
    ui->setupUi(this);
    init();
}

IQImageStampFrame::~IQImageStampFrame()
{
    delete ui;
}

void IQImageStampFrame::init()
{
    BatchOptions *options = batchOptions();

    ui->moduleNameLabel->setText(tr("IDS_IMAGE_STAMP"));
    setupHeader(ui->moduleCheck, ui->moduleLine, options->stampEnabled);

    ui->selectButn->setText(tr("IDS_OPEN"));

    ui->opacitylDescLabel->setText(tr("IDS_IMAGE_OPACITY"));
    ui->opacitylValueLabel->setText(locale().toString(options->stampOpacity));
    // If the stored value differs from the slider's, setValue emits valueChanged, and the
    // auto-connected slot writes the value back into the options, clamped to the slider's range.
    ui->opacitySlider->setValue(options->stampOpacity);

    ui->scaleDescLabel->setText(tr("IDS_IMAGE_SCALE"));
    ui->scaleValueLabel->setText(locale().toString(options->stampScale) + locale().percent());
    ui->scaleSlider->setValue(options->stampScale);

    ui->angelDescLabel->setText(tr("IDS_IMAGE_ANGEL"));
    ui->angelValueLabel->setText(locale().toString(options->stampAngle));
    ui->angelSlider->setValue(options->stampAngle);

    ui->positionDescLabel->setText(tr("IDS_IMAGE_POSITION"));
    // Filling the empty list makes row 0 current and stores position 0.
    ui->positionComboBox->addItems({tr("IDS_TOP_LEFT"), tr("IDS_BOTTOM_LEFT"), tr("IDS_CENTER"),
                                    tr("IDS_TOP_RIGHT"), tr("IDS_BOTTOM_RIGHT"),
                                    tr("IDS_TOP_MIDDLE"), tr("IDS_BOTTOM_CENTER"),
                                    tr("IDS_CUSTOM")});
    // The x and y fields appear only once the custom position is chosen.
    ui->positionWidget->hide();

    ui->xDescLabel->setText(tr("IDS_X"));
    ui->yDescLabel->setText(tr("IDS_Y"));

    // The controls follow the stored flag at start; after that, the module check changes them
    // through on_moduleCheck_stateChanged.
    enableControls(options->stampEnabled);
}

void IQImageStampFrame::enableControls(bool enabled)
{
    ui->selectButn->setEnabled(enabled);
    ui->opacitySlider->setEnabled(enabled);
    ui->scaleSlider->setEnabled(enabled);
    ui->angelSlider->setEnabled(enabled);
    ui->positionComboBox->setEnabled(enabled);
}

bool IQImageStampFrame::openWatermark(const QString &path)
{
    const QImage image = readWatermark(path);
    // A failed read leaves stampImage and the preview as they were.
    if (image.isNull()) {
        QMessageBox::warning(this, QGuiApplication::applicationDisplayName(),
                             tr("IDS_OPEN_FAILED"), QMessageBox::Ok);
        return false;
    }

    batchOptions()->stampImage = image;
    // Scaled as an image first: the preview never holds a full-size pixmap. It is shown in sRGB,
    // as every picture is; the watermark itself stays as read.
    const QImage scaled = image.scaled(ui->watermarkLabel->size(), Qt::KeepAspectRatio,
                                       Qt::SmoothTransformation);
    // forScreen may give a null image, and then the unconverted scaled copy is shown.
    const QImage shown = ScreenColour::forScreen(scaled);
    const QImage &preview = shown.isNull() ? scaled : shown;
    ui->watermarkLabel->setAlignment(Qt::AlignCenter);
    ui->watermarkLabel->setPixmap(QPixmap::fromImage(preview));
    return true;
}

void IQImageStampFrame::on_moduleCheck_stateChanged(int state)
{
    batchOptions()->stampEnabled = state == Qt::Checked;
    enableControls(state == Qt::Checked);
}

void IQImageStampFrame::on_selectButn_clicked()
{
    guardDialogSettings();
    const QString path = QFileDialog::getOpenFileName(
        nullptr, tr("IDS_SELECT_WATERMARK"), QString(),
        QStringLiteral("All images(*.jpg *.jpeg *.png *.bmp);;JPEG (*.jpg *.jpeg);;PNG (*.png);;"
                       "Bitmap (*.bmp)"));
    // A cancelled dialog returns an empty path, and nothing changes.
    if (path.isEmpty())
        return;
    openWatermark(path);
}

void IQImageStampFrame::on_opacitySlider_valueChanged(int value)
{
    batchOptions()->stampOpacity = value;
    // The label uses the locale's digits, while the option keeps the plain int.
    ui->opacitylValueLabel->setText(locale().toString(value));
}

void IQImageStampFrame::on_scaleSlider_valueChanged(int value)
{
    batchOptions()->stampScale = value;
    ui->scaleValueLabel->setText(locale().toString(value) + locale().percent());
}

void IQImageStampFrame::on_angelSlider_valueChanged(int value)
{
    batchOptions()->stampAngle = value;
    ui->angelValueLabel->setText(locale().toString(value));
}

void IQImageStampFrame::on_positionComboBox_currentIndexChanged(int index)
{
    // The stored position is the combo row, so the order of the items in init fixes each
    // position's number. Only the row equal to PositionCustom shows the x and y fields.
    batchOptions()->stampPosition = index;
    ui->positionWidget->setVisible(index == PositionCustom);
}

void IQImageStampFrame::on_xSpinBox_valueChanged(int value)
{
    batchOptions()->stampX = value;
}

void IQImageStampFrame::on_ySpinBox_valueChanged(int value)
{
    batchOptions()->stampY = value;
}
