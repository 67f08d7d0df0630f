#pragma once

#include "imageio/heifdecoderprotocol.h"
#include "imageio/heifpixelbuffers.h"

#include <QByteArray>
#include <QColorSpace>
#include <QImage>

#include <memory>

// What the program takes from a decoder helper's answer. The helper is not trusted: a crafted
// file may have taken it over, so every number of an answer is checked against what it counts
// or points into before it is used, and an answer that does not fit is malformed.
class HeifDecoderAnswer
{
public:
    // Whether a received answer belongs to the request: magic, kind and token echoed, a known
    // status, a message within its field, and a descriptor only with a successful decode.
    static bool isWellFormed(const HeifDecoderProtocol::Request &request, const HeifDecoderProtocol::Answer &answer,
                             int fd);

    // Whether the image count and primary index of a successful Open answer can be so.
    static bool hasSoundCounts(const HeifDecoderProtocol::Answer &answer);

    // The bytes of four-byte pixels that the image of a successful Size answer decodes to; 0 when
    // its size is not one the program decodes (nothing larger than the pixel limit is).
    static qint64 expectedPixelBytes(const HeifDecoderProtocol::Answer &answer);

    // The pixels and metadata of a successful Decode answer, checked against the memfd they came
    // in: `offer`, the buffer offered with the request, or a new one (fd; -1 when none came).
    // False when any number does not fit: the answer is then malformed. The buffer the pixels
    // are in is lent to the image, and given back to `home` with the image's last copy; an offer
    // that was not used goes back at once. fd is closed either way.
    static bool takePixels(const HeifDecoderProtocol::Answer &answer, uint32_t askedFormat, int fd,
                           HeifPixelBuffers::Buffer offer, const std::shared_ptr<HeifPixelBuffers> &home,
                           QImage *image, QByteArray *icc, QByteArray *exif);

    // The colour space a decode answer describes: its ICC profile when Qt understands it, else
    // its nclx description; invalid when it has neither.
    static QColorSpace colourSpace(const HeifDecoderProtocol::Answer &answer, const QByteArray &icc);
};
