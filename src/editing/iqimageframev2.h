#pragma once

#include <QFrame>
#include <QImage>

#include <memory>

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
    // thread; when none is given, the picture is converted here if it needs it. A shown of
    // another size than the picture is a stand-in (ScreenColour::reducedForScreen): it is
    // painted at once, in the picture's place, while the picture is converted on a thread of
    // its own; the conversion replaces it when done, or at once when the view is zoomed beyond
    // it. Any other picture set or replaced meanwhile drops that conversion.
    void setImage(const QImage &image, const QImage &shown = QImage());
    void replaceImage(const QImage &image, const QImage &shown = QImage());
    // Takes ownership of the movie.
    void setAnimation(QMovieProxy *movie);
    void closeImage();
    // Whether a stand-in is on screen, its picture still being converted.
    bool awaitsScreenCopy() const;
    // Test hook: called on the converting thread before each conversion of a picture shown by
    // a stand-in starts.
    static void setScreenCopyHook(void (*hook)());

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
    // The wheel over the zoom slider zooms the view a step per notch.
    bool eventFilter(QObject *watched, QEvent *event) override;

    void onViewerScaleChanged(double scale);
    void onViewerScaleRangeChanged(double minimum, double maximum);
    void onZoomSliderValueChanged(double value);
    // Waits for the conversion of the picture that the stand-in on screen shows, and shows it.
    void finishScreenCopy();

    QAction *actualSizeAction;
    QAction *fitInAction;
    QAction *zoomInAction;
    QAction *zoomOutAction;
    ViewerWidget *viewer;
    QLayout *viewerLayout;
    QDoubleSlider *zoomSlider;
    QImage currentImage;

private:
    struct ScreenCopy;
    void startScreenCopy(const QImage &image);
    void showScreenCopy(const std::shared_ptr<ScreenCopy> &copy);

    // The conversion for the stand-in on screen; null when none is awaited.
    std::shared_ptr<ScreenCopy> screenCopy;
    // Wheel travel over the zoom slider not yet turned into a zoom step, in eighths of a degree.
    int sliderWheelTravel = 0;
};
