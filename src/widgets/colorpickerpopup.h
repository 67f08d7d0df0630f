#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QMap>

class ColorPickerButton;
class ColorPickerItem;
class QEventLoop;
class QGridLayout;

// The popup of the colour picker: a square-ish grid of colour cells followed by a cell that
// opens the colour dialog. Choosing a colour emits selected() and hides the popup.
class ColorPickerPopup : public QFrame
{
    Q_OBJECT

public:
    // columns -1 lays the cells out in a square grid.
    ColorPickerPopup(int columns, bool withColorDialog, QWidget *parent = nullptr);
    ~ColorPickerPopup() override;

    // Adds a cell (at the end for index -1); a colour that has a cell already only gets
    // the focus and the selection mark.
    void insertColor(const QColor &color, const QString &text, int index);
    // Shows the popup and waits in a local event loop until it hides.
    void exec();

    ColorPickerItem *find(const QColor &color) const;
    QColor colorAt(int index) const;
    QColor lastSelectedColor() const;
    void regenerateGrid();

signals:
    void selected(const QColor &color);
    void hid();

public slots:
    void getColorFromDialog();

protected slots:
    void updateSelected();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void chooseItem(ColorPickerItem *item);

    QMap<int, QMap<int, QWidget *>> m_widgetAt;
    QList<ColorPickerItem *> m_items;
    QGridLayout *m_grid = nullptr;
    ColorPickerButton *m_moreButton = nullptr;
    QEventLoop *m_eventLoop = nullptr;
    int m_columns = -1;
    QColor m_lastSelected;
};
