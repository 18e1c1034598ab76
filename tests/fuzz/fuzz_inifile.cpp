// The portable ini layer over any file: reads, a write, and what a write promises.

#include "AnsiCodePage.h"
#include "FuzzCheck.h"
#include "IniFile.h"
#include "PortableProfile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

QString workFile()
{
    static const QString path = [] {
        const QString dir = QDir::tempPath() + QStringLiteral("/fuzz_inifile_%1").arg(QCoreApplication::applicationPid());
        QDir().mkpath(dir);
        return dir + QStringLiteral("/f.ini");
    }();
    return path;
}

QString ansiText(FuzzedDataProvider& in, size_t maxBytes)
{
    const std::string bytes = in.ConsumeRandomLengthString(maxBytes);
    return fromAnsi(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Names that read back as written: no line break, bracket, "=" or blank at either end, and nothing the code
// page changes on the way to the file.
bool plainName(const QString& name)
{
    if (name.isEmpty() || name.trimmed() != name)
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c == u'[' || c == u']' || c == u'=' || c == u';' || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

bool plainValue(const QString& value)
{
    for (const QChar c : value) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

// What a read gives for a value that was written: blanks and one pair of matching quotes come off.
QString readBack(const QString& value)
{
    QString text = value.trimmed();
    if (text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') && text.back() == text.front())
        text = text.mid(1, text.size() - 2);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const QString section = ansiText(in, 16);
    const QString key = ansiText(in, 16);
    const QString value = ansiText(in, 32);
    const std::string file = in.ConsumeRemainingBytesAsString();

    const QString path = workFile();
    {
        QFile out(path);
        FUZZ_CHECK(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(out.write(file.data(), qint64(file.size())) == qint64(file.size()));
    }
    const QByteArray before = contents(path);

    IniFile ini(path);
    const auto present = ini.ReadValue(section, key);
    const QString read = ini.ReadString(section, key, QStringLiteral("default"));
    FUZZ_CHECK(present ? read == *present : read == QLatin1String("default"));
    (void)ini.ReadInteger(section, key, 3306);
    FUZZ_CHECK(contents(path) == before);

    FUZZ_CHECK(portableWriteProfileString(path, section, key, value));
    const QByteArray once = contents(path);
    if (plainName(section) && plainName(key) && plainValue(value)) {
        FUZZ_CHECK(ini.ReadValue(section, key) == readBack(value));
        // Writing what is there already changes no byte.
        FUZZ_CHECK(portableWriteProfileString(path, section, key, value));
        FUZZ_CHECK(contents(path) == once);
    }
    return 0;
}
