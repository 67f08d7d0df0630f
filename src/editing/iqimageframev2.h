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

    const QImage &image() const;
    void setImage(const QImage &image);
    void replaceImage(const QImage &image);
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
