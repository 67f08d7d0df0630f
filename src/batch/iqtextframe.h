#pragma once

#include "batch/iqbatchmoduleframe.h"

#include <QColor>
#include <QFont>

namespace Ui {
class IQTextFrame;
}

// Edit panel for the text watermark: text, font, style, colour, pixel size, angle and
// position, with a free x and y for the custom position.
class IQTextFrame : public IQBatchModuleFrame
{
    Q_OBJECT

public:
    explicit IQTextFrame(QWidget *parent = nullptr);
    ~IQTextFrame() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_moduleCheck_stateChanged(int state);
    void on_plainTextEdit_textChanged();
    void on_fontComboBox_currentFontChanged(const QFont &font);
    void on_styleComboBox_currentIndexChanged(int index);
    void on_fontSizeComboBox_currentIndexChanged(const QString &text);
    void on_fontSizeComboBox_currentTextChanged(const QString &text);
    void on_angelSlider_valueChanged(int value);
    void on_positionComboBox_currentIndexChanged(int index);
    void on_xSpinBox_valueChanged(int value);
    void on_ySpinBox_valueChanged(int value);

private:
    void init();
    void enableControls(bool enabled);
    void fillFontSizes();
    // A typed size is drawn limited to 9..300 (an empty box as 9): once the typing is done the
    // box shows that size instead of what was typed.
    void showDrawnFontSize();
    // Connected to the colour picker in init.
    void on_color_changed(const QColor &color);
    // The size mode list is never shown and changes nothing.
    void on_sizeModeComboBox_currentIndexChanged(int index);

    Ui::IQTextFrame *ui;
};
