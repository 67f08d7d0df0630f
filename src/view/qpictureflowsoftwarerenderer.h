#pragma once

#include "view/qpictureflowabstractrenderer.h"
#include "view/qpictureflowmodel.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QVector>

#include <memory>

class QPictureFlow;

// Each channel (c1 * w) / 256 + (c2 * (256 - w)) / 256, opaque.
QRgb blendRgb(QRgb c1, QRgb c2, int w);

// Renders the cover flow in software into one off-screen image with integer arithmetic. Each
// slide is kept as a transposed surface, one row per slide column, so that a screen column
// reads one contiguous row.
class QPictureFlowSoftwareRenderer : public QPictureFlowAbstractRenderer
{
public:
    // The largest off-screen buffer side drawn into; beyond it nothing is drawn.
    static constexpr int MaxBufferSide = 16384;

    QPictureFlowSoftwareRenderer();
    ~QPictureFlowSoftwareRenderer() override;

    void prepareBuffers() override;
    void paintWidget() override;

    void redraw();
    void drawAllSlides();
    QRect drawSlide(const SlidePlacement &slide, int col1, int col2);
    // The surface of a slide, made on demand and cached; null for an index outside the list.
    const QImage *slideSurface(int index);
    // The slide on a w x h background, transposed, with its reflection below it.
    static QImage prepareSlideSurface(const QImage &slideImage, int w, int h, QRgb background,
                                      int reflectionMode);
    void clearSurfaces();

    const QImage &frameBuffer() const { return buffer; }
    int cachedSurfaceCount() const { return cache.count(); }

    QPictureFlow *widget;
    QPictureFlowModel *model;
    bool dirty;

private:
    QSize size;
    QRgb backgroundColor;
    int reflectionMode;
    QSize surfaceSlideSize;
    QImage buffer;
    QVector<int> rays;
    std::unique_ptr<QImage> blankSurface;
    QCache<int, QImage> cache;
    // Which image (by its cache key) each cached surface was made from.
    QHash<int, qint64> imageMap;
};
