#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QWidget>

class QPictureFlowPrivate;

// A row of pictures shown as tilted slides in perspective: the centre slide faces the viewer,
// up to six on each side turn away, optionally with a reflection below each, and the row
// glides from slide to slide with an eased animation. Everything is drawn in software.
class QPictureFlow : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(QSize slideSize READ slideSize WRITE setSlideSize)
    Q_PROPERTY(int slideCount READ slideCount)
    Q_PROPERTY(int centerIndex READ centerIndex WRITE setCenterIndex)

public:
    explicit QPictureFlow(QWidget *parent = nullptr);
    ~QPictureFlow() override;

    QColor backgroundColor() const;
    void setBackgroundColor(const QColor &color);
    QSize slideSize() const;
    // Each side is kept within 0 .. 4096 pixels.
    void setSlideSize(QSize size);
    int slideCount() const;
    int centerIndex() const;

    // A copy of the slide's picture; null outside the list or for an empty entry.
    QImage slide(int index) const;
    int reflectionMode() const;
    void setReflectionMode(int mode);

    bool isAnimating() const;

public slots:
    void addSlide(const QImage &image);
    void addSlide(const QPixmap &pixmap);
    void setSlide(int index, const QImage &image);
    void setSlide(int index, const QPixmap &pixmap);
    void removeSlide(int index);
    void clear();
    void setCenterIndex(int index);
    void showPrevious();
    void showNext();
    void showSlide(int index);
    void render();
    void triggerRender();

signals:
    void centerIndexChanged(int index);

private slots:
    void updateAnimation();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPictureFlowPrivate *d;
};
