// The NHSO answer record and the reading of its first service history over any answer body, as far as the
// entry's date-time.

#include "DateText.h"
#include "Errors.h"
#include "FuzzCheck.h"
#include "NhsoAnswer.h"

#include <QString>

namespace {

using Json = nlohmann::ordered_json;

Json reparsed(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return Json::parse(utf8.constData(), utf8.constData() + utf8.size(), nullptr, false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    const NhsoAnswer answer(body);
    try {
        (void)GetJSONText(QString::fromUtf8(body), QStringLiteral("statusAuthen"));
    } catch (const EJSONException&) {
    }
    if (!answer.isOpen())
        return 0;

    const QStringList names = answer.fieldNames();
    FUZZ_CHECK(names.size() == qsizetype(answer.json().size()));
    for (const QString& name : names) {
        FUZZ_CHECK(answer.hasField(name));
        FUZZ_CHECK(answer.fieldByName(name).size() <= NhsoAnswer::FieldSize);
    }
    // What the log shows and what the entry keeps are the answer itself, written out again.
    FUZZ_CHECK(reparsed(answer.indentedText()) == answer.json());
    FUZZ_CHECK(reparsed(compactJsonText(answer.json())) == answer.json());

    try {
        const ServiceHistoryEntry entry = readFirstServiceHistory(answer);
        if (entry.found) {
            const Json& histories = answer.memberByName(QStringLiteral("serviceHistories"));
            FUZZ_CHECK(reparsed(entry.entryText) == (histories.is_object() ? histories : histories.front()));
            // A lone entry's date-time ends before any comma.
            FUZZ_CHECK(entry.severalEntries || !entry.serviceDateTime.contains(QLatin1Char(',')));
            // The visit check reads the entry's date-time next.
            (void)ReadDateTimeText(entry.serviceDateTime);
        }
    } catch (const EDatabaseError&) {
    } catch (const EJSONException&) {
    } catch (const EConvertError&) {
    }
    return 0;
}
