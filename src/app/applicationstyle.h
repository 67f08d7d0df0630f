#pragma once

#include <QProxyStyle>

// The program's widget style: Fusion, except that while the interface runs right to left the
// letter of a keyboard mnemonic is not underlined. The underline splits a word where it falls,
// and Arabic letters on either side of it lose their joined forms ("&نعم", "&لا" in Qt's own
// buttons showed as broken letters); the mnemonic keys still work.
class ApplicationStyle : public QProxyStyle
{
    Q_OBJECT

public:
    ApplicationStyle();

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};
