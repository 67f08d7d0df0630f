#pragma once

#include <QImageIOHandler>

// Stands in for Qt's reader of content in a format the program does not read (an icon, a
// bitmap of X11, an MNG, ...): it owns up to the content, so that no other reader is tried
// on it, and reads nothing. Some of those readers hand what they hold to Qt's own PNG reader,
// which allocates whatever a chunk declares.
class QDeclinedFormatHandler : public QImageIOHandler
{
public:
    bool canRead() const override;
    bool read(QImage *image) override;
};
