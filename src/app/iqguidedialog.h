#pragma once

#include <QDialog>

namespace Ui {
class IQGuideDialog;
}

// A small modal dialog with an empty content area, a "Don't show again" check box and a
// Close button. The check box's state goes straight to the settings file.
class IQGuideDialog : public QDialog
{
    Q_OBJECT

public:
    explicit IQGuideDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~IQGuideDialog() override;

private slots:
    void on_okButn_clicked();
    void on_showAgainChckButn_stateChanged(int state);

private:
    void initUi();

    Ui::IQGuideDialog *ui;
};
