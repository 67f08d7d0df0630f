#pragma once

#include <QFrame>

class QCheckBox;
class QIntValidator;

// Base of the edit panels of the batch screen. The option panel shows one panel at a time and
// talks to them only through the three virtual operations below. Panels keep no copies of
// their values: every control writes into the process-wide BatchOptions when it changes.
class IQBatchModuleFrame : public QFrame
{
    Q_OBJECT

public:
    explicit IQBatchModuleFrame(QWidget *parent = nullptr);
    ~IQBatchModuleFrame() override;

    // The panel's minimum height becomes height - top - bottom.
    virtual void adjustHeight(int height, int top, int bottom);
    virtual void activate();
    virtual void deactivate();

    void setOpaque(void *opaque);

    // Style sheet of the header check box: a 24 x 14 switch.
    static QString headerCheckStyleSheet(Qt::LayoutDirection direction);

protected:
    // The header row and separator shared by every panel: style and state of the check box,
    // the black line.
    static void setupHeader(QCheckBox *moduleCheck, QFrame *moduleLine, bool enabled);
    // An integer validator over [bottom, top] that refuses group separators, so that "1,000"
    // cannot stand in an edit whose number is read as 0. White space around a number (a paste
    // from a table cell) is dropped.
    QIntValidator *newIntValidator(int bottom, int top);
    // The decimal number a numeric edit holds, 0 when it holds none.
    static int editNumber(const QString &text);

private:
    void *m_opaque = nullptr;
};
