/*
 * Writes machine-wide string values: on Windows through the registry helpers, elsewhere into a
 * JSON object whose names are "HKEY_LOCAL_MACHINE\" plus a key path, each mapping value names to
 * {"type", "data"}. Every RegistryFile call loads the whole file afresh and every change rewrites
 * it whole, so nothing is cached between calls. Changes first check hasAdministratorRights, which
 * a process-wide override can answer instead of the system.
 */
#include "MachineRegistry.h"

#include "Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#ifdef Q_OS_WIN
#include "win_registry.h"
#else
#include <unistd.h>
#endif

namespace MachineRegistry {

void WriteString(const QString& keyPath, const QString& valueName, const QString& data)
{
#ifdef Q_OS_WIN
    const WinRegistryResult result
        = winWriteMachineString(keyPath.toStdWString(), valueName.toStdWString(), data.toStdWString());
    if (result.failedAt != WinRegistryResult::Step::Done)
        throw ERegistryException(QString::fromStdWString(
            winRegistryFailureText(result, keyPath.toStdWString(), valueName.toStdWString())));
#else
    // Both messages match the Windows failure texts, so callers see the same words on every
    // platform.
    const ERegistryException createFailed(QStringLiteral("Failed to create key %1").arg(keyPath));
    const ERegistryException setFailed(QStringLiteral("Failed to set data for '%1'").arg(valueName));
    RegistryFile registry(RegistryFile::defaultFileName());
    if (!registry.createKey(keyPath))
        throw createFailed;
    if (!registry.setString(keyPath, valueName, data))
        throw setFailed;
#endif
}

} // namespace MachineRegistry

namespace {

std::optional<bool>& rightsOverride()
{
    // nullopt until overridden; while it holds a value, the system is not asked.
    static std::optional<bool> rights;
    return rights;
}

const QString rootName = QStringLiteral("HKEY_LOCAL_MACHINE\\");

// The name under which an object already holds the given one, compared without regard to case.
std::optional<QString> findName(const QJsonObject& object, const QString& name)
{
    // Linear scan: the first key equal to the name ignoring case wins, e.g. "software\run" finds a
    // stored "Software\Run".
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.key();
    }
    return std::nullopt;
}

// The whole file; a missing file is an empty registry, an unreadable one gives nothing.
std::optional<QJsonObject> load(const QString& fileName)
{
    QFile file(fileName);
    // A missing file reads as an empty object, so the first createKey starts a fresh file.
    if (!file.exists())
        return QJsonObject();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // Bad JSON or a top-level array gives nullopt, and callers then leave the file untouched.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

bool save(const QString& fileName, const QJsonObject& keys)
{
    // The folder is made first; QSaveFile writes a temporary file and commit replaces the target
    // only when everything was written.
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(keys).toJson(QJsonDocument::Indented));
    return file.commit();
}

} // namespace

RegistryFile::RegistryFile(QString fileName)
    : m_fileName(std::move(fileName))
{
}

QString RegistryFile::defaultFileName()
{
    const QString chosen = qEnvironmentVariable("TOBRISK_REGISTRY_FILE");
    return chosen.isEmpty() ? QStringLiteral("/var/lib/tobrisk/registry.json") : chosen;
}

bool RegistryFile::createKey(const QString& keyPath)
{
    if (!hasAdministratorRights())
        return false;
    std::optional<QJsonObject> keys = load(m_fileName);
    if (!keys)
        return false;
    // An existing key, in any spelling, is success without a write.
    if (findName(*keys, rootName + keyPath))
        return true;
    keys->insert(rootName + keyPath, QJsonObject());
    return save(m_fileName, *keys);
}

bool RegistryFile::setString(const QString& keyPath, const QString& valueName, const QString& data)
{
    if (!hasAdministratorRights())
        return false;
    std::optional<QJsonObject> keys = load(m_fileName);
    if (!keys)
        return false;
    const std::optional<QString> key = findName(*keys, rootName + keyPath);
    // A key whose entry is not an object, e.g. a string, fails as if the key were missing.
    if (!key || !keys->value(*key).isObject())
        return false;
    QJsonObject values = keys->value(*key).toObject();
    // Reuses the stored spelling of the value name, so a different case overwrites instead of
    // adding a second entry.
    const QString name = findName(values, valueName).value_or(valueName);
    values.insert(name, QJsonObject{{QStringLiteral("type"), QStringLiteral("REG_SZ")},
                                    {QStringLiteral("data"), data}});
    keys->insert(*key, values);
    return save(m_fileName, *keys);
}

bool RegistryFile::hasKey(const QString& keyPath) const
{
    const std::optional<QJsonObject> keys = load(m_fileName);
    return keys && findName(*keys, rootName + keyPath);
}

std::optional<RegistryFile::Value> RegistryFile::value(const QString& keyPath, const QString& valueName) const
{
    const std::optional<QJsonObject> keys = load(m_fileName);
    if (!keys)
        return std::nullopt;
    const std::optional<QString> key = findName(*keys, rootName + keyPath);
    if (!key)
        return std::nullopt;
    // A non-object entry reads as empty, so the value lookup then fails.
    const QJsonObject values = keys->value(*key).toObject();
    const std::optional<QString> name = findName(values, valueName);
    if (!name)
        return std::nullopt;
    const QJsonObject value = values.value(*name).toObject();
    // Missing type or data fields come back as empty strings.
    return Value{value.value(QStringLiteral("type")).toString(), value.value(QStringLiteral("data")).toString()};
}

QStringList RegistryFile::valueNames(const QString& keyPath) const
{
    const std::optional<QJsonObject> keys = load(m_fileName);
    if (!keys)
        return {};
    const std::optional<QString> key = findName(*keys, rootName + keyPath);
    return key ? keys->value(*key).toObject().keys() : QStringList();
}

bool hasAdministratorRights()
{
    if (rightsOverride())
        return *rightsOverride();
#ifdef Q_OS_WIN
    // On Windows only the override can grant the rights.
    return false;
#else
    return geteuid() == 0;
#endif
}

void overrideAdministratorRights(std::optional<bool> rights)
{
    rightsOverride() = rights;
}
