// DecryptPassword over any stored text, and the round trip of any password the code page can hold.

#include "AnsiCodePage.h"
#include "FuzzCheck.h"
#include "PasswordCipher.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    if (in.ConsumeBool()) {
        // Any text the connection ini may hold, as the profile functions hand it over.
        const std::string bytes = in.ConsumeRemainingBytesAsString();
        (void)DecryptPassword(QString(reinterpret_cast<const QChar*>(bytes.data()), qsizetype(bytes.size() / 2)));
        (void)DecryptPassword(QString::fromLatin1(bytes.data(), qsizetype(bytes.size())));
        return 0;
    }
    // A password of bytes the code page defines reads back as typed.
    std::string bytes = in.ConsumeRemainingBytesAsString();
    for (char& b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        if (u == 0 || (u >= 0xDB && u <= 0xDE) || u >= 0xFC)
            b = 'x';
    }
    const QString password = fromAnsi(QByteArray(bytes.data(), qsizetype(bytes.size())));
    const QString stored = EncryptPassword(password);
    FUZZ_CHECK(stored.size() == (qsizetype(bytes.size()) + 2) / 3 * 4);
    FUZZ_CHECK(DecryptPassword(stored) == password);
    return 0;
}
