#pragma once

#include <QColor>
#include <QSignalBlocker>
#include <QWidget>

#include <vector>

namespace Ui {
class QColorWidget;
}

// A compact colour chooser: caption, preview and red/green/blue spin boxes above a colour
// square and a hue slider. Whatever part the user moves, the others follow and
// colorChanged() reports the opaque result.
class QColorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QColorWidget(QWidget *parent = nullptr);
    ~QColorWidget() override;

    // An empty text hides the caption.
    void setLabelText(const QString &text);
    QColor color() const;
    // Shows the colour in every part without emitting anything.
    void setColor(const QColor &color);

signals:
    void colorChanged(const QColor &color);

public slots:
    void onRGBChanged();
    void onHSVChanged();
    void onColorChanged();

private:
    void connectParts();
    // Blocks the signals of the chooser and everything below it while the result lives.
    std::vector<QSignalBlocker> blockAllSignals();

    Ui::QColorWidget *ui;
};
