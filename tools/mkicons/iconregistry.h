#pragma once

#include <QPainter>
#include <QSize>
#include <QString>

#include <functional>

// Every icon of the program is painted here as vector shapes. Each area's file registers its
// icons with LUMORA_ICON; running mkicons paints them all into the resources folder, where the
// PNG files are committed.
namespace IconRegistry {

using Paint = std::function<void(QPainter &, const QSize &)>;
// path is relative to resources/, for example "wc/icon/check_on.png".
bool add(const QString &path, const QSize &size, Paint paint);

} // namespace IconRegistry

#define LUMORA_ICON_CAT2(a, b) a##b
#define LUMORA_ICON_CAT(a, b) LUMORA_ICON_CAT2(a, b)
#define LUMORA_ICON(path, width, height, paint)                                                 \
    static const bool LUMORA_ICON_CAT(lumoraIcon_, __LINE__) =                                  \
        IconRegistry::add(QStringLiteral(path), QSize(width, height), paint);
