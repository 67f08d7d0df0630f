#include "imageio/iqimagefile.h"

#include "common/fileutils.h"

#include <QImageReader>
#include <QMutexLocker>
#include <QRecursiveMutex>

IQImageFile::IQImageFile(const QString &path)
    : DocumentInfo(path)
    , m_mutex(new QRecursiveMutex)
{
}

IQImageFile::~IQImageFile()
{
    delete m_reader;
    delete m_mutex;
}

QString IQImageFile::filePath() const
{
    return absoluteFilePath();
}

bool IQImageFile::canRead()
{
    QMutexLocker locker(m_mutex);
    if (!m_reader) {
        const QString path = absoluteFilePath();
        m_reader = new QImageReader;
        if (isRegularFile(path)) {
            m_reader->setFileName(path);
            m_readable = m_reader->canRead();
            // Setting the name again drops the opened file and its handler; the reader opens
            // the file anew when it is next used. A page of thousands of records would
            // otherwise hold as many open files.
            m_reader->setFileName(path);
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
