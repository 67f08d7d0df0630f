#pragma once

#include <QStyledItemDelegate>

class QFontMetricsF;

// Draws the tiles of the batch screen with names that stay apart: a name too wide for its tile
// loses characters from its middle, and the end of the name with its suffix keeps the larger
// share of the room, since photos of one camera differ there ("IMG_20230812_143501.heic",
// "IMG_20230812_143547.heic"). The start keeps the rest ("IMG", "DSC"). Tile and font stay as
// the view has them.
class TileNameDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // name as it fits into room pixels of metrics' font: unchanged when it fits, otherwise its
    // start, an ellipsis and its end, cut between whole characters only.
    static QString elidedName(const QString &name, const QFontMetricsF &metrics, qreal room);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
