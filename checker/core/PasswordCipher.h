#pragma once

#include <QString>

// The stored form of the HOSxP password in the connection ini: the password's ANSI bytes,
// RC4-enciphered with a key derived from a fixed pass phrase, as Base64 text.
QString EncryptPassword(const QString& password);
QString DecryptPassword(const QString& stored);
