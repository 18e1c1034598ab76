#pragma once

#include <QString>
#include <optional>

// The Windows profile functions (GetPrivateProfileStringW, WritePrivateProfileStringW) rebuilt on
// plain file access, for the platforms that lack them. Each call reads the file anew.
//
// The file is in the system ANSI code page unless it starts with a UTF-16LE byte order mark. Section
// and key names match without regard to case and to surrounding blanks; the first matching section,
// and the first matching key in it, win. Lines before the first section header belong to no section.

// The value of the key, its surrounding blanks and one pair of surrounding quotes removed; nothing
// when the file, the section or the key is missing.
std::optional<QString> portableReadProfileValue(const QString& fileName, const QString& section, const QString& key);

// As GetPrivateProfileStringW: the value, or the default without its trailing spaces.
QString portableGetProfileString(const QString& fileName, const QString& section, const QString& key,
                                 const QString& defaultValue);

// As WritePrivateProfileStringW: changes the first matching key in place, or adds it at the end of its
// section, adding the section at the end of the file when missing; every other line keeps its bytes.
// False when the file cannot be read or written.
bool portableWriteProfileString(const QString& fileName, const QString& section, const QString& key,
                                const QString& value);
