#pragma once

#include <QUrl>

// Rules for addresses that arrive from the network (update documents and redirects).

// A valid http or https address with a host.
bool isWebAddress(const QUrl &url);

// Whether a redirect from one address to another may be followed: the target is a web
// address, and a secure address is never left for a plain one.
bool isFollowableRedirect(const QUrl &from, const QUrl &to);
