/*
 * Passes options both ways between Qt's handler interface and a QImageReader made lazily on the
 * handler's device. Any option call first makes that reader, and Description joins its texts into
 * "key: value" paragraphs.
 */
#include "imageio/qrelayinghandler.h"

#include <QColor>
#include <QIODevice>
#include <QImageReader>
#include <QRect>
#include <QSize>
#include <QVariant>

QRelayingHandler::QRelayingHandler(const QByteArray &qtFormat)
    : qtFormat(qtFormat)
{
}

QRelayingHandler::~QRelayingHandler() = default;

QImageReader &QRelayingHandler::inner() const
{
    if (!reader) {
        // Taken before the reader touches the device, so innerStart() marks where the content
        // begins; 0 with no device.
        start = device() ? device()->pos() : 0;
        reader = std::make_unique<QImageReader>(device(), qtFormat);
        // The reader uses qtFormat alone and turns no image; the outer reader applies the
        // transformation reported.
        reader->setAutoDetectImageFormat(false);
        reader->setAutoTransform(false);
    }
    return *reader;
}

QVariant QRelayingHandler::option(ImageOption option) const
{
    // Asking for an option makes the reader too, at wherever the device then stands.
    QImageReader &r = inner();
    switch (option) {
    case Size:
        return r.size();
    case ImageFormat:
        return int(r.imageFormat());
    case ImageTransformation:
        return int(r.transformation());
    case Animation:
        return r.supportsAnimation();
    case BackgroundColor:
        return r.backgroundColor();
    case ScaledSize:
        return r.scaledSize();
    case ClipRect:
        return r.clipRect();
    case ScaledClipRect:
        return r.scaledClipRect();
    case Quality:
        return r.quality();
    case Description: {
        QString text;
        for (const QString &key : r.textKeys())
            text += key + QStringLiteral(": ") + r.text(key).simplified() + QStringLiteral("\n\n");
        return text;
    }
    default:
        return QVariant();
    }
}

void QRelayingHandler::setOption(ImageOption option, const QVariant &value)
{
    QImageReader &r = inner();
    switch (option) {
    case ScaledSize:
        r.setScaledSize(value.toSize());
        break;
    case ClipRect:
        r.setClipRect(value.toRect());
        break;
    case ScaledClipRect:
        r.setScaledClipRect(value.toRect());
        break;
    case Quality:
        r.setQuality(value.toInt());
        break;
    case BackgroundColor:
        r.setBackgroundColor(value.value<QColor>());
        break;
    // Options not listed are ignored.
    default:
        break;
    }
}
