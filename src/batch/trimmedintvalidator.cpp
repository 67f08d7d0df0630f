#include "batch/trimmedintvalidator.h"

TrimmedIntValidator::TrimmedIntValidator(int bottom, int top, QObject *parent)
    : QIntValidator(bottom, top, parent)
{
}

QValidator::State TrimmedIntValidator::validate(QString &input, int &pos) const
{
    int first = 0;
    while (first < input.size() && input.at(first).isSpace())
        ++first;
    int end = input.size();
    while (end > first && input.at(end - 1).isSpace())
        --end;
    // White space alone is no number.
    if (first == input.size() && !input.isEmpty())
        return Invalid;
    if (first > 0 || end < input.size()) {
        // The line edit shows the trimmed text; the cursor stays behind the same character.
        pos = qBound(0, pos - first, end - first);
        input = input.mid(first, end - first);
    }
    return QIntValidator::validate(input, pos);
}
