/*
 * A modal, frameless, translucent dialog that paints a dark rounded box at alpha 128 under the
 * form's children; the form's spinner is made white and started in the constructor and stopped in
 * the destructor.
 */
#include "widgets/qwaitingdialog.h"

#include "ui_qwaitingdialog.h"

#include <QPainter>

QWaitingDialog::QWaitingDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::QWaitingDialog)
{
    ui->setupUi(this);
    ui->progressIndictor->setColor(Qt::white);
    ui->progressIndictor->startAnimation();

    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
}

QWaitingDialog::~QWaitingDialog()
{
    ui->progressIndictor->stopAnimation();
    delete ui;
}

void QWaitingDialog::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::transparent);
    p.setBrush(QColor(34, 34, 34, 128));
    // One pixel less than the widget's size keeps the right and bottom edges inside it.
    p.drawRoundedRect(QRect(0, 0, width() - 1, height() - 1), 12, 12, Qt::AbsoluteSize);
    p.end();
    QDialog::paintEvent(event);
}
