#include "imageio/iqimagefile.h"

#include "common/fileutils.h"

#include <QFile>
#include <QImageReader>

IQImageFile::IQImageFile(const QString &path)
    : DocumentInfo(path)
{
}

IQImageFile::~IQImageFile()
{
    delete m_reader;
}

QString IQImageFile::filePath() const
{
    return absoluteFilePath();
}

bool IQImageFile::canRead()
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    if (!m_reader) {
        const QString path = absoluteFilePath();
        m_reader = new QImageReader;
        // Opened once and read through that opening; closed again at once, as a page of
        // thousands of records would otherwise hold as many open files.
        QFile file;
        if (openImageReader(path, &file, m_reader)) {
            m_readable = m_reader->canRead();
            m_reader->setDevice(nullptr);
        }
    }
    return m_readable;
}

int IQImageFile::frameCount() const
{
    return m_frameCount;
}

void IQImageFile::setFrameCount(int frames)
{
    m_frameCount = frames;
}

int IQImageFile::frameDuration() const
{
    return m_frameDuration;
}

void IQImageFile::setFrameDuration(int milliseconds)
{
    m_frameDuration = milliseconds;
}
