#pragma once

#include <QFrame>

namespace Ui {
class IQWizardFrame;
}

// The start page: a large Import button above an invitation to drop photos on the window.
class IQWizardFrame : public QFrame
{
    Q_OBJECT

public:
    explicit IQWizardFrame(QWidget *parent = nullptr);
    ~IQWizardFrame() override;

signals:
    void select_file();

private slots:
    void on_importButn_clicked();

private:
    void initUi();

    Ui::IQWizardFrame *ui;
};
