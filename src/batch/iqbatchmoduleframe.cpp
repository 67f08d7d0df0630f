#include "batch/iqbatchmoduleframe.h"

#include "batch/trimmedintvalidator.h"

#include <QCheckBox>
#include <QLocale>

IQBatchModuleFrame::IQBatchModuleFrame(QWidget *parent)
    : QFrame(parent)
{
    // The panels' numbers are typed in plain ASCII digits (see newIntValidator()) and end up
    // in file names and pixel sizes: their spin boxes and value labels show the same digits,
    // whatever the interface language.
    setLocale(QLocale::c());
}

IQBatchModuleFrame::~IQBatchModuleFrame() = default;

void IQBatchModuleFrame::adjustHeight(int height, int top, int bottom)
{
    setMinimumHeight(height - top - bottom);
}

void IQBatchModuleFrame::activate()
{
}

void IQBatchModuleFrame::deactivate()
{
}

void IQBatchModuleFrame::setOpaque(void *opaque)
{
    m_opaque = opaque;
}

QString IQBatchModuleFrame::headerCheckStyleSheet(Qt::LayoutDirection direction)
{
    // A switch is "on" towards the trailing side: its picture is mirrored right to left.
    const QString rtl = direction == Qt::RightToLeft ? QStringLiteral("_rtl") : QString();
    return QStringLiteral(
               "QCheckBox::indicator {width:24px;height:14px;border-radius:0px}"
               "QCheckBox::indicator:checked {image: url(:/wc/icon/check_on%1.png);}"
               "QCheckBox::indicator:unchecked {image: url(:/wc/icon/check_off%1.png);}")
        .arg(rtl);
}

void IQBatchModuleFrame::setupHeader(QCheckBox *moduleCheck, QFrame *moduleLine, bool enabled)
{
    moduleCheck->setStyleSheet(headerCheckStyleSheet(moduleCheck->layoutDirection()));
    moduleCheck->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    moduleCheck->setCheckState(enabled ? Qt::Checked : Qt::Unchecked);
    moduleLine->setStyleSheet(QStringLiteral("background-color: black;"));
}

QIntValidator *IQBatchModuleFrame::newIntValidator(int bottom, int top)
{
    // White space around a pasted number is dropped, not held against it.
    auto *validator = new TrimmedIntValidator(bottom, top, this);
    // Plain ASCII digits only, whatever the user's locale: the number is read back with
    // editNumber().
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    validator->setLocale(locale);
    return validator;
}

int IQBatchModuleFrame::editNumber(const QString &text)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok ? number : 0;
}
