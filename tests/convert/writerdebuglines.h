#pragma once

#include "support/logcatcher.h"

namespace TestTools {

// The JPEG writer's debug lines while it lives, from whatever thread; the debug lines of the
// writer's category go no further, other messages go on as before.
class WriterDebugLines
{
public:
    QStringList lines() const
    {
        QStringList lines;
        for (const QString &text : caught.texts())
            if (text.startsWith(QLatin1String("JPEG writer: ")))
                lines << text.mid(13);
        return lines;
    }

private:
    const LogCatcher caught{QByteArrayLiteral("lumora.convert"),
                            LogCatcher::DebugLines | LogCatcher::ExactCategory | LogCatcher::Quiet, {QtDebugMsg}};
};

} // namespace TestTools
