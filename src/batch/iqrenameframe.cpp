#include "batch/iqrenameframe.h"

#include "common/fileutils.h"
#include "convert/batchoptions.h"
#include "ui_iqrenameframe.h"

#include <QEvent>
#include <QFontMetrics>

IQRenameFrame::IQRenameFrame(QWidget *parent)
    : IQBatchModuleFrame(parent)
    , ui(new Ui::IQRenameFrame)
{
    ui->setupUi(this);
    // The sample is the user's own text: shown as typed, never as markup.
    ui->startIndexNoteLabel->setTextFormat(Qt::PlainText);
    init();
}

IQRenameFrame::~IQRenameFrame()
{
    delete ui;
}

void IQRenameFrame::adjustHeight(int height, int top, int bottom)
{
    IQBatchModuleFrame::adjustHeight(height, top, bottom);
}

void IQRenameFrame::deactivate()
{
}

void IQRenameFrame::init()
{
    QValidator *validator = newFileNameValidator(this);

    ui->prefixDescLabel->setText(tr("IDS_BASIC_PREFIX"));
    ui->prefixDescLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ui->prefixEdit->setValidator(validator);

    ui->suffixDescLabel->setText(tr("IDS_BASIC_SUFFIX"));
    ui->suffixDescLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ui->suffixEdit->setValidator(validator);

    ui->newNameDescLabel->setText(tr("IDS_BASIC_NEWNAME"));
    ui->newNameDescLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ui->newNameEdit->setValidator(validator);

    ui->startLabel->setText(tr("IDS_BASIC_START_WITH"));
    ui->sampleNameLabel->setText(tr("IDS_SAMPLE_NAME"));
    // A sample of the longest names is far wider than the panel: it takes the width it is given
    // (shortened in the middle to fit, whole in its tool tip) rather than widening the panel
    // past its edge.
    ui->startIndexNoteLabel->setSizePolicy(QSizePolicy::Ignored,
                                           ui->startIndexNoteLabel->sizePolicy().verticalPolicy());
    ui->startIndexNoteLabel->installEventFilter(this);
    ui->moduleNameLabel->setText(tr("IDS_BASIC_RENAME"));

    const bool enabled = batchOptions()->renameEnabled;
    setupHeader(ui->moduleCheck, ui->moduleLine, enabled);
    enableControls(enabled);
}

void IQRenameFrame::enableControls(bool enabled)
{
    ui->newNameEdit->setEnabled(enabled);
    ui->suffixEdit->setEnabled(enabled);
    ui->prefixEdit->setEnabled(enabled);
    ui->startSpinBox->setEnabled(enabled);
}

QString IQRenameFrame::sampleName()
{
    const BatchOptions *options = batchOptions();
    const QString name = options->newName.isEmpty() ? QStringLiteral("-----") : options->newName;
    // Joined in one pass, so that "%1" typed by the user stays as it is.
    return options->prefix + name + options->suffix + QLatin1Char('_')
           + QString::number(options->startNumber);
}

void IQRenameFrame::showSample()
{
    ui->startIndexNoteLabel->setToolTip(plainToolTip(sampleName()));
    fitSample();
}

void IQRenameFrame::fitSample()
{
    QLabel *label = ui->startIndexNoteLabel;
    const QString sample = sampleName();
    // Before the panel is laid out the label has no width of its own to fit.
    if (!label->isVisible()) {
        label->setText(sample);
        return;
    }
    label->setText(label->fontMetrics().elidedText(sample, Qt::ElideMiddle,
                                                   label->contentsRect().width()));
}

bool IQRenameFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->startIndexNoteLabel
        && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        fitSample();
    return IQBatchModuleFrame::eventFilter(watched, event);
}

void IQRenameFrame::on_moduleCheck_stateChanged(int state)
{
    batchOptions()->renameEnabled = state == Qt::Checked;
    enableControls(state == Qt::Checked);
}

void IQRenameFrame::on_prefixEdit_textChanged(const QString &text)
{
    batchOptions()->prefix = text;
    showSample();
}

void IQRenameFrame::on_suffixEdit_textChanged(const QString &text)
{
    batchOptions()->suffix = text;
    showSample();
}

void IQRenameFrame::on_newNameEdit_textChanged(const QString &text)
{
    batchOptions()->newName = text;
    showSample();
}

void IQRenameFrame::on_startSpinBox_valueChanged(int value)
{
    batchOptions()->startNumber = qBound(1, value, 99);
    showSample();
}
