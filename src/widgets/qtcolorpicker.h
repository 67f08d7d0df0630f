#pragma once

#include <QColor>
#include <QPoint>
#include <QPushButton>
#include <QString>

class ColorPickerPopup;

// A checkable push button that shows the current colour as a swatch and opens a popup of
// colour cells with a colour-dialog cell. colorChanged() is emitted whenever the current
// colour changes.
class QtColorPicker : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(bool colorDialog READ colorDialogEnabled WRITE setColorDialogEnabled)

public:
    explicit QtColorPicker(QWidget *parent = nullptr, int columns = -1,
                           bool enableColorDialog = true);
    ~QtColorPicker() override;

    void insertColor(const QColor &color, const QString &text = QString(), int index = -1);
    QColor currentColor() const;
    QColor colorAt(int index) const;

    void setColorDialogEnabled(bool enabled);
    bool colorDialogEnabled() const;

    void setStandardColors();
    static QColor getColor(const QPoint &point, bool allowCustomColors = true);

    ColorPickerPopup *popup() const;

public slots:
    void setCurrentColor(const QColor &color);

signals:
    void colorChanged(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void buttonPressed(bool toggled);
    void popupClosed();

private:
    ColorPickerPopup *m_popup = nullptr;
    QColor m_color;
    bool m_withColorDialog = true;
    bool m_dirty = true;
    bool m_firstInserted = false;
};
