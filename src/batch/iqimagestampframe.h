#pragma once

#include "batch/iqbatchmoduleframe.h"

#include <QImage>
#include <QString>

namespace Ui {
class IQImageStampFrame;
}

// Edit panel for the image watermark: the image, its opacity, scale, angle and position, with
// a free x and y for the custom position.
class IQImageStampFrame : public IQBatchModuleFrame
{
    Q_OBJECT

public:
    explicit IQImageStampFrame(QWidget *parent = nullptr);
    ~IQImageStampFrame() override;

    // Makes the image of the file the watermark and shows it in the preview. A file that is
    // no readable image gives a warning and changes nothing.
    bool openWatermark(const QString &path);

private slots:
    void on_moduleCheck_stateChanged(int state);
    void on_selectButn_clicked();
    void on_opacitySlider_valueChanged(int value);
    void on_scaleSlider_valueChanged(int value);
    void on_angelSlider_valueChanged(int value);
    void on_positionComboBox_currentIndexChanged(int index);
    void on_xSpinBox_valueChanged(int value);
    void on_ySpinBox_valueChanged(int value);

private:
    void init();
    void enableControls(bool enabled);

    Ui::IQImageStampFrame *ui;
};
