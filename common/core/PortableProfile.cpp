/*
 * Rebuilds profile-string reading and writing on plain files. Profile::parse splits the raw bytes
 * into Lines, each keeping its own bytes and line end plus the decoded text. locate finds the
 * section header, the key line and the insertion point by looking at that text. A write edits or
 * inserts Lines, and Profile::bytes joins them back. The Encoding is chosen once per file from the
 * byte order mark and governs unit size, decoding and encoding of every line.
 */
#include "PortableProfile.h"

#include "AnsiCodePage.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

namespace {

const char utf16Bom[] = "\xFF\xFE";

struct Encoding
{
    bool utf16 = false;

    qsizetype unitSize() const { return utf16 ? 2 : 1; }

    char16_t unitAt(const QByteArray& bytes, qsizetype offset) const
    {
        if (!utf16)
            return char16_t(uchar(bytes.at(offset)));
        // Low byte first: the bytes 0x41 0x00 give u'A'.
        return char16_t(uchar(bytes.at(offset)) | (uchar(bytes.at(offset + 1)) << 8));
    }

    QString decode(const QByteArray& bytes) const
    {
        if (!utf16)
            return fromAnsi(bytes);
        QString text;
        text.reserve(bytes.size() / 2);
        // A trailing unpaired byte is ignored here; parse already moves such a byte into oddByte.
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
            text.append(QChar(unitAt(bytes, i)));
        return text;
    }

    QByteArray encode(const QString& text) const
    {
        if (!utf16)
            return toAnsi(text);
        QByteArray bytes;
        bytes.reserve(text.size() * 2);
        // Writes each UTF-16 unit low byte first, the order unitAt reads.
        for (const QChar c : text) {
            bytes.append(char(c.unicode() & 0xFF));
            bytes.append(char(c.unicode() >> 8));
        }
        return bytes;
    }
};

// Lines keep their own bytes, so a rewrite leaves untouched lines exactly as they were, even bytes
// that the code page cannot decode.
struct Line
{
    // The line's bytes without its line end.
    QByteArray content;
    // The CR and/or LF bytes ending the line; empty for a last line with no break, which
    // insertLine fills before putting a line after it.
    QByteArray end;
    // Decoded content, used only for matching names; bytes() never writes it.
    QString text;
};

struct Profile
{
    Encoding encoding;
    QList<Line> lines;
    // The line end of the first line that has one, reused for every added line so the file keeps
    // its style.
    QByteArray lineEnd;
    QByteArray oddByte; // the last byte of a UTF-16 file of odd length: kept at the end, outside every line

    static Profile parse(const QByteArray& bytes);
    QByteArray bytes() const;
};

Profile Profile::parse(const QByteArray& bytes)
{
    Profile profile;
    qsizetype start = 0;
    if (bytes.startsWith(utf16Bom)) {
        profile.encoding.utf16 = true;
        start = 2;
    }
    const Encoding& enc = profile.encoding;
    const qsizetype unit = enc.unitSize();
    // For UTF-16 this drops an odd final byte: a 7-byte file gives 2 + (5 / 2) * 2 = 6, leaving
    // byte 6 for oddByte.
    const qsizetype usable = start + (bytes.size() - start) / unit * unit;

    // Lines end at CRLF, LF or a lone CR: Windows reads files with CR line ends too, and a line added to
    // such a file must not join the lines before it.
    qsizetype lineStart = start;
    for (qsizetype i = start; i < usable; i += unit) {
        const char16_t c = enc.unitAt(bytes, i);
        if (c != u'\n' && c != u'\r')
            continue;
        // A CR directly followed by LF is passed over so the pair ends at the LF; a CR in the last
        // unit ends a line by itself.
        if (c == u'\r' && i + unit < usable && enc.unitAt(bytes, i + unit) == u'\n')
            continue;
        qsizetype contentEnd = i;
        // Pulls the CR before an LF into the line end, so a CRLF line has content without the CR
        // and end = CR LF.
        if (c == u'\n' && contentEnd - unit >= lineStart && enc.unitAt(bytes, contentEnd - unit) == u'\r')
            contentEnd -= unit;
        Line line;
        line.content = bytes.mid(lineStart, contentEnd - lineStart);
        line.end = bytes.mid(contentEnd, i + unit - contentEnd);
        line.text = enc.decode(line.content);
        if (profile.lineEnd.isEmpty())
            profile.lineEnd = line.end;
        profile.lines.append(line);
        lineStart = i + unit;
    }
    // Bytes after the last break form a final line whose end stays empty.
    if (lineStart < usable) {
        Line line;
        line.content = bytes.mid(lineStart, usable - lineStart);
        line.text = enc.decode(line.content);
        profile.lines.append(line);
    }
    // A new line written behind a stray byte would shift every unit after it.
    profile.oddByte = bytes.mid(usable);
    if (profile.lineEnd.isEmpty())
        profile.lineEnd = enc.encode(QStringLiteral("\r\n"));
    return profile;
}

QByteArray Profile::bytes() const
{
    QByteArray out;
    if (encoding.utf16)
        out.append(utf16Bom, 2);
    for (const Line& line : lines)
        out.append(line.content).append(line.end);
    return out.append(oddByte);
}

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\r' || u == u'\n' || u == u'\v' || u == u'\f' || u == 0x1A;
}

QStringView trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The section name of a header line "[name]", or nothing for any other line.
std::optional<QStringView> headerName(const QString& text)
{
    const QStringView line = trimBlanks(text);
    if (!line.startsWith(u'['))
        return std::nullopt;
    // lastIndexOf takes the last ']', so "[a]b]" names "a]b" and text after it is ignored; a line
    // with no ']' gives -1 and is no header.
    const qsizetype close = line.lastIndexOf(u']');
    if (close <= 0)
        return std::nullopt;
    return trimBlanks(line.mid(1, close - 1));
}

struct Place
{
    qsizetype header = -1;   // line of the first matching section header
    qsizetype key = -1;      // line of the first matching key in it
    qsizetype insertAt = -1; // where a new key of that section goes
};

Place locate(const Profile& profile, QStringView section, QStringView key)
{
    Place place;
    bool inSection = false;
    // Scanning breaks at the first header after the matched section, so only the first matching
    // section is searched and later duplicates are never looked at.
    for (qsizetype i = 0; i < profile.lines.size(); ++i) {
        const QString& text = profile.lines.at(i).text;
        if (const auto name = headerName(text)) {
            if (inSection)
                break;
            if (place.header < 0 && sameName(*name, section)) {
                place.header = i;
                place.insertAt = i + 1;
                inSection = true;
            }
            continue;
        }
        if (!inSection)
            continue;
        // insertAt follows the last non-blank line of the section: header at 0, keys at 1 and 2, a
        // blank line at 3 gives insertAt 3, so a new key goes before trailing blank lines.
        if (!trimBlanks(text).isEmpty())
            place.insertAt = i + 1;
        const qsizetype equals = text.indexOf(u'=');
        // A line without '=' never matches; the key is the trimmed text before the first '='.
        if (place.key < 0 && equals >= 0 && sameName(trimBlanks(QStringView(text).left(equals)), key))
            place.key = i;
    }
    return place;
}

std::optional<QByteArray> readFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

void insertLine(Profile& profile, qsizetype at, const QString& text)
{
    if (at > 0 && profile.lines[at - 1].end.isEmpty())
        profile.lines[at - 1].end = profile.lineEnd;
    Line line;
    line.text = text;
    line.content = profile.encoding.encode(text);
    line.end = profile.lineEnd;
    profile.lines.insert(at, line);
}

} // namespace

std::optional<QString> portableReadProfileValue(const QString& fileName, const QString& section, const QString& key)
{
    const auto bytes = readFile(fileName);
    if (!bytes)
        return std::nullopt;
    const Profile profile = Profile::parse(*bytes);
    const Place place = locate(profile, trimBlanks(section), trimBlanks(key));
    if (place.key < 0)
        return std::nullopt;

    const QString& text = profile.lines.at(place.key).text;
    // The value starts after the first '=', so "a=b=c" reads as "b=c".
    QStringView value = trimBlanks(QStringView(text).mid(text.indexOf(u'=') + 1));
    // Strips only one matching pair of quotes: 'x' gives x, while a value opening with ' and
    // ending with " stays as it is.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value.toString();
}

QString portableGetProfileString(const QString& fileName, const QString& section, const QString& key,
                                 const QString& defaultValue)
{
    if (auto value = portableReadProfileValue(fileName, section, key))
        return *value;
    QString fallback = defaultValue;
    // Only trailing spaces are removed from the default, not tabs or leading spaces.
    while (fallback.endsWith(u' '))
        fallback.chop(1);
    return fallback;
}

bool portableWriteProfileString(const QString& fileName, const QString& section, const QString& key,
                                const QString& value)
{
    const QFileInfo info(fileName);
    // A missing file starts as an empty profile: ANSI, CRLF line ends, no lines.
    Profile profile = Profile::parse(QByteArray());
    if (info.exists()) {
        // A file we cannot read would be overwritten blind, losing its other lines.
        const auto bytes = readFile(fileName);
        if (!bytes || !info.isWritable())
            return false;
        profile = Profile::parse(*bytes);
    }

    const QStringView sectionName = trimBlanks(section);
    const QStringView keyName = trimBlanks(key);
    const Place place = locate(profile, sectionName, keyName);
    if (place.key >= 0) {
        // The key's own spelling and spacing stay; only what follows the "=" changes.
        Line& line = profile.lines[place.key];
        const Encoding& enc = profile.encoding;
        qsizetype afterEquals = 0;
        // Walks the raw units to the first '='; locate found one on this line, so afterEquals ends
        // just past it.
        while (afterEquals < line.content.size() && enc.unitAt(line.content, afterEquals) != u'=')
            afterEquals += enc.unitSize();
        afterEquals += enc.unitSize();
        // Everything after the '=' is replaced, old spacing and quotes included; the line end and
        // the key's spelling stay.
        line.content = line.content.left(afterEquals) + enc.encode(value);
        line.text = enc.decode(line.content);
    } else {
        qsizetype at = place.insertAt;
        // A missing section gets its header and then the key appended at the end of the file, the
        // key directly after the header.
        if (place.header < 0) {
            at = profile.lines.size();
            insertLine(profile, at++, QLatin1Char('[') + sectionName.toString() + QLatin1Char(']'));
        }
        insertLine(profile, at, keyName.toString() + QLatin1Char('=') + value);
    }

    QSaveFile out(fileName);
    // Writes the file in place when no temporary file can be created beside it, such as a writable
    // file in a read-only folder.
    out.setDirectWriteFallback(true);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = profile.bytes();
    // A short write returns false before commit, so when a temporary file is in use the original
    // is left untouched.
    if (out.write(bytes) != bytes.size())
        return false;
    return out.commit();
}
