/*
 * Writes dates as fixed "yyyy-mm-dd" text and reads service date-time texts back, with ASCII
 * digits whatever the locale. Reading walks a TextCursor over the text. readDate takes
 * year-month-day, then anything up to the next digit is skipped, and readTime takes the clock part
 * with an optional AM/PM marker. One- and two-digit years are placed in a window around the
 * current year. A text that fails to read raises EConvertError naming the whole text.
 */
#include "DateText.h"

#include "Errors.h"

#include <QLocale>

#include <optional>

namespace {

QString zeroPadded(int value, int width)
{
    // QString::number never localises, so the digits stay ASCII under any regional setting.
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

// Being noreturn lets callers go on using the optional as if it were filled.
[[noreturn]] void notADateTime(const QString& text)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
}

// Years of one or two digits fall into the hundred years from 50 before the current year.
int windowedYear(int twoDigitYear)
{
    // Example with a current year of 2040: the pivot is 1990, so 95 gives 1995, and 30 gives 1930,
    // which is below the pivot and becomes 2030.
    const int pivot = QDate::currentDate().year() - 50;
    int year = twoDigitYear + pivot / 100 * 100;
    if (year < pivot)
        year += 100;
    return year;
}

// Holds a reference to the text, which must outlive the cursor; the position moves only when a
// read succeeds.
class TextCursor
{
public:
    explicit TextCursor(const QString& text)
        : m_text(text)
    {
    }

    bool atEnd() const { return m_pos >= m_text.size(); }
    bool atDigit() const { return !atEnd() && isAsciiDigit(m_text.at(m_pos)); }

    // Only plain spaces count as blanks; a tab stops the skip.
    void skipBlanks()
    {
        while (!atEnd() && m_text.at(m_pos) == QLatin1Char(' '))
            ++m_pos;
    }

    void skipNonDigits()
    {
        while (!atEnd() && !atDigit())
            ++m_pos;
    }

    // A whole run of ASCII digits; a run longer than maxDigits is no number here.
    std::optional<int> number(int maxDigits, int* digits = nullptr)
    {
        // A run that is empty or too long fails without moving; "12345" with maxDigits 4 gives
        // nothing rather than 1234. Four digits cannot overflow an int.
        qsizetype end = m_pos;
        while (end < m_text.size() && isAsciiDigit(m_text.at(end)))
            ++end;
        const qsizetype length = end - m_pos;
        if (length == 0 || length > maxDigits)
            return std::nullopt;
        int value = 0;
        for (qsizetype i = m_pos; i < end; ++i)
            value = value * 10 + (m_text.at(i).unicode() - u'0');
        if (digits)
            *digits = int(length);
        m_pos = end;
        return value;
    }

    bool take(const QString& symbol, Qt::CaseSensitivity cs = Qt::CaseSensitive)
    {
        // An empty symbol is refused because startsWith would match it, and take would then
        // succeed on nothing, for example when a locale has no AM text.
        if (symbol.isEmpty() || !QStringView(m_text).mid(m_pos).startsWith(symbol, cs))
            return false;
        m_pos += symbol.size();
        return true;
    }

private:
    static bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

    const QString& m_text;
    qsizetype m_pos = 0;
};

std::optional<QDate> readDate(TextCursor& in)
{
    const QString separator = QStringLiteral("-");
    in.skipBlanks();
    int yearDigits = 0;
    const auto year = in.number(4, &yearDigits);
    if (!year || !in.take(separator))
        return std::nullopt;
    in.skipBlanks();
    const auto month = in.number(2);
    if (!month || !in.take(separator))
        return std::nullopt;
    in.skipBlanks();
    const auto day = in.number(2);
    if (!day)
        return std::nullopt;
    // Only a run of one or two digits is windowed; "025" is the year 25 as written.
    const QDate date(yearDigits <= 2 ? windowedYear(*year) : *year, *month, *day);
    if (!date.isValid() || date.year() < 1)
        return std::nullopt;
    return date;
}

// Returns 0 or 12 when a morning or afternoon marker follows.
std::optional<int> readMeridiem(TextCursor& in)
{
    const QLocale locale;
    in.skipBlanks();
    // The English markers are tried before the locale's own, and both ignore case.
    if (in.take(QStringLiteral("AM"), Qt::CaseInsensitive) || in.take(locale.amText(), Qt::CaseInsensitive))
        return 0;
    if (in.take(QStringLiteral("PM"), Qt::CaseInsensitive) || in.take(locale.pmText(), Qt::CaseInsensitive))
        return 12;
    return std::nullopt;
}

// h:mm[:ss[.zzz]] [AM|PM]; when more than blanks follows, only h:mm counts (so a zone offset
// such as "+07:00" is passed over and the seconds are dropped with it).
std::optional<QTime> readTime(TextCursor& in)
{
    // No leading blanks are skipped here; the caller has already placed the cursor on a digit.
    const auto hour = in.number(2);
    if (!hour || !in.take(QStringLiteral(":")))
        return std::nullopt;
    const auto minute = in.number(2);
    if (!minute)
        return std::nullopt;
    // This is kept so that text trailing the time can still yield hours and minutes.
    const QTime hoursAndMinutes(*hour, *minute);

    int second = 0;
    int msec = 0;
    if (in.take(QStringLiteral(":"))) {
        if (const auto s = in.number(2)) {
            second = *s;
            // The fraction separator is the locale's decimal point. Under a comma locale, ".250"
            // is not taken, is left as trailing text, and the result falls back to hours and
            // minutes.
            if (in.take(QLocale().decimalPoint())) {
                if (const auto ms = in.number(3))
                    msec = *ms;
            }
        }
    }
    const auto meridiem = readMeridiem(in);
    in.skipBlanks();
    // For example, "08:15:00+07:00" leaves "+07:00" unread and gives 08:15.
    if (!in.atEnd())
        return hoursAndMinutes.isValid() ? std::optional<QTime>(hoursAndMinutes) : std::nullopt;

    int hour24 = *hour;
    if (meridiem) {
        if (hour24 < 1 || hour24 > 12)
            return std::nullopt;
        // 12 AM gives 0, 12 PM gives 12, and 3 PM gives 3 + 12 = 15.
        hour24 = hour24 % 12 + *meridiem;
    }
    const QTime time(hour24, *minute, second, msec);
    return time.isValid() ? std::optional<QTime>(time) : std::nullopt;
}

} // namespace

QString FormatDateText(const QString& pattern, const QDate& value)
{
    // Only this pattern is accepted, in any letter case, so "YYYY-MM-DD" works too.
    if (pattern.compare(QLatin1String("yyyy-mm-dd"), Qt::CaseInsensitive) != 0)
        throw EConvertError(QStringLiteral("'%1' is not a supported date format").arg(pattern));
    if (!value.isValid() || value.year() < 1)
        return QStringLiteral("0000-00-00");
    return zeroPadded(value.year(), 4) + QLatin1Char('-') + zeroPadded(value.month(), 2) + QLatin1Char('-')
        + zeroPadded(value.day(), 2);
}

QString FormatDateText(const QString& pattern, const QDateTime& value)
{
    // The time of day is dropped; an invalid value becomes a null date and so gives "0000-00-00".
    return FormatDateText(pattern, value.isValid() ? value.date() : QDate());
}

QDateTime ReadDateTimeText(const QString& text)
{
    TextCursor in(text);
    const auto date = readDate(in);
    if (!date)
        notADateTime(text);
    // This passes over a "T" or blanks; any other non-digit tail is passed over as well, and the
    // time stays midnight.
    in.skipNonDigits();
    QTime time(0, 0);
    if (!in.atEnd()) {
        const auto read = readTime(in);
        if (!read)
            notADateTime(text);
        time = *read;
    }
    return QDateTime(*date, time, Qt::LocalTime);
}
