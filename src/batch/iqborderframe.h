#pragma once

#include "batch/iqbatchmoduleframe.h"

#include <QColor>

namespace Ui {
class IQBorderFrame;
}

// Edit panel for the border: width, colour and opacity.
class IQBorderFrame : public IQBatchModuleFrame
{
    Q_OBJECT

public:
    explicit IQBorderFrame(QWidget *parent = nullptr);
    ~IQBorderFrame() override;

private slots:
    void on_widthSpinBox_valueChanged(int value);
    void on_moduleCheck_stateChanged(int state);
    void on_opacitySlider_valueChanged(int value);

private:
    void init();
    void enableControls(bool enabled);
    // Connected to the colour chooser in init.
    void on_color_changed(const QColor &color);

    Ui::IQBorderFrame *ui;
    // The alpha given to every colour the chooser reports; always the alpha of the record's
    // border colour.
    int m_opacity = 255;
};
