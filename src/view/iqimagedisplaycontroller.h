#pragma once

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRectF>

class QGraphicsPixmapItem;
class QGraphicsView;
class QScrollBar;
class IQImageScene;

// Shows one image in a given graphics view as a pixmap scaled in software: zoom by factors, fit
// to the window, zoom to a rectangle, rotate, crop and patch pixels. Every operation does nothing
// until an image is set.
class IQImageDisplayController : public QObject
{
    Q_OBJECT

public:
    explicit IQImageDisplayController(QGraphicsView *view, QObject *parent = nullptr);
    ~IQImageDisplayController() override;

    double currentScale() const { return scale; }
    double currentRotation() const { return rotation; }
    QImage currentImage() const { return image; }
    QPixmap displayedPixmap() const { return displayed; }
    QPixmap sourcePixmap() const { return source; }
    IQImageScene *imageScene() const { return scene; }
    QGraphicsPixmapItem *pixmapItem() const { return item; }
    double zoomToRectLimit() const { return maxZoomToRect; }

    // Keeps the centre of the visible part in place when the content grows by factor.
    void adjustScrollBar(QScrollBar *scrollBar, double factor);
    // Zooms so that the rectangle (in displayed pixels) fills the viewport, by at most
    // zoomToRectLimit() at a time; empty or degenerate rectangles are ignored.
    void zoomToRect(const QRectF &rect);
    void fitToWindow();
    void setScrollPosition(int x, int y);
    // Copies the first three bytes of each pixel into the image and keeps its fourth. Refused
    // (false) for a source of another size or a pixel layout other than 3 or 4 bytes.
    bool updatePixels(const QImage &pixels);
    // The same from a raw buffer of length bytes holding size pixels of bytesPerPixel (3 or 4)
    // bytes, rows bytesPerLine apart; refused when the buffer is too short or the size differs.
    bool updatePixels(const uchar *buffer, qint64 length, const QSize &size, int bytesPerPixel,
                      int bytesPerLine);
    // Turns the view by angle degrees on top of the committed rotation; a preview only shows it.
    void rotate(double angle, bool preview);
    // Makes the part of the displayed pixmap inside rect the new image.
    void crop(const QRect &rect);
    void updateView();

signals:
    void controllerScrollValueChanged(IQImageDisplayController *displayController, int x, int y);

public slots:
    virtual void setImage(const QImage &image);
    virtual void zoomBy(double factor);
    virtual void setScale(double scale);

private slots:
    void onSceneScrollValueChanged(IQImageScene *imageScene, int x, int y);

private:
    bool hasImage() const { return !image.isNull(); }
    // Scales the source pixmap and shows it; false, with nothing changed, when the result
    // would be empty or too large.
    bool render(double newScale);
    void showPixmap(const QPixmap &pixmap);
    QPixmap rotatedSource() const;
    void refreshFromImage();

    QPointer<QGraphicsView> view;
    QImage image;
    IQImageScene *scene;
    QPixmap displayed;
    double scale;
    double maxZoomToRect;
    double rotation;
    QGraphicsPixmapItem *item;
    QPixmap source;
};
