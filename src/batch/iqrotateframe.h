#pragma once

#include "batch/iqbatchmoduleframe.h"

class QButtonGroup;

namespace Ui {
class IQRotateFrame;
}

// Edit panel for rotation: none, a quarter turn left or right, or half a turn.
class IQRotateFrame : public IQBatchModuleFrame
{
    Q_OBJECT

public:
    explicit IQRotateFrame(QWidget *parent = nullptr);
    ~IQRotateFrame() override;

    void adjustHeight(int height, int top, int bottom) override;
    void deactivate() override;

private slots:
    void on_moduleCheck_stateChanged(int state);

private:
    void init();
    void enableControls(bool enabled);
    // Connected to the button group in init.
    void on_mode_toggled(int id, bool status);

    Ui::IQRotateFrame *ui;
    QButtonGroup *m_group = nullptr;
};
