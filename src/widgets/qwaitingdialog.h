#pragma once

#include <QDialog>

namespace Ui {
class QWaitingDialog;
}

// A borderless, half-transparent rounded box with a white spinner, shown modally while a
// worker thread runs; the caller closes it when the worker finishes.
class QWaitingDialog : public QDialog
{
    Q_OBJECT

public:
    explicit QWaitingDialog(QWidget *parent = nullptr);
    ~QWaitingDialog() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Ui::QWaitingDialog *ui;
};
