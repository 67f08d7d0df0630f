/*
 * Implements the colour picker's popup as a grid of colour cells kept in order in m_items, with
 * the optional dialog button placed after the last cell. Each insertion rebuilds the grid layout
 * from m_items, so grid positions follow list order. A colour is chosen by clicking a cell (its
 * selected() signal reaches updateSelected), by Space, Return or Enter on the focused cell, or
 * through the dialog. Each of these paths records m_lastSelected and emits selected(). Hiding the
 * popup ends the local event loop that exec() waits in.
 */
#include "widgets/colorpickerpopup.h"

#include "widgets/colorpickerbutton.h"
#include "widgets/colorpickeritem.h"

#include <QColorDialog>
#include <QEventLoop>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLayoutItem>

#include <cmath>

ColorPickerPopup::ColorPickerPopup(int columns, bool withColorDialog, QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_columns(columns)
{
    setFrameStyle(StyledPanel);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);

    if (withColorDialog) {
        m_moreButton = new ColorPickerButton(this);
        m_moreButton->setFixedWidth(24);
        m_moreButton->setFixedHeight(21);
        // The frame sits 2 pixels inside the 24 by 21 cell on each side: 20 = 24 - 4 and 17 = 21 -
        // 4.
        m_moreButton->setFrameRect(QRect(2, 2, 20, 17));
        connect(m_moreButton, &ColorPickerButton::clicked, this,
                &ColorPickerPopup::getColorFromDialog);
    }
    // Built now so that m_grid exists before keyPressEvent or showEvent reads it, even when there
    // are no cells.
    regenerateGrid();
}

ColorPickerPopup::~ColorPickerPopup()
{
    // Ends the loop that exec() may still be waiting in.
    if (m_eventLoop)
        m_eventLoop->exit();
}

ColorPickerItem *ColorPickerPopup::find(const QColor &color) const
{
    for (ColorPickerItem *item : m_items) {
        // Uses exact QColor equality; the first match in list order is returned, and null when
        // none match.
        if (item->color() == color)
            return item;
    }
    return nullptr;
}

QColor ColorPickerPopup::colorAt(int index) const
{
    if (index < 0 || index >= m_items.size())
        return QColor();
    return m_items.at(index)->color();
}

QColor ColorPickerPopup::lastSelectedColor() const
{
    return m_lastSelected;
}

void ColorPickerPopup::insertColor(const QColor &color, const QString &text, int index)
{
    ColorPickerItem *existing = find(color);
    // Looked up before anything changes, so the old selection mark can be cleared below.
    ColorPickerItem *lastSelectedItem = find(m_lastSelected);

    // A duplicate colour adds no cell: the existing cell takes the focus and the selection mark,
    // and m_lastSelected is left as it was.
    if (existing) {
        if (lastSelectedItem && existing != lastSelectedItem)
            lastSelectedItem->setSelected(false);
        existing->setFocus();
        existing->setSelected(true);
        return;
    }

    auto *item = new ColorPickerItem(color, text, this);
    if (lastSelectedItem) {
        lastSelectedItem->setSelected(false);
    } else {
        // When no cell matches m_lastSelected, the new cell becomes the selection.
        item->setSelected(true);
        m_lastSelected = color;
    }
    item->setFocus();
    connect(item, &ColorPickerItem::selected, this, &ColorPickerPopup::updateSelected);

    // Out-of-range indices, -1 among them, append: with 5 cells, index 9 or -1 becomes 5.
    if (index < 0 || index > m_items.size())
        index = m_items.size();
    m_items.insert(index, item);
    regenerateGrid();
    update();
}

void ColorPickerPopup::regenerateGrid()
{
    m_widgetAt.clear();

    int columns = m_columns;
    // Square layout: 10 cells give ceil(sqrt(10)) = 4 columns, so rows of 4, 4 and 2, with the
    // dialog button at row 2, column 2.
    if (columns == -1)
        columns = m_items.isEmpty() ? 0 : int(std::ceil(std::sqrt(float(m_items.size()))));

    // The old layout is deleted before a new one is installed, because a widget holds only one
    // layout; the cells are children of the popup and survive the deletion.
    delete m_grid;
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(1, 1, 1, 1);
    m_grid->setSpacing(0);

    int row = 0;
    int column = 0;
    for (ColorPickerItem *item : qAsConst(m_items)) {
        m_widgetAt[row][column] = item;
        m_grid->addWidget(item, row, column);
        ++column;
        if (column == columns) {
            column = 0;
            ++row;
        }
    }
    if (m_moreButton) {
        m_grid->addWidget(m_moreButton, row, column);
        m_widgetAt[row][column] = m_moreButton;
    }
    updateGeometry();
}

void ColorPickerPopup::exec()
{
    show();
    // The loop lives on the stack; m_eventLoop lets hideEvent and the destructor end it.
    QEventLoop loop;
    m_eventLoop = &loop;
    loop.exec();
    m_eventLoop = nullptr;
}

void ColorPickerPopup::chooseItem(ColorPickerItem *item)
{
    for (ColorPickerItem *other : qAsConst(m_items)) {
        if (other != item)
            other->setSelected(false);
    }
    // Clears every other mark and leaves the item's own mark as the caller set it, then records
    // the colour and emits before hiding, which ends the exec() loop.
    m_lastSelected = item->color();
    emit selected(item->color());
    hide();
}

void ColorPickerPopup::updateSelected()
{
    // A call that does not come from a colour cell's signal only hides the popup.
    auto *item = qobject_cast<ColorPickerItem *>(sender());
    if (!item) {
        hide();
        return;
    }
    chooseItem(item);
}

void ColorPickerPopup::getColorFromDialog()
{
    // The dialog starts from the last chosen colour, or from black when none has been chosen.
    const QColor start = m_lastSelected.isValid() ? m_lastSelected : QColor(Qt::black);
    const QColor color =
        QColorDialog::getColor(start, parentWidget(), QString(), QColorDialog::ShowAlphaChannel);
    // A cancelled dialog returns an invalid colour, and nothing changes.
    if (!color.isValid())
        return;

    // Adds a cell at the end or marks the existing one; m_lastSelected is set here because
    // insertColor does not always set it.
    insertColor(color, QString(), -1);
    m_lastSelected = color;
    emit selected(color);
}

void ColorPickerPopup::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the popup's rectangle closes it.
    if (!rect().contains(event->pos()))
        hide();
}

void ColorPickerPopup::keyPressEvent(QKeyEvent *event)
{
    const int rows = m_grid->rowCount();
    const int columns = m_grid->columnCount();
    auto widgetAt = [this](int r, int c) -> QWidget * {
        QLayoutItem *layoutItem = m_grid->itemAtPosition(r, c);
        return layoutItem ? layoutItem->widget() : nullptr;
    };

    // Finds the focused cell; when no cell has focus, movement starts from row 0, column 0.
    int curRow = 0;
    int curCol = 0;
    bool found = false;
    for (int r = 0; r < rows && !found; ++r) {
        for (int c = 0; c < columns; ++c) {
            QWidget *w = widgetAt(r, c);
            if (w && w->hasFocus()) {
                curRow = r;
                curCol = c;
                found = true;
                break;
            }
        }
    }

    switch (event->key()) {
    case Qt::Key_Left:
        if (curCol > 0) {
            --curCol;
        } else if (curRow > 0) {
            --curRow;
            curCol = columns - 1;
        }
        break;
    case Qt::Key_Right:
        // Right at the last column, or before an empty cell, moves to column 0 of the next row:
        // with 4 columns, (1,3) goes to (2,0). On the last row it stays put.
        if (curCol < columns - 1 && widgetAt(curRow, curCol + 1)) {
            ++curCol;
        } else if (curRow < rows - 1) {
            ++curRow;
            curCol = 0;
        }
        break;
    case Qt::Key_Up:
        if (curRow > 0)
            --curRow;
        else
            curCol = 0;
        break;
    case Qt::Key_Down:
        if (curRow < rows - 1) {
            if (widgetAt(curRow + 1, curCol)) {
                ++curRow;
            } else {
                // When the row below is shorter, moves to its last filled column: with 4 columns
                // and the last row filled in columns 0 to 2, Down from (1,3) lands on (2,2).
                for (int k = 1; k < columns; ++k) {
                    if (!widgetAt(curRow + 1, k)) {
                        curCol = k - 1;
                        ++curRow;
                        break;
                    }
                }
            }
        }
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Activating a colour cell marks it and chooses it, which hides the popup.
        if (auto *item = qobject_cast<ColorPickerItem *>(widgetAt(curRow, curCol))) {
            item->setSelected(true);
            chooseItem(item);
            return;
        }
        break;
    }
    case Qt::Key_Escape:
        hide();
        return;
    default:
        // Other keys are marked ignored, but the focus is still set again below.
        event->ignore();
        break;
    }

    if (QWidget *w = widgetAt(curRow, curCol))
        w->setFocus();
}

void ColorPickerPopup::showEvent(QShowEvent *event)
{
    bool foundSelected = false;
    const int rows = m_grid->rowCount();
    const int columns = m_grid->columnCount();
    // Each selected cell gets the focus in turn, column by column, so the last one scanned keeps
    // it.
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            QLayoutItem *layoutItem = m_grid->itemAtPosition(r, c);
            auto *item = layoutItem ? qobject_cast<ColorPickerItem *>(layoutItem->widget())
                                    : nullptr;
            if (item && item->isSelected()) {
                item->setFocus();
                foundSelected = true;
            }
        }
    }

    if (!foundSelected) {
        // With no colour cells the popup itself takes the focus; otherwise the first cell at (0,0)
        // does.
        if (m_items.isEmpty()) {
            setFocus();
        } else if (QLayoutItem *first = m_grid->itemAtPosition(0, 0)) {
            if (first->widget())
                first->widget()->setFocus();
        }
    }
    QFrame::showEvent(event);
}

void ColorPickerPopup::hideEvent(QHideEvent *event)
{
    // Any hide (a choice, Escape or a click outside) makes exec() return.
    if (m_eventLoop)
        m_eventLoop->exit();
    setFocus();
    emit hid();
    QFrame::hideEvent(event);
}
