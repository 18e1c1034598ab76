// SplitText over any delimiter, text and piece limit.

#include "FuzzCheck.h"
#include "TextSplit.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QString>

namespace {

QString utf16Text(FuzzedDataProvider& in, size_t maxUnits)
{
    const std::string bytes = in.ConsumeRandomLengthString(maxUnits * 2);
    return QString(reinterpret_cast<const QChar*>(bytes.data()), qsizetype(bytes.size() / 2));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const int limit = in.ConsumeIntegralInRange<int>(-2, 8);
    const QString delimiter = utf16Text(in, 8);
    const QString text = utf16Text(in, 4096);

    const QStringList pieces = SplitText(delimiter, text, limit);
    if (text.isEmpty() || limit < 0) {
        FUZZ_CHECK(pieces.isEmpty());
        return 0;
    }
    // Nothing lost or added: the pieces joined by the delimiter give the text back, less a delimiter that
    // ends it.
    FUZZ_CHECK(!pieces.isEmpty());
    const QString joined = pieces.join(delimiter);
    FUZZ_CHECK(joined == text || (!delimiter.isEmpty() && joined + delimiter == text));
    if (limit > 0)
        FUZZ_CHECK(pieces.size() <= limit);
    if (!delimiter.isEmpty()) {
        for (qsizetype i = 0; i + 1 < pieces.size(); ++i)
            FUZZ_CHECK(!pieces.at(i).contains(delimiter));
    }
    return 0;
}
