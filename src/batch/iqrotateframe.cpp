/*
 * Binds the rotation panel to the shared batch options through a button group whose ids are the
 * rotate modes, so a checked button's id is stored directly as rotateMode. The module check box
 * enables the four buttons and stores rotateEnabled.
 */
#include "batch/iqrotateframe.h"

#include "convert/batchoptions.h"
#include "ui_iqrotateframe.h"

#include <QButtonGroup>

IQRotateFrame::IQRotateFrame(QWidget *parent)
    : IQBatchModuleFrame(parent)
    , ui(new Ui::IQRotateFrame)
{
    ui->setupUi(this);
    init();
}

IQRotateFrame::~IQRotateFrame()
{
    delete ui;
}

void IQRotateFrame::adjustHeight(int height, int top, int bottom)
{
    IQBatchModuleFrame::adjustHeight(height, top, bottom);
}

void IQRotateFrame::deactivate()
{
}

void IQRotateFrame::init()
{
    ui->radioButton_1->setText(tr("IDS_BASIC_ROTATE_NO"));
    ui->radioButton_2->setText(tr("IDS_BASIC_ROTATE_LEFT"));
    ui->radioButton_3->setText(tr("IDS_BASIC_ROTATE_RIGHT"));
    ui->radioButton_4->setText(tr("180"));

    // Owned by the frame as its parent; the ids given below are what on_mode_toggled receives.
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    m_group->addButton(ui->radioButton_1, RotateNone);
    m_group->addButton(ui->radioButton_2, RotateLeft);
    m_group->addButton(ui->radioButton_3, RotateRight);
    m_group->addButton(ui->radioButton_4, Rotate180);

    // Checked before the group is connected: the panel opens on "No" and writes nothing.
    m_group->button(RotateNone)->setChecked(true);
    connect(m_group, &QButtonGroup::idToggled, this,
            &IQRotateFrame::on_mode_toggled);

    ui->moduleNameLabel->setText(tr("IDS_ROTATE_UPPER"));
    const bool enabled = batchOptions()->rotateEnabled;
    setupHeader(ui->moduleCheck, ui->moduleLine, enabled);
    enableControls(enabled);
}

void IQRotateFrame::enableControls(bool enabled)
{
    ui->radioButton_1->setEnabled(enabled);
    ui->radioButton_2->setEnabled(enabled);
    ui->radioButton_3->setEnabled(enabled);
    ui->radioButton_4->setEnabled(enabled);
}

void IQRotateFrame::on_mode_toggled(int id, bool status)
{
    // idToggled fires both for the button that loses the check and for the one that gains it:
    // going from Left to Right sends one call with (RotateLeft, false) and one with (RotateRight,
    // true), and only the second writes.
    if (status)
        batchOptions()->rotateMode = id;
}

void IQRotateFrame::on_moduleCheck_stateChanged(int state)
{
    batchOptions()->rotateEnabled = state == Qt::Checked;
    enableControls(state == Qt::Checked);
}
