#include "batch/tilenamedelegate.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QStyle>
#include <QTextBoundaryFinder>

QString TileNameDelegate::elidedName(const QString &name, const QFontMetricsF &metrics, qreal room)
{
    if (metrics.horizontalAdvance(name) <= room)
        return name;
    const QString ellipsis(QChar(0x2026));
    const qreal left = room - metrics.horizontalAdvance(ellipsis);
    if (left <= 0)
        return QString();

    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, name);
    // The end first: the longest run of whole characters within two thirds of the room.
    int tail = name.size();
    characters.toEnd();
    for (int at = characters.toPreviousBoundary(); at >= 0; at = characters.toPreviousBoundary()) {
        if (metrics.horizontalAdvance(name.mid(at)) > left * 2 / 3)
            break;
        tail = at;
    }
    const QString end = ellipsis + name.mid(tail);
    // Then as much of the start as the rest of the room takes.
    int head = 0;
    characters.toStart();
    for (int at = characters.toNextBoundary(); at >= 0 && at < tail; at = characters.toNextBoundary()) {
        if (metrics.horizontalAdvance(name.left(at) + end) > room)
            break;
        head = at;
    }
    return name.left(head) + end;
}

void TileNameDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!(option->features & QStyleOptionViewItem::HasDisplay) || option->rect.isEmpty())
        return;
    // The room the style gives the text: its text rectangle less the margins it keeps inside.
    // Widths are measured as the style lays text out, in fractions of a pixel: a name that
    // overshot by a fraction would be shortened a second time.
    const QWidget *widget = option->widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const int room =
        style->subElementRect(QStyle::SE_ItemViewItemText, option, widget).width() - 2 * margin;
    if (room > 0)
        option->text = elidedName(option->text, QFontMetricsF(option->font), room);
}
