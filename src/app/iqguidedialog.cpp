/*
 * Builds the dialog from its designer form, sets translated texts, and closes through accept() on
 * the button. Each change of the check box writes its state to the settings at once.
 */
#include "app/iqguidedialog.h"

#include "common/iqsettings.h"

#include "ui_iqguidedialog.h"

IQGuideDialog::IQGuideDialog(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , ui(new Ui::IQGuideDialog)
{
    ui->setupUi(this);
    // A title bar without system buttons: the dialog closes through its own button.
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    initUi();
}

IQGuideDialog::~IQGuideDialog()
{
    delete ui;
}

void IQGuideDialog::initUi()
{
    ui->showAgainChckButn->setText(tr("IDS_AC_DONTSHOWAGAIN"));
    ui->okButn->setText(tr("IDS_AC_CLOSE"));
}

void IQGuideDialog::on_okButn_clicked()
{
    accept();
}

void IQGuideDialog::on_showAgainChckButn_stateChanged(int)
{
    // The raw Qt::CheckState goes through: 0 for unchecked, 2 for checked.
    IQSettings::instance()->setShowGuide(int(ui->showAgainChckButn->checkState()));
}
