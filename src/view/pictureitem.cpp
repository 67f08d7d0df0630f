/*
 * Lets a graphics item keep the size and hit area of a full picture while painting a smaller
 * pixmap stretched over it. While standInFor holds a non-empty size, boundingRect, shape, contains
 * and paint all use the rectangle derived from it. Otherwise each defers to QGraphicsPixmapItem.
 */
#include "view/pictureitem.h"

#include <QPainter>
#include <QPainterPath>

void PictureItem::setPixmap(const QPixmap &pixmap)
{
    if (showsStandIn()) {
        // The bounding rectangle is about to switch from the standIn rectangle to the pixmap's
        // own, and the scene must be told before that happens.
        prepareGeometryChange();
        standInFor = QSize();
    }
    QGraphicsPixmapItem::setPixmap(pixmap);
}

void PictureItem::setStandIn(const QPixmap &standIn, const QSize &pictureSize)
{
    prepareGeometryChange();
    // A null pixmap or an empty pictureSize leaves standInFor empty, so the item acts as a plain
    // pixmap item.
    standInFor = standIn.isNull() ? QSize() : pictureSize;
    QGraphicsPixmapItem::setPixmap(standIn);
}

// In the item's units the picture's device pixels count as the view counts those of a pixmap:
// divided by the device pixel ratio it was given.
QRectF PictureItem::standInRect() const
{
    // Example: a 4000 by 3000 picture with ratio 2 covers 2000 by 1500 at offset(), whatever the
    // size of the standIn itself.
    const qreal ratio = pixmap().devicePixelRatio();
    return QRectF(offset(), QSizeF(standInFor) / ratio);
}

QRectF PictureItem::boundingRect() const
{
    return showsStandIn() ? standInRect() : QGraphicsPixmapItem::boundingRect();
}

QPainterPath PictureItem::shape() const
{
    if (!showsStandIn())
        return QGraphicsPixmapItem::shape();
    QPainterPath path;
    path.addRect(standInRect());
    return path;
}

bool PictureItem::contains(const QPointF &point) const
{
    return showsStandIn() ? standInRect().contains(point) : QGraphicsPixmapItem::contains(point);
}

void PictureItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    if (!showsStandIn()) {
        QGraphicsPixmapItem::paint(painter, option, widget);
        return;
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform,
                           transformationMode() == Qt::SmoothTransformation);
    const QPixmap standIn = pixmap();
    // The whole standIn is stretched over that rectangle, and the same rectangle serves shape and
    // contains, so hits match what is painted.
    painter->drawPixmap(standInRect(), standIn, QRectF(standIn.rect()));
}
