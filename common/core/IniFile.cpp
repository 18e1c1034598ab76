/*
 * Sends each read and write of one ini file straight to the platform profile layer: the Windows
 * profile functions or the portable rebuild. All reads pass through the file-local readString.
 * ReadValue tells a missing key from an empty one, ReadInteger parses with tryStrToInt, and a
 * refused write becomes EIniFileException.
 */
#include "IniFile.h"

#include "Errors.h"
#include "StrToInt.h"

#ifdef Q_OS_WIN
#include "win_profile.h"
#else
#include "PortableProfile.h"
#endif

namespace {

#ifdef Q_OS_WIN
// No value read from a file holds a line break, so this default tells a missing key from any value.
const QString absentMarker = QStringLiteral("\n");
#endif

QString readString(const QString& fileName, const QString& section, const QString& key, const QString& defaultValue)
{
#ifdef Q_OS_WIN
    return QString::fromStdWString(winGetProfileString(fileName.toStdWString(), section.toStdWString(),
                                                       key.toStdWString(), defaultValue.toStdWString()));
#else
    return portableGetProfileString(fileName, section, key, defaultValue);
#endif
}

} // namespace

IniFile::IniFile(QString fileName)
    : m_fileName(std::move(fileName))
{
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return readString(m_fileName, section, key, defaultValue);
}

std::optional<QString> IniFile::ReadValue(const QString& section, const QString& key) const
{
#ifdef Q_OS_WIN
    // There is no direct presence test on Windows, so the line-break default marks absence: a key
    // that is present, even with an empty value, never reads back as "\n".
    QString value = readString(m_fileName, section, key, absentMarker);
    if (value == absentMarker)
        return std::nullopt;
    return value;
#else
    return portableReadProfileValue(m_fileName, section, key);
#endif
}

qint32 IniFile::ReadInteger(const QString& section, const QString& key, qint32 defaultValue) const
{
    // The empty default makes a missing key fail conversion and so also yield defaultValue; a
    // value with a trailing blank, such as "12 ", fails too and gives the default.
    return tryStrToInt(ReadString(section, key, QString())).value_or(defaultValue);
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
#ifdef Q_OS_WIN
    const bool written = winWriteProfileString(m_fileName.toStdWString(), section.toStdWString(), key.toStdWString(),
                                               value.toStdWString());
#else
    const bool written = portableWriteProfileString(m_fileName, section, key, value);
#endif
    // The exception names only the file, not the section or key being written.
    if (!written)
        throw EIniFileException(QStringLiteral("Unable to write to %1").arg(m_fileName));
}

void IniFile::WriteInteger(const QString& section, const QString& key, qint32 value)
{
    WriteString(section, key, QString::number(value));
}
