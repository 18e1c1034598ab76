/*
 * Parses integer text into 32- or 64-bit values through one template: skip leading spaces, read a
 * sign and a hex prefix, accumulate digits in the unsigned type with an overflow check, then apply
 * the sign and the range rule for the notation. StrToInt wraps the 32-bit parse and raises
 * EConvertError on failure.
 */
#include "StrToInt.h"

#include "Errors.h"

namespace {

// Reads the notation into an unsigned magnitude; hex may fill all bits of the target width
// (so "$FFFFFFFF" is -1 as a 32-bit number), decimal must fit the signed range.
template <typename Signed>
std::optional<Signed> convert(const QString& text)
{
    using Unsigned = std::make_unsigned_t<Signed>;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Only the space character is skipped, not tabs.
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    bool hex = false;
    if (i < n && text.at(i) == QLatin1Char('$')) {
        hex = true;
        ++i;
    } else if (i < n && (text.at(i) == QLatin1Char('x') || text.at(i) == QLatin1Char('X'))) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text.at(i) == QLatin1Char('0')
               && (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    // Empty text, or a sign or prefix with no digits after it, fails.
    if (i >= n)
        return std::nullopt;

    Unsigned value = 0;
    const Unsigned maxUnsigned = static_cast<Unsigned>(~Unsigned(0));
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        unsigned digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return std::nullopt;
        const unsigned base = hex ? 16 : 10;
        // Checks before multiplying that value * base + digit stays in the unsigned range: for 32
        // bits, "$100000000" fails at its ninth digit, where 0x10000000 exceeds 0x0FFFFFFF.
        if (value > (maxUnsigned - digit) / base)
            return std::nullopt;
        value = value * base + digit;
    }

    if (hex) {
        const Signed s = static_cast<Signed>(value);
        // Hex negation wraps: "-$1" gives -1 and "-$80000000" gives the 32-bit minimum.
        return negative ? static_cast<Signed>(Unsigned(0) - static_cast<Unsigned>(s)) : s;
    }
    // A negative decimal may be one larger: for 32 bits the limit is 2147483648, so "-2147483648"
    // parses and "2147483648" fails.
    const Unsigned limit = static_cast<Unsigned>(std::numeric_limits<Signed>::max()) + (negative ? 1 : 0);
    if (value > limit)
        return std::nullopt;
    return negative ? static_cast<Signed>(Unsigned(0) - value) : static_cast<Signed>(value);
}

} // namespace

std::optional<qint32> tryStrToInt(const QString& text)
{
    return convert<qint32>(text);
}

std::optional<qint64> tryStrToInt64(const QString& text)
{
    return convert<qint64>(text);
}

qint32 StrToInt(const QString& text)
{
    if (const auto value = tryStrToInt(text))
        return *value;
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}
