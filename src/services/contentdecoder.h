#pragma once

#include <QByteArray>

#include <functional>
#include <memory>

// Undoes the content encoding of an HTTP body piece by piece, so a body of any size is decoded
// in a fixed amount of memory. Knows "identity" (nothing to undo) and the zlib encodings
// "gzip", "x-gzip" and "deflate".
class ContentDecoder
{
public:
    // Receives each piece of decoded data; returns false to stop decoding.
    using Sink = std::function<bool(const char *data, qint64 size)>;

    explicit ContentDecoder(const QByteArray &contentEncoding);
    ~ContentDecoder();
    ContentDecoder(const ContentDecoder &) = delete;
    ContentDecoder &operator=(const ContentDecoder &) = delete;

    // False for an encoding this class cannot undo.
    bool isSupported() const;
    bool isIdentity() const;
    // Decodes one piece of the body and hands the result to sink. False when the data is not
    // valid for the encoding, goes on after the end of the encoded stream, or the sink refused.
    bool feed(const QByteArray &encoded, const Sink &sink);
    // Whether everything fed so far makes one whole encoded stream (always true for identity).
    bool isComplete() const;

private:
    struct Stream;
    enum class Kind { Identity, Zlib, Unsupported };
    Kind kind = Kind::Unsupported;
    std::unique_ptr<Stream> stream;
    bool ended = false;
    bool failed = false;
};
