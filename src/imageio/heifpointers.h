/*
 * unique_ptr deleters that call libheif's release or free for each object type, so a handle,
 * image, encoder or context is released exactly once when its owning pointer goes; heifFailed
 * treats any code but heif_error_Ok as failure.
 */
#pragma once

#include <libheif/heif.h>

#include <memory>

// Owning pointers for libheif's objects, and its error test, shared by everything here that
// calls libheif.

struct HeifHandleRelease
{
    void operator()(heif_image_handle *handle) const { heif_image_handle_release(handle); }
};
struct HeifImageRelease
{
    void operator()(heif_image *image) const { heif_image_release(image); }
};
struct HeifEncoderRelease
{
    void operator()(heif_encoder *encoder) const { heif_encoder_release(encoder); }
};
struct HeifContextFree
{
    void operator()(heif_context *ctx) const { heif_context_free(ctx); }
};

using HeifHandlePtr = std::unique_ptr<heif_image_handle, HeifHandleRelease>;
using HeifImagePtr = std::unique_ptr<heif_image, HeifImageRelease>;
using HeifEncoderPtr = std::unique_ptr<heif_encoder, HeifEncoderRelease>;
using HeifContextPtr = std::unique_ptr<heif_context, HeifContextFree>;

inline bool heifFailed(const heif_error &err)
{
    return err.code != heif_error_Ok;
}
