/*
 * Edit panel that writes border width, colour, opacity and on/off straight into the batch options.
 * The colour chooser and the opacity slider both write borderColor: a chosen colour gets the alpha
 * held in m_opacity, and the slider sets the alpha and keeps m_opacity equal to it, so a later
 * colour keeps the opacity.
 */
#include "batch/iqborderframe.h"

#include "convert/batchoptions.h"
#include "ui_iqborderframe.h"

IQBorderFrame::IQBorderFrame(QWidget *parent)
    : IQBatchModuleFrame(parent)
    , ui(new Ui::IQBorderFrame)
{
    ui->setupUi(this);
    init();
}

IQBorderFrame::~IQBorderFrame()
{
    delete ui;
}

void IQBorderFrame::init()
{
    BatchOptions *options = batchOptions();

    ui->widthDescLabel->setText(tr("IDS_BORDER_WIDTH"));
    ui->widthDescLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ui->pixelLabel->setText(tr("IDS_PIXEL"));
    ui->colorLabel->setText(tr("IDS_BORDER_COLOR"));

    ui->colorWidget->setLabelText(QString());
    connect(ui->colorWidget, &QColorWidget::colorChanged, this, &IQBorderFrame::on_color_changed);
    ui->colorWidget->setMaximumWidth(200);

    ui->opacityLabel->setText(tr("IDS_OPACITY"));
    // Starting from the stored alpha lets the first colour chosen keep that opacity.
    m_opacity = options->borderColor.alpha();
    ui->opacitySlider->setValue(m_opacity);
    ui->opacityValueLabel->setText(locale().toString(m_opacity));

    ui->moduleNameLabel->setText(tr("IDS_BASIC_BORDER"));
    setupHeader(ui->moduleCheck, ui->moduleLine, options->borderEnabled);
    enableControls(options->borderEnabled);
}

void IQBorderFrame::enableControls(bool enabled)
{
    ui->colorWidget->setEnabled(enabled);
    ui->widthSpinBox->setEnabled(enabled);
}

void IQBorderFrame::on_color_changed(const QColor &color)
{
    QColor &border = batchOptions()->borderColor;
    border = color;
    // The chooser's own alpha is replaced: opaque red chosen while the slider stands at 128 is
    // stored as red with alpha 128.
    border.setAlpha(m_opacity);
}

void IQBorderFrame::on_widthSpinBox_valueChanged(int value)
{
    batchOptions()->borderWidth = value;
}

void IQBorderFrame::on_moduleCheck_stateChanged(int state)
{
    batchOptions()->borderEnabled = state == Qt::Checked;
    enableControls(state == Qt::Checked);
}

void IQBorderFrame::on_opacitySlider_valueChanged(int value)
{
    // The alpha is set on the record's colour directly, so the colour itself stays as chosen.
    batchOptions()->borderColor.setAlpha(value);
    m_opacity = value;
    ui->opacityValueLabel->setText(locale().toString(value));
}
