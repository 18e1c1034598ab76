// ReadDateTimeText over any text: a date-time or EConvertError, nothing else.

#include "DateText.h"
#include "Errors.h"
#include "FuzzCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const bool wide = in.ConsumeBool();
    const std::string bytes = in.ConsumeRemainingBytesAsString();
    const QString text = wide ? QString(reinterpret_cast<const QChar*>(bytes.data()), qsizetype(bytes.size() / 2))
                              : QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    try {
        const QDateTime value = ReadDateTimeText(text);
        FUZZ_CHECK(value.date().isValid());
        FUZZ_CHECK(value.time().isValid());
        // The date read is the date the service sends back in "yyyy-mm-dd".
        const QString date = FormatDateText(QStringLiteral("yyyy-mm-dd"), value);
        FUZZ_CHECK(date.size() == 10 && date != QLatin1String("0000-00-00"));
    } catch (const EConvertError&) {
    }
    return 0;
}
