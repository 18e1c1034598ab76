/*
 * Splits text at a delimiter; once limit pieces are reached, the last piece keeps the rest.
 */
#include "TextSplit.h"

QStringList SplitText(const QString& delimiter, const QString& text, int limit)
{
    QStringList pieces;
    if (text.isEmpty() || limit < 0)
        return pieces;
    if (delimiter.isEmpty())
        return {text};

    qsizetype from = 0;
    // A trailing delimiter leaves no empty last piece: "a," gives only "a".
    while (from < text.size()) {
        const qsizetype at = text.indexOf(delimiter, from, Qt::CaseSensitive);
        // With limit 2, "," and "a,b,c" give "a" and "b,c".
        if (at < 0 || (limit > 0 && pieces.size() == limit - 1)) {
            pieces.append(text.mid(from));
            break;
        }
        pieces.append(text.mid(from, at - from));
        from = at + delimiter.size();
    }
    return pieces;
}
