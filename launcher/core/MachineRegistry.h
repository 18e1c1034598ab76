#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// String values under HKEY_LOCAL_MACHINE: on Windows the registry itself (32-bit view), elsewhere
// the stand-in file below.
namespace MachineRegistry {

// Creates the key when it is missing and sets one REG_SZ value, overwriting one of the same name.
// Raises ERegistryException "Failed to create key <key path>" or "Failed to set data for '<name>'".
void WriteString(const QString& keyPath, const QString& valueName, const QString& data);

} // namespace MachineRegistry

// Off Windows the machine's keys live in a JSON file that stands in for the registry. Like the
// machine-wide root on Windows, it can be changed only with administrator rights (effective user
// root here). Key paths and value names compare without regard to case, as in the registry.
class RegistryFile
{
public:
    struct Value
    {
        QString type;
        QString data;
    };

    explicit RegistryFile(QString fileName);

    // $TOBRISK_REGISTRY_FILE, else /var/lib/tobrisk/registry.json.
    static QString defaultFileName();
    const QString& fileName() const { return m_fileName; }

    // Both give false when the rights are missing or the file cannot be read or written; setString
    // also when the key does not exist. A file that does not read as a registry is left alone.
    bool createKey(const QString& keyPath);
    bool setString(const QString& keyPath, const QString& valueName, const QString& data);

    bool hasKey(const QString& keyPath) const;
    std::optional<Value> value(const QString& keyPath, const QString& valueName) const;
    QStringList valueNames(const QString& keyPath) const;

private:
    QString m_fileName;
};

// Whether this process may change machine-wide keys.
bool hasAdministratorRights();
// Tests run as root; this lets one act as an ordinary user (nullopt: ask the system again).
void overrideAdministratorRights(std::optional<bool> rights);
