#include "services/contentdecoder.h"

#include <zlib.h>

struct ContentDecoder::Stream
{
    z_stream z {};
    bool ready = false;
};

ContentDecoder::ContentDecoder(const QByteArray &contentEncoding)
{
    const QByteArray encoding = contentEncoding.trimmed().toLower();
    if (encoding.isEmpty() || encoding == "identity") {
        kind = Kind::Identity;
        return;
    }
    if (encoding != "gzip" && encoding != "x-gzip" && encoding != "deflate")
        return;
    stream = std::make_unique<Stream>();
    // 15 + 32: the largest window, with the gzip or zlib wrapper recognised from its header.
    if (inflateInit2(&stream->z, 15 + 32) != Z_OK)
        return;
    stream->ready = true;
    kind = Kind::Zlib;
}

ContentDecoder::~ContentDecoder()
{
    if (stream && stream->ready)
        inflateEnd(&stream->z);
}

bool ContentDecoder::isSupported() const
{
    return kind != Kind::Unsupported;
}

bool ContentDecoder::isIdentity() const
{
    return kind == Kind::Identity;
}

bool ContentDecoder::feed(const QByteArray &encoded, const Sink &sink)
{
    if (failed || kind == Kind::Unsupported)
        return false;
    if (encoded.isEmpty())
        return true;
    if (kind == Kind::Identity) {
        failed = !sink(encoded.constData(), encoded.size());
        return !failed;
    }
    if (ended) {
        // Bytes after the end of the stream: not part of the file.
        failed = true;
        return false;
    }

    char out[64 * 1024];
    z_stream &z = stream->z;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(encoded.constData()));
    z.avail_in = uInt(encoded.size());
    // Runs until the piece is used up and no decoded output is left waiting in the stream.
    do {
        z.next_out = reinterpret_cast<Bytef *>(out);
        z.avail_out = sizeof out;
        const int result = inflate(&z, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            failed = true;
            return false;
        }
        const qint64 produced = qint64(sizeof out) - z.avail_out;
        if (produced > 0 && !sink(out, produced)) {
            failed = true;
            return false;
        }
        if (result == Z_STREAM_END)
            ended = true;
        else if (result == Z_BUF_ERROR)
            break; // nothing more can be done with this piece
    } while (!ended && (z.avail_in > 0 || z.avail_out == 0));
    if (ended && z.avail_in > 0) {
        failed = true;
        return false;
    }
    return true;
}

bool ContentDecoder::isComplete() const
{
    if (failed || kind == Kind::Unsupported)
        return false;
    return kind == Kind::Identity || ended;
}
