#pragma once

#include <QIntValidator>

// An integer validator that takes a number with white space around it, as a paste from a table
// cell or a line of text brings it (" 100", "100\t", "100\r\n"): the white space is dropped and
// the number is judged as Qt's integer validator judges it. White space inside the number
// ("1 000") and white space alone are refused as before.
class TrimmedIntValidator : public QIntValidator
{
    Q_OBJECT

public:
    TrimmedIntValidator(int bottom, int top, QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;
};
