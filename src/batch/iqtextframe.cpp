/*
 * Binds the text stamp panel to the shared batch options: every slot copies one control's value
 * into the record from batchOptions(), and init fills the lists and shows the stored angle and
 * size. The font size box needs extra handling. It starts as a fixed list and then becomes
 * editable with a 9..300 validator. An event filter on its line edit replaces unfinished typing
 * with the stored size once Enter is pressed or the focus leaves. The position list decides
 * whether the custom x and y row is shown.
 */
#include "batch/iqtextframe.h"

#include "convert/batchoptions.h"
#include "ui_iqtextframe.h"

#include <QFocusEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>

IQTextFrame::IQTextFrame(QWidget *parent)
    : IQBatchModuleFrame(parent)
    , ui(new Ui::IQTextFrame)
{
    ui->setupUi(this);
    init();
}

IQTextFrame::~IQTextFrame()
{
    delete ui;
}

void IQTextFrame::init()
{
    BatchOptions *options = batchOptions();

    ui->moduleNameLabel->setText(tr("IDS_TEXT_STAMP"));
    setupHeader(ui->moduleCheck, ui->moduleLine, options->textEnabled);

    ui->textDescLabel->setText(tr("IDS_TEXT"));
    ui->fontDescLabel->setText(tr("IDS_TEXT_FONT"));
    ui->styleDescLabel->setText(tr("IDS_STYLE"));
    ui->styleComboBox->addItems({tr("IDS_NORMAL"), tr("IDS_BOLD"), tr("IDS_ITALIC")});

    ui->colorDescLabel->setText(tr("IDS_TEXT_COLOR"));
    ui->colorButn->setText(QString());
    connect(ui->colorButn, &QtColorPicker::colorChanged, this, &IQTextFrame::on_color_changed);

    ui->sizeDescLabel->setText(tr("IDS_TEXT_SIZE"));
    ui->sizeComboBox->addItems({tr("IDS_FREE"), tr("IDS_AUTO")});
    ui->sizeComboBox->hide();

    fillFontSizes();

    ui->angelDescLabel->setText(tr("IDS_TEXT_ANGEL"));
    ui->angelValueLabel->setText(locale().toString(options->textAngle));
    // The slider fires on_angelSlider_valueChanged only when the value differs from its current
    // one; the label is set above so it is right either way.
    ui->angelSlider->setValue(options->textAngle);

    ui->positionDescLabel->setText(tr("IDS_TEXT_POSITION"));
    {
        // Blocked so neither the filling nor the chosen row reaches
        // on_positionComboBox_currentIndexChanged: textPosition is not written here, and the
        // custom row is hidden by hand below.
        const QSignalBlocker blocker(ui->positionComboBox);
        ui->positionComboBox->addItems({tr("IDS_TOP_LEFT"), tr("IDS_BOTTOM_LEFT"),
                                        tr("IDS_CENTER"), tr("IDS_TOP_RIGHT"),
                                        tr("IDS_BOTTOM_RIGHT"), tr("IDS_TOP_MIDDLE"),
                                        tr("IDS_BOTTOM_CENTER"), tr("IDS_CUSTOM")});
        ui->positionComboBox->setCurrentIndex(PositionBottomRight);
    }

    ui->xDescLabel->setText(tr("IDS_X"));
    ui->yDescLabel->setText(tr("IDS_Y"));
    ui->positionWidget->hide();

    enableControls(options->textEnabled);
}

void IQTextFrame::fillFontSizes()
{
    // The size slots are connected already: filling the empty list rewrites the size, so
    // the stored one is remembered and chosen again.
    const int remembered = batchOptions()->textSize;
    const QList<int> sizes = QFontDatabase::standardSizes();
    for (int size : sizes)
        ui->fontSizeComboBox->addItem(QString::number(size));
    // While the list is not editable only an existing row can be chosen.
    ui->fontSizeComboBox->setCurrentText(QString::number(remembered));
    // lineEdit() exists only once the box is editable, so the validator and the event filter have
    // to come after this line.
    ui->fontSizeComboBox->setEditable(true);
    ui->fontSizeComboBox->setValidator(newIntValidator(9, 300));
    ui->fontSizeComboBox->lineEdit()->installEventFilter(this);
}

void IQTextFrame::showDrawnFontSize()
{
    // A row picked from the list (6, 7 and 8 too) already shows its size.
    const QString drawn = QString::number(batchOptions()->textSize);
    // Typing 5 stores 9 through on_fontSizeComboBox_currentTextChanged; here the edit's 5 is then
    // replaced by 9.
    if (ui->fontSizeComboBox->currentText() != drawn)
        ui->fontSizeComboBox->setEditText(drawn);
}

bool IQTextFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->fontSizeComboBox->lineEdit()) {
        // Another window or the list's own popup taking the focus leaves the typing unfinished.
        const auto *focus = event->type() == QEvent::FocusOut ? static_cast<QFocusEvent *>(event)
                                                               : nullptr;
        const auto *key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent *>(event)
                                                              : nullptr;
        // The filter runs before the line edit sees the event, so on Enter the combo box's own
        // handling already finds the stored size in the edit rather than the typed text.
        if ((focus && focus->reason() != Qt::ActiveWindowFocusReason
             && focus->reason() != Qt::PopupFocusReason)
            || (key && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)))
            showDrawnFontSize();
    }
    // Nothing is consumed: every event still reaches the line edit after the size is shown.
    return IQBatchModuleFrame::eventFilter(watched, event);
}

void IQTextFrame::enableControls(bool enabled)
{
    ui->plainTextEdit->setEnabled(enabled);
    ui->styleComboBox->setEnabled(enabled);
    ui->fontComboBox->setEnabled(enabled);
    ui->colorButn->setEnabled(enabled);
    ui->sizeComboBox->setEnabled(enabled);
    ui->fontSizeComboBox->setEnabled(enabled);
    ui->angelSlider->setEnabled(enabled);
    ui->positionComboBox->setEnabled(enabled);
    ui->xSpinBox->setEnabled(enabled);
    ui->ySpinBox->setEnabled(enabled);
}

void IQTextFrame::on_moduleCheck_stateChanged(int state)
{
    batchOptions()->textEnabled = state == Qt::Checked;
    enableControls(state == Qt::Checked);
}

void IQTextFrame::on_plainTextEdit_textChanged()
{
    batchOptions()->text = ui->plainTextEdit->toPlainText();
}

void IQTextFrame::on_fontComboBox_currentFontChanged(const QFont &font)
{
    batchOptions()->textFont = font;
}

void IQTextFrame::on_styleComboBox_currentIndexChanged(int index)
{
    batchOptions()->textStyle = index;
}

void IQTextFrame::on_color_changed(const QColor &color)
{
    batchOptions()->textColor = color;
}

void IQTextFrame::on_sizeModeComboBox_currentIndexChanged(int)
{
}

void IQTextFrame::on_fontSizeComboBox_currentIndexChanged(const QString &text)
{
    // A row chosen from the list is stored as it stands.
    batchOptions()->textSize = editNumber(text);
}

void IQTextFrame::on_fontSizeComboBox_currentTextChanged(const QString &text)
{
    // Each keystroke passes here, so a partial entry on the way to a larger size, such as 2 before
    // 20, is stored as 9 until more digits follow.
    batchOptions()->textSize = qBound(9, editNumber(text), 300);
}

void IQTextFrame::on_angelSlider_valueChanged(int value)
{
    batchOptions()->textAngle = value;
    // locale().toString gives the digits and minus sign of the widget's locale.
    ui->angelValueLabel->setText(locale().toString(value));
}

void IQTextFrame::on_positionComboBox_currentIndexChanged(int index)
{
    batchOptions()->textPosition = index;
    // The x and y values stay stored while their row is hidden.
    ui->positionWidget->setVisible(index == PositionCustom);
}

void IQTextFrame::on_xSpinBox_valueChanged(int value)
{
    batchOptions()->textX = value;
}

void IQTextFrame::on_ySpinBox_valueChanged(int value)
{
    batchOptions()->textY = value;
}
