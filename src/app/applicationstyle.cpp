/*
 * Wraps a Fusion style in a proxy and turns off the mnemonic underline hint under a right-to-left
 * layout, passing every other hint through unchanged.
 */
#include "app/applicationstyle.h"

#include <QGuiApplication>
#include <QStyleFactory>

ApplicationStyle::ApplicationStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("fusion")))
{
}

int ApplicationStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                                QStyleHintReturn *returnData) const
{
    if (hint == SH_UnderlineShortcut && QGuiApplication::isRightToLeft())
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
