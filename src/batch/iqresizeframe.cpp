/*
 * Binds the resize panel to the shared batch options. Each slot writes one control's value
 * straight into the record from batchOptions(), and init fills the controls from that record. The
 * mode list decides both the layout and where the width edit's number lands. By width, by height
 * and by percentage all reuse that one edit under a different label and unit, and only free mode
 * shows the height row. setupUi connects the on_ slots by name before init runs, so texts and
 * items set in init already reach those slots.
 */
#include "batch/iqresizeframe.h"

#include "convert/batchoptions.h"
#include "ui_iqresizeframe.h"

IQResizeFrame::IQResizeFrame(QWidget *parent)
    : IQBatchModuleFrame(parent)
    , ui(new Ui::IQResizeFrame)
{
    ui->setupUi(this);
    init();
}

IQResizeFrame::~IQResizeFrame()
{
    delete ui;
}

void IQResizeFrame::adjustHeight(int height, int top, int bottom)
{
    IQBatchModuleFrame::adjustHeight(height, top, bottom);
}

void IQResizeFrame::deactivate()
{
}

void IQResizeFrame::init()
{
    BatchOptions *options = batchOptions();

    ui->modeDescLabel->setText(tr("IDS_MODE"));
    ui->modeDescLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Filling the empty list makes entry 0 current, which stores mode 0.
    ui->modeComboBox->addItems({tr("IDS_BY_WIDTH"), tr("IDS_BY_HEIGHT"), tr("IDS_BY_PERCENTAGE"),
                                tr("IDS_FREE")});
    ui->modeComboBox->setCurrentIndex(options->resizeMode);

    ui->widthDescLabel->setText(tr("IDS_WIDTH"));
    ui->widthDescLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ui->widthPixelLabel->setText(tr("IDS_PIXEL"));
    ui->widthPixelLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // One edit carries the width, the height or the percentage depending on the mode, so this
    // single range applies to all three.
    ui->widthEdit->setValidator(newIntValidator(10, 1000));

    ui->heightDescLabel->setText(tr("IDS_HEIGHT"));
    ui->heightDescLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ui->heightPixelLabel->setText(tr("IDS_PIXEL"));
    ui->heightPixelLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ui->heightEdit->setValidator(newIntValidator(10, 1000));

    ui->resolutionDescLabel->setText(tr("IDS_RESOLUTION"));
    ui->resolutionDescLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ui->dpiLabel->setText(tr("IDS_RESOLUTION_DPI"));
    ui->dpiLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ui->resolutionEdit->setValidator(newIntValidator(10, 100));
    // Setting the text fires on_resolutionEdit_textChanged, which stores the edit's number as dpi.
    ui->resolutionEdit->setText(QString::number(options->dpi));

    ui->enlargeCheck->setText(tr("IDS_ENLARGE_SMALL"));
    ui->moduleNameLabel->setText(tr("IDS_RESIZE_UPPER"));

    setupHeader(ui->moduleCheck, ui->moduleLine, options->resizeEnabled);
    // The controls follow the stored flag from the start; on_moduleCheck_stateChanged keeps them
    // in step afterwards.
    enableControls(options->resizeEnabled);
}

void IQResizeFrame::enableControls(bool enabled)
{
    ui->widthEdit->setEnabled(enabled);
    ui->heightEdit->setEnabled(enabled);
    ui->resolutionEdit->setEnabled(enabled);
    ui->modeComboBox->setEnabled(enabled);
    ui->enlargeCheck->setEnabled(enabled);
}

void IQResizeFrame::on_modeComboBox_currentIndexChanged(int index)
{
    batchOptions()->resizeMode = index;

    bool heightRow = false;
    bool enlarge = true;
    QString widthText;
    QString unitText = tr("IDS_PIXEL");
    // An index outside the four modes, such as -1 from an emptied list, is stored above but leaves
    // labels and rows as they are.
    switch (index) {
    case ResizeByWidth:
        widthText = tr("IDS_WIDTH");
        break;
    case ResizeByHeight:
        widthText = tr("IDS_HEIGHT");
        break;
    // Percentage mode shows % as the unit and hides the enlarge check box; the stored enlarge flag
    // is left untouched.
    case ResizeByPercent:
        widthText = tr("IDS_PERCENTAGE");
        unitText = tr("%");
        enlarge = false;
        break;
    case ResizeFree:
        widthText = tr("IDS_WIDTH");
        heightRow = true;
        break;
    default:
        return;
    }

    ui->heightDescLabel->setVisible(heightRow);
    ui->heightEdit->setVisible(heightRow);
    ui->heightPixelLabel->setVisible(heightRow);
    ui->enlargeCheck->setVisible(enlarge);

    ui->widthDescLabel->setText(widthText);
    // The mode is already stored, so an edit that held a number writes 0 into the new mode's
    // field; an empty edit writes nothing.
    ui->widthEdit->clear();
    ui->widthPixelLabel->setText(unitText);

    // Other modes write the width and the height too, so the free row's numbers are taken
    // again from what it shows: an emptied width and the height edit as it stands.
    if (index == ResizeFree) {
        BatchOptions *options = batchOptions();
        options->width = editNumber(ui->widthEdit->text());
        options->height = editNumber(ui->heightEdit->text());
    }
}

void IQResizeFrame::on_widthEdit_textChanged(const QString &text)
{
    BatchOptions *options = batchOptions();
    const int number = editNumber(text);
    // The same edit feeds a different field per mode: typing 480 in by-height mode stores height
    // 480 and leaves width alone.
    switch (options->resizeMode) {
    case ResizeByWidth:
    case ResizeFree:
        options->width = number;
        break;
    case ResizeByHeight:
        options->height = number;
        break;
    case ResizeByPercent:
        options->percent = number;
        break;
    default:
        break;
    }
}

void IQResizeFrame::on_moduleCheck_stateChanged(int state)
{
    enableControls(state == Qt::Checked);
    batchOptions()->resizeEnabled = state == Qt::Checked;
}

void IQResizeFrame::on_heightEdit_textChanged(const QString &text)
{
    // Stored whatever the mode, though the row is only visible in free mode.
    batchOptions()->height = editNumber(text);
}

void IQResizeFrame::on_resolutionEdit_textChanged(const QString &text)
{
    batchOptions()->dpi = editNumber(text);
}

void IQResizeFrame::on_enlargeCheck_stateChanged(int state)
{
    batchOptions()->enlarge = state == Qt::Checked;
}
