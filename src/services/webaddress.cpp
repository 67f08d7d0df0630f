/*
 * Checks and opens web addresses: isWebAddress accepts only valid http or https URLs with a host,
 * isFollowableRedirect adds that https never leads to anything else, and openWebAddress falls back
 * to a box showing the address when no browser opens.
 */
#include "services/webaddress.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool isFollowableRedirect(const QUrl &from, const QUrl &to)
{
    // Schemes compare lower-cased, so "HTTPS" counts; https to http is a downgrade, http to https
    // is not.
    const bool downgrade = from.scheme().toLower() == QLatin1String("https")
                           && to.scheme().toLower() != QLatin1String("https");
    return isWebAddress(to) && !downgrade;
}

bool openWebAddress(const QUrl &url, QWidget *parent)
{
    if (QDesktopServices::openUrl(url))
        return true;
    const QString text =
        QCoreApplication::translate("WebAddress", "No web browser could be opened. The address is:")
        + QStringLiteral("\n\n") + url.toString();
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, parent);
    // The address comes from outside as well: shown as it stands, never as markup.
    box.setTextFormat(Qt::PlainText);
    // Selectable so the user can copy the address into a browser by hand.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
    // False after the box closes tells the caller no browser was opened.
    return false;
}
