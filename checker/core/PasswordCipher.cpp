#include "PasswordCipher.h"

#include "AnsiCodePage.h"

#include <QCryptographicHash>

#include <array>
#include <optional>
#include <utility>

namespace {

QByteArray cipherKey()
{
    return QCryptographicHash::hash(QByteArrayLiteral("ufo.notebook.4817"), QCryptographicHash::Sha1);
}

// RC4 with a fresh state for every text, so the keystream always starts at its first byte.
QByteArray rc4(QByteArray data)
{
    const QByteArray key = cipherKey();
    std::array<unsigned char, 256> s;
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    unsigned char j = 0;
    for (int i = 0; i < 256; ++i) {
        j = static_cast<unsigned char>(j + s[i] + static_cast<unsigned char>(key.at(i % key.size())));
        std::swap(s[i], s[j]);
    }
    unsigned char a = 0;
    unsigned char b = 0;
    for (char& byte : data) {
        a = static_cast<unsigned char>(a + 1);
        b = static_cast<unsigned char>(b + s[a]);
        std::swap(s[a], s[b]);
        byte = static_cast<char>(static_cast<unsigned char>(byte) ^ s[static_cast<unsigned char>(s[a] + s[b])]);
    }
    return data;
}

std::optional<int> base64Value(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z')
        return u - u'A';
    if (u >= u'a' && u <= u'z')
        return u - u'a' + 26;
    if (u >= u'0' && u <= u'9')
        return u - u'0' + 52;
    if (u == u'+')
        return 62;
    if (u == u'/')
        return 63;
    return std::nullopt;
}

// Whole groups of four only; a trailing partial group is ignored. A stored text holding anything
// outside the alphabet (or "=" before the third place of a group) was not written by us: it gives
// no bytes rather than a guessed password.
QByteArray decodeBase64Groups(const QString& text)
{
    QByteArray bytes;
    for (qsizetype g = 0; g + 4 <= text.size(); g += 4) {
        const QChar c3 = text.at(g + 2);
        const QChar c4 = text.at(g + 3);
        const int count = c3 == QLatin1Char('=') ? 1 : (c4 == QLatin1Char('=') ? 2 : 3);
        const auto v1 = base64Value(text.at(g));
        const auto v2 = base64Value(text.at(g + 1));
        const auto v3 = count >= 2 ? base64Value(c3) : std::optional<int>(0);
        const auto v4 = count == 3 ? base64Value(c4) : std::optional<int>(0);
        if (!v1 || !v2 || !v3 || !v4)
            return {};
        const quint32 bits = quint32(*v1) << 18 | quint32(*v2) << 12 | quint32(*v3) << 6 | quint32(*v4);
        bytes.append(static_cast<char>(bits >> 16 & 0xff));
        if (count >= 2)
            bytes.append(static_cast<char>(bits >> 8 & 0xff));
        if (count == 3)
            bytes.append(static_cast<char>(bits & 0xff));
    }
    return bytes;
}

} // namespace

QString EncryptPassword(const QString& password)
{
    if (password.isEmpty())
        return {};
    return QString::fromLatin1(rc4(toAnsi(password)).toBase64());
}

QString DecryptPassword(const QString& stored)
{
    const QByteArray bytes = decodeBase64Groups(stored);
    if (bytes.isEmpty())
        return {};
    return fromAnsi(rc4(bytes));
}
