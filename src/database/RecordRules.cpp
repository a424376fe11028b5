/*
 * Removes trailing white space one character at a time.
 */
#include "RecordRules.h"

QString RecordRules::trimmedRight(QString text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}
