#pragma once

#include <QString>
#include <optional>

// Ini files with the behaviour of the Windows profile functions: every read and every write is one
// call on the file, nothing is cached. On Windows the calls go to GetPrivateProfileStringW and
// WritePrivateProfileStringW; elsewhere a portable layer behaves like them.
class IniFile
{
public:
    explicit IniFile(QString fileName);

    const QString& fileName() const { return m_fileName; }

    // The default applies when the file, the section or the key is missing; a key present with an
    // empty value reads as the empty text.
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    // The value of a key that is present (possibly empty); nothing when the file, section or key is missing.
    std::optional<QString> ReadValue(const QString& section, const QString& key) const;
    // The platform's integer conversion of the text read; anything that does not convert gives the default.
    qint32 ReadInteger(const QString& section, const QString& key, qint32 defaultValue) const;
    // Changes or appends one key; the first write creates the file. A refused write raises
    // EIniFileException "Unable to write to <path>".
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, qint32 value);

private:
    QString m_fileName;
};
