#pragma once

#include <QString>
#include <optional>

// The integer conversion of the Windows workstations' class library: leading blanks, an optional
// sign, then decimal digits, or hexadecimal digits after "$", "x" or "0x" (either case).
// Nothing may follow the digits, trailing blanks included.
std::optional<qint32> tryStrToInt(const QString& text);
std::optional<qint64> tryStrToInt64(const QString& text);

// As tryStrToInt, raising EConvertError "'<text>' is not a valid integer value" on failure.
qint32 StrToInt(const QString& text);
