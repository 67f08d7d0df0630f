#pragma once

#include <QGraphicsPixmapItem>

// The picture in the image view. Besides a pixmap painted as it is, it can paint a smaller
// stand-in stretched over the place of a picture of another size, so that the view keeps the
// picture's geometry while only a reduced copy is there to paint.
class PictureItem : public QGraphicsPixmapItem
{
public:
    PictureItem() = default;

    // Hides the base's: a pixmap set this way is painted as it is, and ends a stand-in.
    void setPixmap(const QPixmap &pixmap);
    // standIn is painted over the place of a picture of pictureSize device pixels.
    void setStandIn(const QPixmap &standIn, const QSize &pictureSize);
    bool showsStandIn() const { return !standInFor.isEmpty(); }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    bool contains(const QPointF &point) const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QRectF standInRect() const;

    QSize standInFor;
};
