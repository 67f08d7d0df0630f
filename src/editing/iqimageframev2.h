#pragma once

#include <QFrame>
#include <QImage>

class QAction;
class QDoubleSlider;
class QLayout;
class QMovieProxy;
class ViewerWidget;

// Base of the viewing and editing page: owns the image view, ties the zoom slider to the
// view's scale and keeps the View menu's zoom actions in step with the view.
class IQImageFrameV2 : public QFrame
{
    Q_OBJECT
public:
    explicit IQImageFrameV2(QWidget *parent = nullptr);
    ~IQImageFrameV2() override;

    void setupViewer(QLayout *layout);
    void setZoomSlider(QDoubleSlider *slider);

    // The page's picture, as decoded or edited, in its own colour space: what an export writes
    // and the edits start from.
    const QImage &image() const;
    // shown: the picture as the screen shows it (ScreenColour::forScreen), converted off the GUI
    // thread; when none is given, the picture is converted here if it needs it.
    void setImage(const QImage &image, const QImage &shown = QImage());
    void replaceImage(const QImage &image, const QImage &shown = QImage());
    // Takes ownership of the movie.
    void setAnimation(QMovieProxy *movie);
    void closeImage();

    void zoomIn();
    void zoomOut();
    void zoomFit();
    void zoomActual();

    void updateZoomActions();
    // 0 fitted to the window, 1 actual size, 2 other, 3 at the maximum, 4 at the minimum.
    int zoomState() const;
    double scale() const;

protected:
    // What the view shows of image: shown, else image brought into sRGB.
    static QPixmap *screenPixmap(const QImage &image, const QImage &shown);

    void resizeEvent(QResizeEvent *event) override;

    void onViewerScaleChanged(double scale);
    void onViewerScaleRangeChanged(double minimum, double maximum);
    void onZoomSliderValueChanged(double value);

    QAction *actualSizeAction;
    QAction *fitInAction;
    QAction *zoomInAction;
    QAction *zoomOutAction;
    ViewerWidget *viewer;
    QLayout *viewerLayout;
    QDoubleSlider *zoomSlider;
    QImage currentImage;
};
