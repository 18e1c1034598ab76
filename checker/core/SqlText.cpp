/*
 * Text helpers for SQL statements: ReplaceAllText does the non-overlapping replacing that
 * FixSQLQuotes applies twice, and IsDataChangingSQL tells a changing statement from a query by its
 * leading keyword.
 */
#include "SqlText.h"

#include <array>

QString ReplaceAllText(const QString& text, const QString& search, const QString& replacement)
{
    // An empty search would match at every position without advancing, so it is treated as not
    // found.
    if (search.isEmpty())
        return text;
    QString result;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(search, from, Qt::CaseSensitive); at >= 0;
         at = text.indexOf(search, from, Qt::CaseSensitive)) {
        result += QStringView(text).mid(from, at - from);
        result += replacement;
        // Resuming after the match keeps matches apart: "aaa" with search "aa" and replacement "b"
        // gives "ba".
        from = at + search.size();
    }
    result += QStringView(text).mid(from);
    return result;
}

QString FixSQLQuotes(const QString& text)
{
    // Double quotes go first, so the ones made from "^^" stay: ^^x^^ = "y" becomes ^^x^^ = 'y',
    // then "x" = 'y'.
    return ReplaceAllText(ReplaceAllText(text, QStringLiteral("\""), QStringLiteral("'")), QStringLiteral("^^"),
                          QStringLiteral("\""));
}

bool IsDataChangingSQL(const QString& text)
{
    // Only a to z are upper-cased, so no other letter can turn into a keyword's letter.
    QString upper = text;
    for (QChar& c : upper) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - u'a' + u'A');
    }
    qsizetype begin = 0;
    qsizetype end = upper.size();
    // Characters at or below 32 (blanks, tabs, line breaks, controls) are trimmed from both ends.
    while (begin < end && upper.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && upper.at(end - 1).unicode() <= 32)
        --end;
    const QStringView trimmed = QStringView(upper).mid(begin, end - begin);

    static constexpr std::array<QLatin1String, 6> keywords = {
        QLatin1String("UPDATE"), QLatin1String("DROP"),   QLatin1String("CREATE"),
        QLatin1String("ALTER"),  QLatin1String("DELETE"), QLatin1String("INSERT"),
    };
    for (const QLatin1String keyword : keywords) {
        // A plain prefix test, with no word boundary checked.
        if (trimmed.startsWith(keyword))
            return true;
    }
    return false;
}
