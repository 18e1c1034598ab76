/*
 * Puts a runnable copy of the built program into a folder, together with the connection ini it
 * reads, so a test can start it against a chosen database. The same ini writer is also used on its
 * own by the command-line tool.
 */
#include "PelarinInstall.h"

#include "IniFile.h"
#include "PasswordCipher.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

void writeConnectionIni(const QString& path, const TestServer& server, const QString& database)
{
    const QString section = QStringLiteral("SECURITY");
    IniFile ini(path);
    ini.WriteString(section, QStringLiteral("host_hosxp"), server.host);
    ini.WriteString(section, QStringLiteral("user_hosxp"), server.user);
    ini.WriteString(section, QStringLiteral("db_hosxp"), database);
    ini.WriteString(section, QStringLiteral("password_hosxp"), EncryptPassword(server.password));
    ini.WriteString(section, QStringLiteral("port_hosxp"), QString::number(server.port));
}

QString installPelarin(const QString& folder, const TestServer& server, const QString& database)
{
    const QString binary = QDir(folder).filePath(QStringLiteral("Pelarin"));
    // QFile::copy will not overwrite an existing file, so the old copy is removed first; otherwise
    // a second install into the same folder would throw.
    QFile::remove(binary);
    if (!QFile::copy(QStringLiteral(PELARIN_BINARY), binary))
        throw std::runtime_error(("cannot copy Pelarin into " + folder).toStdString());
    writeConnectionIni(QDir(folder).filePath(QStringLiteral("Brevola-WIN32.ini")), server, database);
    return binary;
}
