#pragma once

#include <QUrl>

class QWidget;

// Rules for addresses that arrive from the network (update documents and redirects), and the
// opening of web pages.

// A valid http or https address with a host.
bool isWebAddress(const QUrl &url);

// Whether a redirect from one address to another may be followed: the target is a web
// address, and a secure address is never left for a plain one.
bool isFollowableRedirect(const QUrl &from, const QUrl &to);

// Asks the desktop to show the page at url in the web browser. When that fails (no browser),
// a warning titled with the application's display name gives the address as text that can be
// selected and copied. Returns whether the desktop took the address.
bool openWebAddress(const QUrl &url, QWidget *parent);
