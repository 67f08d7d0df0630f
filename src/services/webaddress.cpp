#include "services/webaddress.h"

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool isFollowableRedirect(const QUrl &from, const QUrl &to)
{
    const bool downgrade = from.scheme().toLower() == QLatin1String("https")
                           && to.scheme().toLower() != QLatin1String("https");
    return isWebAddress(to) && !downgrade;
}
