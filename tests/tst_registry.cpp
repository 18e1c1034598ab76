/*
 * Tests MachineRegistry::WriteString against the file-backed RegistryFile it writes to, whose path
 * comes from TOBRISK_REGISTRY_FILE. Each test points that variable at a file of its own and clears
 * the override of administrator rights, which single tests set to false or true. raisedBy turns a
 * thrown error into its message. The cases cover overwriting, case-insensitive keys and names,
 * missing rights, an unreadable file and the need to create a key before setting a value.
 */
#include "Errors.h"
#include "MachineRegistry.h"
#include "Raised.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString runKey = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
const QString quimbrel = QStringLiteral("C:\\Program Files (x86)\\Quimbrel\\Quimbrel.exe");

} // namespace

class TestRegistry : public QObject
{
    Q_OBJECT

private slots:
    // m_dir lives as long as the test object, so the counter gives every test a file name of its
    // own and no test sees another's values.
    void init()
    {
        QVERIFY(m_dir.isValid());
        // A folder that does not exist yet: the stand-in makes it as the first key is created.
        m_file = m_dir.filePath(QStringLiteral("var/registry-%1.json").arg(m_runs++));
        qputenv("TOBRISK_REGISTRY_FILE", m_file.toUtf8());
        overrideAdministratorRights(std::nullopt);
    }

    // Keeps an override from reaching the next test even when a test fails before resetting it.
    void cleanup() { overrideAdministratorRights(std::nullopt); }

    void defaultFileIsMachineWide()
    {
        // The variable wins while it is set; without it, the file is the fixed machine-wide path.
        QCOMPARE(RegistryFile::defaultFileName(), m_file);
        qunsetenv("TOBRISK_REGISTRY_FILE");
        QCOMPARE(RegistryFile::defaultFileName(), QStringLiteral("/var/lib/tobrisk/registry.json"));
    }

    // The second write replaces the first, leaving a single REG_SZ value.
    void writesOneTypedValueAndOverwritesIt()
    {
        MachineRegistry::WriteString(runKey, QStringLiteral("Halvery"), QStringLiteral("C:\\old.exe"));
        MachineRegistry::WriteString(runKey, QStringLiteral("Halvery"), quimbrel);

        const RegistryFile registry(m_file);
        QCOMPARE(registry.valueNames(runKey), QStringList{QStringLiteral("Halvery")});
        const auto value = registry.value(runKey, QStringLiteral("Halvery"));
        QVERIFY(value);
        QCOMPARE(value->type, QStringLiteral("REG_SZ"));
        QCOMPARE(value->data, quimbrel);
    }

    // Keys and value names match whatever their case. The name keeps the spelling of its first
    // write while the data takes the last, and the other value stays.
    void keysAndNamesIgnoreCaseAndOthersStay()
    {
        MachineRegistry::WriteString(runKey, QStringLiteral("Other"), QStringLiteral("C:\\other.exe"));
        MachineRegistry::WriteString(runKey.toLower(), QStringLiteral("HALVERY"), QStringLiteral("C:\\first.exe"));
        MachineRegistry::WriteString(runKey.toUpper(), QStringLiteral("Halvery"), quimbrel);

        const RegistryFile registry(m_file);
        QCOMPARE(registry.valueNames(runKey), (QStringList{QStringLiteral("HALVERY"), QStringLiteral("Other")}));
        QCOMPARE(registry.value(runKey, QStringLiteral("halvery"))->data, quimbrel);
        QCOMPARE(registry.value(runKey, QStringLiteral("Other"))->data, QStringLiteral("C:\\other.exe"));
    }

    // Without rights the write fails before anything is made, not even the file.
    void withoutAdministratorRightsNothingIsWritten()
    {
        overrideAdministratorRights(false);
        QCOMPARE(raisedBy([] { MachineRegistry::WriteString(runKey, QStringLiteral("Halvery"), quimbrel); }),
                 QStringLiteral("Failed to create key Software\\Microsoft\\Windows\\CurrentVersion\\Run"));
        QVERIFY(!QFile::exists(m_file));

        // An existing key does not help: full access to it needs the rights as well.
        overrideAdministratorRights(true);
        // The key is made with rights on, so the later failure comes from the missing rights
        // alone.
        QVERIFY(RegistryFile(m_file).createKey(runKey));
        overrideAdministratorRights(false);
        QVERIFY(raisedBy([] { MachineRegistry::WriteString(runKey, QStringLiteral("Halvery"), quimbrel); })
                    .startsWith(QStringLiteral("Failed to create key")));
        QVERIFY(RegistryFile(m_file).valueNames(runKey).isEmpty());
    }

    // A file that is not a registry makes the write fail with the usual message, and the file
    // keeps its bytes.
    void unreadableRegistryIsLeftAlone()
    {
        QVERIFY(QDir().mkpath(QFileInfo(m_file).absolutePath()));
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a registry");
        file.close();

        QCOMPARE(raisedBy([] { MachineRegistry::WriteString(runKey, QStringLiteral("Halvery"), quimbrel); }),
                 QStringLiteral("Failed to create key Software\\Microsoft\\Windows\\CurrentVersion\\Run"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("not a registry"));
    }

    // setString does not create the key: it fails until createKey has run.
    void valueNeedsAnExistingKey()
    {
        RegistryFile registry(m_file);
        QVERIFY(!registry.setString(runKey, QStringLiteral("Halvery"), quimbrel));
        QVERIFY(registry.createKey(runKey));
        QVERIFY(registry.hasKey(runKey));
        QVERIFY(registry.setString(runKey, QStringLiteral("Halvery"), quimbrel));
    }

private:
    QTemporaryDir m_dir;
    QString m_file;
    int m_runs = 0;
};

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
