#pragma once

#include "batch/iqbatchmoduleframe.h"

#include <QString>

namespace Ui {
class IQRenameFrame;
}

// Edit panel for the output names of a batch: prefix, suffix, new name and start number, with
// a sample name built from them.
class IQRenameFrame : public IQBatchModuleFrame
{
    Q_OBJECT

public:
    explicit IQRenameFrame(QWidget *parent = nullptr);
    ~IQRenameFrame() override;

    void adjustHeight(int height, int top, int bottom) override;
    void deactivate() override;

    // "<prefix><new name, or ----- without one><suffix>_<start number>" from the current record.
    static QString sampleName();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_moduleCheck_stateChanged(int state);
    void on_prefixEdit_textChanged(const QString &text);
    void on_suffixEdit_textChanged(const QString &text);
    void on_newNameEdit_textChanged(const QString &text);
    void on_startSpinBox_valueChanged(int value);

private:
    void init();
    void enableControls(bool enabled);
    void showSample();
    void fitSample();

    Ui::IQRenameFrame *ui;
};
