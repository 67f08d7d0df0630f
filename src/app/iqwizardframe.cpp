/*
 * Builds the start page from its designer form, sets translated texts, and turns an Import click
 * into the select_file signal for the owner to handle.
 */
#include "app/iqwizardframe.h"

#include "ui_iqwizardframe.h"

IQWizardFrame::IQWizardFrame(QWidget *parent)
    : QFrame(parent)
    , ui(new Ui::IQWizardFrame)
{
    ui->setupUi(this);
    initUi();
}

IQWizardFrame::~IQWizardFrame()
{
    delete ui;
}

void IQWizardFrame::initUi()
{
    ui->importButn->setText(tr("IDS_IMPORT"));
    ui->orLabel->setText(tr("IDS_OR"));
    ui->dragLabel->setText(tr("IDS_DARGDROP"));
}

void IQWizardFrame::on_importButn_clicked()
{
    emit select_file();
}
