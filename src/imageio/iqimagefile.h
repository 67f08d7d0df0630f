#pragma once

#include "imageio/documentinfo.h"

#include <mutex>

class QImageReader;

// One opened file of the viewing page: the document facts plus the frame count and frame
// duration of its sequence. Passed between threads as a raw pointer ("IQImageFile*").
class IQImageFile : public DocumentInfo
{
public:
    explicit IQImageFile(const QString &path);
    virtual ~IQImageFile();

    IQImageFile(const IQImageFile &) = delete;
    IQImageFile &operator=(const IQImageFile &) = delete;

    QString filePath() const;
    // Whether Qt's reader can read the file; asked once, then cached.
    bool canRead();

    int frameCount() const;
    void setFrameCount(int frames);
    // Milliseconds per frame, 100 unless the view reported another.
    int frameDuration() const;
    void setFrameDuration(int milliseconds);

private:
    QImageReader *m_reader = nullptr;
    bool m_readable = false;
    int m_frameCount = 0;
    int m_frameDuration = 100;
    // A standard mutex rather than Qt's, so that ThreadSanitizer sees what it guards.
    std::recursive_mutex m_mutex;
};
