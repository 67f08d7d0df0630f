/*
 * Draws the cover flow column by column into an off-screen buffer, which paintWidget then copies
 * onto the widget. prepareBuffers sizes that buffer and precomputes one ray slope per screen
 * column. paintWidget drops the cached slide surfaces whenever the background, reflection mode or
 * slide size has changed, then redraws if the buffer is dirty. drawAllSlides paints the centre
 * slide first and then the side slides outward, each one limited to the columns not yet taken.
 * slideSurface builds and caches the transposed surfaces through prepareSlideSurface; images are
 * keyed by index and checked against each image's cache key.
 */
#include "view/qpictureflowsoftwarerenderer.h"

#include "common/imagelimits.h"
#include "view/qpictureflow.h"

#include <QLinearGradient>
#include <QPainter>

using namespace PictureFlowFixed;

namespace {

// Surfaces are counted against the cache in units of a 150 x 200 slide's surface, so that
// large slides keep fewer of them and the cache stays near 100 default surfaces in size.
const qint64 surfaceCostUnit = 400 * 150;

// Bounds that keep the fixed-point products of one column inside 64 bits.
const qint64 maxDistance = qint64(1) << 36;
const qint64 maxAlong = qint64(1) << 42;

// Softens the reflection in place within area. Only the first three bytes of each pixel are
// filtered; the fourth is left as it is.
void blurChannels(QImage &image, const QRect &area)
{
    // One pass of a first-order low-pass filter along a line of pixels, 4 fractional bits.
    auto pass = [&image](int x0, int y0, int dx, int dy, int count) {
        uchar *p = image.scanLine(y0) + x0 * 4;
        const qptrdiff stride = dy * image.bytesPerLine() + dx * 4;
        int s[3] = {p[0] * 16, p[1] * 16, p[2] * 16};
        for (int i = 1; i < count; ++i) {
            p += stride;
            for (int c = 0; c < 3; ++c) {
                // The sum moves halfway toward each new sample. For example, s = 1600 (pixel 100)
                // followed by a pixel of 200 gives 1600 + (3200 - 1600) / 2 = 2400, which is
                // written back as 150.
                s[c] += (p[c] * 16 - s[c]) >> 1;
                p[c] = uchar(s[c] >> 4);
            }
        }
    };
    const int left = area.left(), right = area.right(), top = area.top(), bottom = area.bottom();
    const int width = area.width(), height = area.height();
    // Down, right, up, then left: the trail each pass drags in its own direction is balanced by
    // the pass running the opposite way.
    for (int x = left; x <= right; ++x)
        pass(x, top, 0, 1, height);
    for (int y = top; y <= bottom; ++y)
        pass(left, y, 1, 0, width);
    for (int x = left; x <= right; ++x)
        pass(x, bottom, 0, -1, height);
    for (int y = top; y <= bottom; ++y)
        pass(right, y, -1, 0, width);
}

} // namespace

// w = 256 gives c1 and w = 0 gives c2. For w = 128, channels of 200 and 100 give 100 + 50 = 150.
QRgb blendRgb(QRgb c1, QRgb c2, int w)
{
    const int r = (qRed(c1) * w) / 256 + (qRed(c2) * (256 - w)) / 256;
    const int g = (qGreen(c1) * w) / 256 + (qGreen(c2) * (256 - w)) / 256;
    const int b = (qBlue(c1) * w) / 256 + (qBlue(c2) * (256 - w)) / 256;
    return qRgb(r, g, b);
}

QPictureFlowSoftwareRenderer::QPictureFlowSoftwareRenderer()
    : widget(nullptr)
    , model(nullptr)
    , dirty(false)
    , backgroundColor(0)
    , reflectionMode(-1)
{
    // Costs are counted in default-surface units, so this admits about 100 surfaces of 150 x 200.
    cache.setMaxCost(100);
}

QPictureFlowSoftwareRenderer::~QPictureFlowSoftwareRenderer() = default;

// Drops every cached surface, the image keys they were made from, and the shared blank surface, so
// each one is rebuilt with the current settings.
void QPictureFlowSoftwareRenderer::clearSurfaces()
{
    cache.clear();
    imageMap.clear();
    blankSurface.reset();
}

void QPictureFlowSoftwareRenderer::prepareBuffers()
{
    if (!widget)
        return;
    clearSurfaces();
    size = widget->size();
    const int w = size.width();
    const int h = size.height();
    rays.clear();
    // For a size that is empty, too large, or rejected by withinPixelLimit, the buffer becomes
    // null. paintWidget then paints nothing, and drawSlide returns empty rectangles.
    if (w <= 0 || h <= 0 || w > MaxBufferSide || h > MaxBufferSide || !withinPixelLimit(w, h)) {
        buffer = QImage();
        dirty = true;
        return;
    }
    buffer = QImage(w, h, QImage::Format_RGB32);
    buffer.fill(backgroundColor);

    // A ray's slope is (i + 1/2) / (2 * ((h + 1) / 2)), with 10 fractional bits, mirrored about
    // the middle. For w = 4 and h = 4, rays = {-384, -128, 128, 384}. For an odd w the vector has
    // one entry more than there are columns.
    const int half = (w + 1) / 2;
    rays.resize(2 * half);
    for (int i = 0; i < half; ++i) {
        const int g = (512 + 1024 * i) / (2 * ((h + 1) / 2));
        rays[half - 1 - i] = -g;
        rays[half + i] = g;
    }
    dirty = true;
}

void QPictureFlowSoftwareRenderer::paintWidget()
{
    if (!widget)
        return;
    // After a resize, prepareBuffers rebuilds the buffer and the rays, and marks the buffer dirty.
    if (widget->size() != size)
        prepareBuffers();
    if (model) {
        // Every surface is made with the background colour, the reflection mode and the slide size
        // baked in, so a change to any of them invalidates them all.
        if (model->backgroundColor != backgroundColor) {
            backgroundColor = model->backgroundColor;
            clearSurfaces();
        }
        if (model->reflectionMode != reflectionMode) {
            reflectionMode = model->reflectionMode;
            clearSurfaces();
        }
        const QSize slideSize(model->slideWidth, model->slideHeight);
        if (slideSize != surfaceSlideSize) {
            surfaceSlideSize = slideSize;
            clearSurfaces();
        }
    }
    if (dirty)
        redraw();
    if (buffer.isNull())
        return;
    QPainter painter(widget);
    painter.drawImage(QPoint(0, 0), buffer);
}

void QPictureFlowSoftwareRenderer::redraw()
{
    if (!buffer.isNull() && model) {
        buffer.fill(model->backgroundColor);
        drawAllSlides();
    }
    dirty = false;
}

void QPictureFlowSoftwareRenderer::drawAllSlides()
{
    if (!model || buffer.isNull())
        return;
    // The centre slide may use the whole width (-1, -1). Each left slide is then confined to the
    // columns left of the leftmost column drawn so far, and each right slide to those right of the
    // rightmost. Nearer slides therefore keep their columns, and slides farther out only fill what
    // lies beyond them.
    const QRect centre = drawSlide(model->centerSlide, -1, -1);
    int c1 = centre.left();
    int c2 = centre.right();
    for (const SlidePlacement &slide : qAsConst(model->leftSlides)) {
        const QRect r = drawSlide(slide, 0, c1 - 1);
        // An empty result leaves the limit where it was, so the next slide out gets the same
        // columns.
        if (!r.isEmpty())
            c1 = r.left();
    }
    for (const SlidePlacement &slide : qAsConst(model->rightSlides)) {
        const QRect r = drawSlide(slide, c2 + 1, buffer.width());
        if (!r.isEmpty())
            c2 = r.right();
    }
}

QRect QPictureFlowSoftwareRenderer::drawSlide(const SlidePlacement &slide, int col1, int col2)
{
    QRect rect(0, 0, 0, 0);
    // Returns the empty rectangle 0,0,0,0 for a faded-out slide, a missing model, a null buffer or
    // a missing surface.
    if (slide.blend == 0 || !model || buffer.isNull())
        return rect;
    const QImage *src = slideSurface(slide.slideIndex);
    if (!src || src->isNull())
        return rect;

    // The surface is transposed, so its height is the slide width (sw), and its width is the
    // length of one slide column (sh, twice the slide height).
    const int sw = src->height();
    const int sh = src->width();
    const int w = buffer.width();
    const int h = buffer.height();
    if (sw <= 0 || sh <= 0 || w <= 0 || h <= 0 || rays.size() < w)
        return rect;

    if (col1 > col2)
        std::swap(col1, col2);
    col1 = qBound(0, col1, w - 1);
    // A negative col2 means everything up to the right edge; the centre slide's -1, -1 therefore
    // covers columns 0 to w - 1.
    col2 = col2 < 0 ? w - 1 : qMin(col2, w - 1);

    // The viewer stands h pixels in front of the screen, in fixed point.
    const qint64 distance = qint64(h) * 1024;
    const qint64 sdx = fixedCos(slide.angle);
    const qint64 sdy = fixedSin(slide.angle);
    // A slide seen edge-on has no columns to draw.
    if (sdx == 0)
        return rect;
    // (xs, ys) is the slide's left edge: half the slide width back from its centre along its tilt.
    const qint64 xs = slide.cx - sdx * model->slideWidth / 2;
    const qint64 ys = slide.cy - sdy * model->slideWidth / 2;
    if (distance + ys == 0)
        return rect;

    // The left edge projected onto the screen: w / 2 + xs * h / (distance + ys), truncated and
    // clamped at 0. An edge that lands at w or beyond leaves nothing to draw.
    int xi = int(qMax<qint64>(0, (qint64(w) * 512 + fdiv(xs * h, distance + ys)) >> 10));
    if (xi >= w)
        return rect;

    const QRgb background = model->backgroundColor;
    const int blend = slide.blend;
    bool drawn = false;
    rect.setTop(0);
    rect.setBottom(h - 1);

    // Columns left of the projected edge and outside col1..col2 are never visited.
    for (int x = qMax(xi, col1); x <= col2; ++x) {
        const qint64 ray = rays[x];
        qint64 dist = distance;
        if (sdy != 0) {
            // The difference between the column's ray slope and the slope of the slide's line;
            // zero means the ray runs parallel to the slide and never meets it.
            const qint64 k = ray - fdiv(sdx, sdy);
            if (k == 0)
                continue;
            // Depth of the point where this column's ray meets the slide's line. An untilted slide
            // (sdy = 0) keeps the plain viewer distance.
            dist = distance - fdiv(qint64(h) * ray + (sdx * slide.cy) / sdy - slide.cx, k);
        }
        // Behind the viewer, or so far off along a ray nearly parallel to the slide that the
        // hit lies nowhere near it.
        if (dist < 0 || dist > maxDistance)
            continue;

        // Sideways offset of the hit point from the slide centre.
        const qint64 along = fmul(dist, ray) - slide.cx;
        if (along >= maxAlong || along <= -maxAlong)
            continue;
        // Dividing by the tilt's cosine turns that offset into a slide column, counted from the
        // middle column sw / 2.
        const qint64 column = sw / 2 + (fdiv(along, sdx) >> 10);
        // The first column that lands past the slide's last column ends the slide; columns that
        // land before its first one are skipped.
        if (column >= sw)
            break;
        if (column < 0)
            continue;

        rect.setRight(x);
        if (!drawn)
            rect.setLeft(x);
        drawn = true;

        // Rows go outward from the middle of the screen: y1 moves up through the slide, y2 moves
        // down through its reflection.
        int y1 = h / 2;
        int y2 = y1 + 1;
        // Step through the surface row per screen row, with 10 fractional bits. A deeper hit takes
        // bigger steps, so the slide appears shorter.
        const qint64 dy = dist / h;
        const qint64 rowEnd = qint64(sh) << 10;
        // Both read positions start at the middle of the surface row (sh / 2). The upper one stops
        // at the start of the row; the lower one only reads while it is before the row's end.
        qint64 p1 = qint64(sh / 2) * 1024 - dy / 2;
        qint64 p2 = qint64(sh / 2) * 1024 + dy / 2;
        const QRgb *row = reinterpret_cast<const QRgb *>(src->constScanLine(int(column)));
        while (y1 >= 0 && y2 < h && p1 >= 0) {
            QRgb *top = reinterpret_cast<QRgb *>(buffer.scanLine(y1)) + x;
            const QRgb upper = row[p1 >> 10];
            *top = blend == 256 ? upper : blendRgb(upper, background, blend);
            // The reflection ends where the surface row does.
            if (p2 < rowEnd) {
                QRgb *bottom = reinterpret_cast<QRgb *>(buffer.scanLine(y2)) + x;
                const QRgb lower = row[p2 >> 10];
                *bottom = blend == 256 ? lower : blendRgb(lower, background, blend);
            }
            p1 -= dy;
            p2 += dy;
            --y1;
            ++y2;
        }
    }
    // No column hit the slide, so the rectangle is made empty (left 0, right -1). drawAllSlides
    // then keeps its column limit.
    if (!drawn) {
        rect.setLeft(0);
        rect.setRight(-1);
    }
    return rect;
}

// Several slides without an image share one blank surface. Surfaces for images are cached per
// index.
const QImage *QPictureFlowSoftwareRenderer::slideSurface(int index)
{
    if (!model || index < 0 || index >= model->slideImages.size())
        return nullptr;
    const int w = model->slideWidth;
    const int h = model->slideHeight;
    const QImage *image = model->slideImages.at(index);
    if (!image || image->isNull()) {
        // Any surface left from an earlier image at this index is dropped.
        cache.remove(index);
        imageMap.remove(index);
        if (!blankSurface) {
            // The blank surface is built once from a dark-to-light gradient with a grey frame, and
            // it stays until clearSurfaces.
            if (w <= 0 || h <= 0 || !withinPixelLimit(qint64(w) * 2, h))
                return nullptr;
            QImage blank(w, h, QImage::Format_RGB32);
            QPainter painter(&blank);
            QLinearGradient gradient(QPointF((4 * w) / 10, 0), QPointF((6 * w) / 10, h));
            gradient.setColorAt(0.0, Qt::black);
            gradient.setColorAt(1.0, Qt::white);
            painter.fillRect(blank.rect(), gradient);
            painter.setPen(QPen(QColor(64, 64, 64), 4, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(2, 2, w - 3, h - 3);
            painter.end();
            blankSurface.reset(new QImage(prepareSlideSurface(blank, w, h, model->backgroundColor,
                                                              model->reflectionMode)));
        }
        return blankSurface->isNull() ? nullptr : blankSurface.get();
    }

    const qint64 key = image->cacheKey();
    // A cached surface is only reused if the image at this index still has the cache key it was
    // made from; a replaced image gets a new surface.
    if (imageMap.contains(index) && imageMap.value(index) == key) {
        if (QImage *cached = cache.object(index))
            return cached;
    }
    QImage surface = prepareSlideSurface(*image, w, h, model->backgroundColor, model->reflectionMode);
    if (surface.isNull())
        return nullptr;
    const qint64 pixels = qint64(surface.width()) * surface.height();
    // A 150 x 200 slide gives a 400 x 150 surface of 60000 pixels, which costs 1. Cost is clamped
    // to 1..maxCost so that even a huge surface fits into the cache.
    const int cost = int(qBound<qint64>(1, pixels / surfaceCostUnit, cache.maxCost()));
    cache.insert(index, new QImage(std::move(surface)), cost);
    imageMap.insert(index, key);
    // The surface is returned from the cache, which owns it; inserting it may have evicted other
    // surfaces.
    return cache.object(index);
}

// Returns a null image when the size is not positive, is rejected by withinPixelLimit, or when
// allocation fails.
QImage QPictureFlowSoftwareRenderer::prepareSlideSurface(const QImage &slideImage, int w, int h,
                                                         QRgb background, int reflectionMode)
{
    if (w <= 0 || h <= 0 || !withinPixelLimit(qint64(w) * 2, h))
        return QImage();

    QImage slide(w, h, QImage::Format_RGB32);
    slide.fill(background);
    if (!slideImage.isNull()) {
        // The image is scaled to fit while keeping its aspect ratio and is centred, so any unused
        // band shows the background.
        const QImage fitted = slideImage.scaled(w, h, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&slide);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.drawImage(QPoint((w - fitted.width()) / 2, (h - fitted.height()) / 2), fitted);
    }

    // The slide starts a third of its height into each surface row; the part before it stays
    // background.
    const int hofs = h / 3;
    // Transposed: row x of the surface holds column x of the slide, so drawSlide reads one
    // contiguous row per screen column.
    QImage surface(h * 2, w, QImage::Format_RGB32);
    if (surface.isNull())
        return QImage();
    surface.fill(background);

    // Slide pixel (x, y) goes to surface row x at position hofs + y.
    auto copySlide = [&]() {
        for (int x = 0; x < w; ++x) {
            QRgb *row = reinterpret_cast<QRgb *>(surface.scanLine(x));
            for (int y = 0; y < h; ++y)
                row[hofs + y] = slide.pixel(x, y);
        }
    };
    copySlide();

    if (reflectionMode != 0) {
        const int ht = h - hofs;
        for (int x = 0; x < w; ++x) {
            QRgb *row = reinterpret_cast<QRgb *>(surface.scanLine(x));
            for (int y = 0; y < ht; ++y) {
                const QRgb color = slide.pixel(x, h - 1 - y);
                // The reflection mirrors the slide from its bottom, and its weight falls from 128
                // toward 0. For h = 200, hofs = 66 and ht = 134, so row 67 of the reflection gets
                // weight 64.
                row[h + hofs + y] = blendRgb(color, background, (128 * ht - 128 * y) / ht);
            }
        }
        if (reflectionMode == 2) {
            // The right half of each row: the reflection plus the last hofs pixels of the slide.
            const QRect area = QRect(h, 0, h, w) & surface.rect();
            blurChannels(surface, area);
            blurChannels(surface, area);
            // The blur reached into the slide's lower part; the slide stays sharp.
            copySlide();
        }
    }
    return surface;
}
