#pragma once

#include "batch/iqbatchmoduleframe.h"

namespace Ui {
class IQResizeFrame;
}

// Edit panel for resizing: by width, by height, by percentage or to a free size, with the
// resolution in DPI and whether small images are enlarged.
class IQResizeFrame : public IQBatchModuleFrame
{
    Q_OBJECT

public:
    explicit IQResizeFrame(QWidget *parent = nullptr);
    ~IQResizeFrame() override;

    void adjustHeight(int height, int top, int bottom) override;
    void deactivate() override;

private slots:
    void on_modeComboBox_currentIndexChanged(int index);
    void on_widthEdit_textChanged(const QString &text);
    void on_moduleCheck_stateChanged(int state);
    void on_heightEdit_textChanged(const QString &text);
    void on_resolutionEdit_textChanged(const QString &text);
    void on_enlargeCheck_stateChanged(int state);

private:
    void init();
    void enableControls(bool enabled);

    Ui::IQResizeFrame *ui;
};
