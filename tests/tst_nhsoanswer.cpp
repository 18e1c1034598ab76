/*
 * Tests NhsoAnswer, which parses an answer body as one UTF-8 JSON object, and the functions
 * GetJSONText and readFirstServiceHistory that read from it. An open answer keeps its top-level
 * members in received order, finds them by name without regard to case, and gives each as text:
 * strings unescaped, booleans as T or F, nested values as compact JSON, all cut to 255 characters.
 * A closed answer or a missing name raises EDatabaseError, a value missing from an entry raises
 * EJSONException, and raisedMessage captures those messages. The history rows fix which entry,
 * hospital code and date-time readFirstServiceHistory picks.
 */
#include "Errors.h"
#include "NhsoAnswer.h"

#include <QtTest>

namespace {

// Copies the literal's bytes up to its first zero byte.
QByteArray utf8(const char* text)
{
    return QByteArray(text);
}

// The message of the AppException that action raises, or "" when it raises none.
template<typename Exception, typename Action>
QString raisedMessage(Action action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.message();
    }
    // Exceptions of any other type propagate and fail the test.
    return QString();
}

// An answer of about size bytes whose member "n" holds one-digit numbers at the given level of
// indentation (the answer's members are at level 1), in arrays nested one in another.
QByteArray numbersAtLevel(int level, qsizetype size)
{
    // level - 1 opening brackets put the numbers at the given level, the object itself being level
    // 1.
    const QByteArray open = R"({"statusMessage":"ok","n":)" + QByteArray(level - 1, '[');
    const QByteArray close = QByteArray(level - 1, ']') + '}';
    // Fills the space left with "0," pairs and a final '0' so no comma trails; for level 20 and
    // size 100, open is 45 bytes and close 20, so 17 pairs plus the '0' make exactly 100.
    return open + QByteArray("0,").repeated((size - open.size() - close.size()) / 2) + '0' + close;
}

} // namespace

class TestNhsoAnswer : public QObject
{
    Q_OBJECT

private slots:
    void fieldTexts_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("string") << utf8(R"("ยืนยันตัวตนแล้ว")") << QString::fromUtf8("ยืนยันตัวตนแล้ว");
        QTest::newRow("string escapes undone") << utf8("\"a\\\"b\\\\c\\/d\\u0e01\\n\"") << QString::fromUtf8("a\"b\\c/dก\n");
        QTest::newRow("integer") << utf8("-42") << QStringLiteral("-42");
        // Integers past 64 bits come back digit for digit.
        QTest::newRow("large integer") << utf8("12345678901234567890") << QStringLiteral("12345678901234567890");
        QTest::newRow("fraction") << utf8("1.5") << QStringLiteral("1.5");
        // Booleans come out as T and F, null as a null string.
        QTest::newRow("true") << utf8("true") << QStringLiteral("T");
        QTest::newRow("false") << utf8("false") << QStringLiteral("F");
        QTest::newRow("null") << utf8("null") << QString();
        // Empty containers are written compactly, without the blanks of the input.
        QTest::newRow("empty array") << utf8("[ ]") << QStringLiteral("[]");
        QTest::newRow("empty object") << utf8("{ }") << QStringLiteral("{}");
        // Nested values are re-emitted as compact JSON with members in input order.
        QTest::newRow("nested, order kept")
            << utf8(R"({ "z" : 1, "a" : [ true, false, null, 2.5 ], "m" : { } })")
            << QStringLiteral(R"({"z":1,"a":[true,false,null,2.5],"m":{}})");
        QTest::newRow("nested escapes and thai")
            << utf8("[ \"ก\\\"q\\\\b/s\", \"\\b\\t\\n\\f\\r\", \"\\u0001\", \"x\\u007fy\", {\"ชื่อ/name\":\"โรงพยาบาล\"} ]")
            << QString::fromUtf8("[\"ก\\\"q\\\\b\\/s\",\"\\b\\t\\n\\f\\r\",\"\\u0001\",\"x\x7f" "y\",{\"ชื่อ\\/name\":\"โรงพยาบาล\"}]");
        // The cut counts characters, not bytes: 300 Thai characters become 255.
        QTest::newRow("cut after 255 characters")
            << QByteArray('"' + QString(300, QChar(0x0e01)).toUtf8() + '"') << QString(255, QChar(0x0e01));
        // The compact text of a nested value is cut too: the bracket and quote plus 253 x make
        // 255, losing the closing quote and bracket.
        QTest::newRow("nested text cut")
            << QByteArray("[\"" + QByteArray(260, 'x') + "\"]") << QString(QStringLiteral("[\"") + QString(253, 'x'));
    }

    void fieldTexts()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, text);
        // Each value is the second member of an object, so the rows also check that names come
        // back in order.
        const NhsoAnswer answer(R"({"first":"x","member":)" + value + "}");
        QVERIFY(answer.isOpen());
        QCOMPARE(answer.fieldNames(), (QStringList{QStringLiteral("first"), QStringLiteral("member")}));
        QCOMPARE(answer.fieldByName(QStringLiteral("member")), text);
    }

    void membersKeepTheAnswerOrder()
    {
        // Order follows the body, not alphabetic or hash order.
        const NhsoAnswer answer(R"({"statusMessage":"m","statusAuthen":"T","aaa":1,"serviceHistories":[]})");
        QCOMPARE(answer.fieldNames(), (QStringList{QStringLiteral("statusMessage"), QStringLiteral("statusAuthen"),
                                                   QStringLiteral("aaa"), QStringLiteral("serviceHistories")}));
    }

    void bodiesThatLeaveTheRecordClosed_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("blanks") << QByteArray("  \r\n");
        QTest::newRow("html") << QByteArray("<html>Bad Gateway</html>");
        QTest::newRow("cut short") << QByteArray(R"({"statusAuthen":"T")");
        QTest::newRow("trailing text") << QByteArray(R"({"statusAuthen":"T"} x)");
        // A top-level array or scalar closes the answer; only an object opens it.
        QTest::newRow("array") << QByteArray(R"([{"statusAuthen":"T"}])");
        QTest::newRow("string") << QByteArray(R"("T")");
        QTest::newRow("null") << QByteArray("null");
        // Bytes that are not valid UTF-8 close the answer rather than being decoded another way.
        QTest::newRow("tis620 bytes") << QByteArray("{\"statusMessage\":\"\xc1\xd2\"}");
        // Nesting 100,000 levels deep is refused and closes the answer.
        QTest::newRow("nested too deep") << QByteArray("{\"a\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}");
    }

    void bodiesThatLeaveTheRecordClosed()
    {
        QFETCH(QByteArray, body);
        NhsoAnswer answer(R"({"statusAuthen":"T"})");
        QVERIFY(answer.isOpen());
        // A failed load closes the answer, so members from the earlier body disappear.
        answer.load(body);
        QVERIFY(!answer.isOpen());
        QVERIFY(!answer.hasField(QStringLiteral("statusAuthen")));
        // On a closed answer the closed-dataset message is raised, not the not-found one.
        QCOMPARE(raisedMessage<EDatabaseError>([&] { answer.fieldByName(QStringLiteral("statusAuthen")); }),
                 QStringLiteral("Cannot perform this operation on a closed dataset"));
    }

    void fieldLookup()
    {
        const NhsoAnswer answer(R"({"statusAuthen":"T","serviceHistories":[]})");
        // Names match without regard to case.
        QCOMPARE(answer.fieldByName(QStringLiteral("STATUSAUTHEN")), QStringLiteral("T"));
        QVERIFY(answer.hasField(QStringLiteral("serviceHistories")));
        QVERIFY(!answer.hasField(QStringLiteral("statusMessage")));
        // A missing name raises EDatabaseError naming the field as it was asked for.
        QCOMPARE(raisedMessage<EDatabaseError>([&] { answer.fieldByName(QStringLiteral("statusMessage")); }),
                 QStringLiteral("Field 'statusMessage' not found"));
    }

    void indentedText()
    {
        const NhsoAnswer answer(utf8(R"({"statusAuthen":"T","n":12,"ok":true,"none":null,)"
                                     R"("h":[{"hospital":{"hcode":"10669"},"claimCode":"EP1"},[],[1,2]],)"
                                     "\"e\":{},\"u\":\"ก/x\\\"\\n\"}"));
        const QString expected = QString::fromUtf8("{\r\n"
                                                   "    \"statusAuthen\": \"T\",\r\n"
                                                   "    \"n\": 12,\r\n"
                                                   "    \"ok\": true,\r\n"
                                                   "    \"none\": null,\r\n"
                                                   "    \"h\": [\r\n"
                                                   "        {\r\n"
                                                   "            \"hospital\": {\r\n"
                                                   "                \"hcode\": \"10669\"\r\n"
                                                   "            },\r\n"
                                                   "            \"claimCode\": \"EP1\"\r\n"
                                                   "        },\r\n"
                                                   "        [],\r\n"
                                                   "        [\r\n"
                                                   "            1,\r\n"
                                                   "            2\r\n"
                                                   "        ]\r\n"
                                                   "    ],\r\n"
                                                   "    \"e\": {},\r\n"
                                                   "    \"u\": \"ก\\/x\\\"\\n\"\r\n"
                                                   "}");
        // Four spaces per level, CRLF line ends, a blank after each colon, empty containers kept
        // as {} and [], and '/' escaped as in the compact form.
        QCOMPARE(answer.indentedText(), expected);
        // An empty object stays on one line.
        QCOMPARE(NhsoAnswer("{}").indentedText(), QStringLiteral("{}"));
    }

    // Indentation grows with depth: the log keeps the indented text of answers a few levels deep,
    // even large ones, and takes the answer as received where indenting would multiply it.
    void loggedText_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("indented");
        QTest::newRow("a few levels")
            << utf8(R"({"statusAuthen":"T","statusMessage":"ok","serviceHistories":[{"hospital":{"hcode":"10669"},)"
                    R"("serviceDateTime":"2025-09-30T08:15:00","claimCode":"EP0000000001"}]})")
            << true;
        QTest::newRow("small, 20 levels") << numbersAtLevel(20, 100) << true;
        QTest::newRow("1 MiB, 6 levels") << numbersAtLevel(6, 1024 * 1024) << true;
        // The same size two levels deeper is logged as received, so the choice depends on size and
        // depth together.
        QTest::newRow("1 MiB, 8 levels") << numbersAtLevel(8, 1024 * 1024) << false;
        // Deep nesting is logged as received even in a small body.
        QTest::newRow("small, 1,000 levels") << numbersAtLevel(1000, 2100) << false;
        QTest::newRow("1 MiB, 1,000 levels") << numbersAtLevel(1000, 1024 * 1024) << false;
    }

    void loggedText()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, indented);
        const NhsoAnswer answer(body);
        QVERIFY(answer.isOpen());
        const QString received = QString::fromUtf8(body);
        // Each row expects either the whole indented text or the received text passed in,
        // unchanged.
        if (indented)
            QCOMPARE(answer.loggedText(received), answer.indentedText());
        else
            QCOMPARE(answer.loggedText(received), received);
    }

    void getJsonText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        // One entry serves every row; the raw strings keep its escapes for GetJSONText to undo.
        const QString entry = QString::fromUtf8(
            R"({"hospital":{"hcode":"10669"},"serviceDateTime":"2025-09-30T08:15:00","claimCode":"EP\/1\u0e01",)"
            R"("n":7,"b":false,"z":null,"list":[1,"a/b"]})");
        QTest::newRow("string unescaped") << entry << QStringLiteral("claimCode") << QString::fromUtf8("EP/1ก");
        QTest::newRow("date-time") << entry << QStringLiteral("serviceDateTime") << QStringLiteral("2025-09-30T08:15:00");
        QTest::newRow("number") << entry << QStringLiteral("n") << QStringLiteral("7");
        // Unlike field texts, booleans and null come back as their JSON words.
        QTest::newRow("false") << entry << QStringLiteral("b") << QStringLiteral("false");
        QTest::newRow("null") << entry << QStringLiteral("z") << QStringLiteral("null");
        // Containers come back as compact JSON with '/' escaped.
        QTest::newRow("object") << entry << QStringLiteral("hospital") << QStringLiteral(R"({"hcode":"10669"})");
        QTest::newRow("array") << entry << QStringLiteral("list") << QStringLiteral(R"([1,"a\/b"])");
    }

    void getJsonText()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QCOMPARE(GetJSONText(text, name), value);
    }

    void getJsonTextErrors_data()
    {
        QTest::addColumn<QString>("text");
        // Lookup is by exact case and at the top level only: claimcode and the nested claimCode do
        // not match.
        QTest::newRow("member missing") << QStringLiteral(R"({"claimcode":"EP1","hospital":{"claimCode":"EP2"}})");
        QTest::newRow("cut entry") << QStringLiteral("{\"hospital\":{\"hcode\":\"10669\"},\"claimCode\":\"EP1");
        QTest::newRow("not JSON") << QStringLiteral("claimCode");
        // Text that is not a whole JSON object, an array included, raises the same not-found
        // message.
        QTest::newRow("array") << QStringLiteral(R"([{"claimCode":"EP1"}])");
        QTest::newRow("empty") << QString();
    }

    void getJsonTextErrors()
    {
        QFETCH(QString, text);
        QCOMPARE(raisedMessage<EJSONException>([&] { GetJSONText(text, QStringLiteral("claimCode")); }),
                 QStringLiteral("Value 'claimCode' not found"));
    }

    void firstServiceHistory_data()
    {
        QTest::addColumn<QByteArray>("histories");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("several");
        QTest::addColumn<QString>("hospitalCode");
        QTest::addColumn<QString>("dateTime");
        QTest::addColumn<QString>("claimCode");

        const QByteArray site = R"({"hospital":{"hcode":"10669","hname":"x"},"serviceDateTime":"2025-09-30 08:15:00",)"
                                R"("claimCode":"EP0000000001"})";
        const QByteArray other = R"({"hospital":{"hcode":"11111"},"serviceDateTime":"2025-09-29 10:00:00",)"
                                 R"("claimCode":"EP0000000002"})";
        const QString siteTime = QStringLiteral("2025-09-30 08:15:00");
        // several is set when the history holds more than one entry.
        QTest::newRow("one entry") << "[" + site + "]" << true << false << "10669" << siteTime << "EP0000000001";
        QTest::newRow("two entries") << "[" + site + "," + other + "]" << true << true << "10669" << siteTime
                                     << "EP0000000001";
        // The first entry is taken whatever its hospital.
        QTest::newRow("first entry of another hospital")
            << "[" + other + "," + site + "]" << true << true << "11111" << "2025-09-29 10:00:00" << "EP0000000002";
        // The entry text is not cut at 255 characters: the claim code after the long name is still
        // found.
        QTest::newRow("first entry over 255 characters")
            << "[{\"hospital\":{\"hcode\":\"10669\",\"hname\":\"" + QString(300, QChar(0x0e01)).toUtf8()
                   + "\"},\"serviceDateTime\":\"2025-09-30 08:15:00\",\"claimCode\":\"EP0000000001\"}," + other + "]"
            << true << true << "10669" << siteTime << "EP0000000001";
        // A history that is one object is read as a lone entry.
        QTest::newRow("history as one object") << site << true << false << "10669" << siteTime << "EP0000000001";
        // The hospital code is read as a JSON string value, so a colon or comma inside it is kept.
        QTest::newRow("code holding colon and comma")
            << QByteArray(R"([{"h":{"hcode":"10:669,1"},"serviceDateTime":"d","claimCode":"EP1"}])") << true << false
            << "10:669,1" << "d" << "EP1";
        // A numeric code comes back as its digits.
        QTest::newRow("numeric code") << QByteArray(R"([{"h":{"hcode":10669},"serviceDateTime":"d","claimCode":"EP1"}])")
                                      << true << false << "10669" << "d" << "EP1";

        // A lone entry's date-time is the string member after the opening object, by place, not by name.
        QTest::newRow("one entry, date-time named otherwise")
            << QByteArray(R"([{"h":{"hcode":"10669"},"serviceDate":"2025-09-30 08:15:00","claimCode":"EP1"}])") << true
            << false << "10669" << siteTime << "EP1";
        // For a lone entry the date-time stops at its first comma.
        QTest::newRow("one entry, date-time cut at a comma")
            << QByteArray(R"([{"h":{"hcode":"10669"},"serviceDateTime":"2025-09-30 08:15:00,5","claimCode":"EP1"}])")
            << true << false << "10669" << siteTime << "EP1";
        // With several entries the date-time is found by name and kept whole.
        QTest::newRow("two entries, date-time by name and whole")
            << QByteArray(R"([{"h":{"hcode":"10669"},"n":1,"serviceDateTime":"2025-09-30 08:15:00,5","claimCode":"EP1"},)"
                          R"({"h":{"hcode":"11111"}}])")
            << true << true << "10669" << "2025-09-30 08:15:00,5" << "EP1";
        // Numbers and null are skipped in the search for that string member.
        QTest::newRow("one entry, number and null passed over")
            << QByteArray(R"([{"h":{"hcode":"10669"},"n":7,"z":null,"when":"2025-09-30 08:15:00","claimCode":"EP1"}])")
            << true << false << "10669" << siteTime << "EP1";
        // Objects and arrays are skipped whole, so strings inside them are not taken.
        QTest::newRow("one entry, object and array passed over whole")
            << QByteArray(R"([{"h":{"hcode":"10669"},"s":{"code":"PG0060001"},"items":["x",[2]],)"
                          R"("serviceDateTime":"2025-09-30 08:15:00","claimCode":"EP1"}])")
            << true << false << "10669" << siteTime << "EP1";
        // With no member after the nested object the entry is not found.
        QTest::newRow("one entry, nothing after the opening object")
            << QByteArray(R"([{"h":{"hcode":"10669","claimCode":"EP1"}}])") << false << false << "" << "" << "";
        QTest::newRow("one entry, no string after the opening object")
            << QByteArray(R"([{"h":{"hcode":"10669"},"n":7,"ok":true}])") << false << false << "" << "" << "";

        // Empty, text and null histories give no entry.
        QTest::newRow("empty history") << QByteArray("[]") << false << false << "" << "" << "";
        QTest::newRow("empty object as history") << QByteArray("{}") << false << false << "" << "" << "";
        QTest::newRow("history a text") << QByteArray(R"("none")") << false << false << "" << "" << "";
        QTest::newRow("history null") << QByteArray("null") << false << false << "" << "" << "";
        // The entry's first member must be an object, whose hcode gives the hospital code.
        QTest::newRow("entry without nested object")
            << QByteArray(R"([{"hcode":"10669","serviceDateTime":"d","claimCode":"EP1"}])") << false << false << ""
            << "" << "";
        QTest::newRow("object history without nested object")
            << QByteArray(R"({"hcode":"10669","serviceDateTime":"d","claimCode":"EP1"})") << false << false << ""
            << "" << "";
        // A nested object anywhere but first does not count.
        QTest::newRow("nested object not first")
            << QByteArray(R"([{"serviceDateTime":"d","h":{"hcode":"10669"},"claimCode":"EP1"}])") << false << false
            << "" << "" << "";
        // An empty nested object has no code and gives no entry.
        QTest::newRow("empty nested object") << QByteArray(R"([{"h":{},"serviceDateTime":"d","claimCode":"EP1"}])")
                                             << false << false << "" << "" << "";
        // Only the first entry is examined; one that is not an object is not skipped past.
        QTest::newRow("entry not an object") << QByteArray(R"(["10669",{"h":{"hcode":"10669"}}])") << false << false
                                             << "" << "" << "";
    }

    void firstServiceHistory()
    {
        QFETCH(QByteArray, histories);
        QFETCH(bool, found);
        QFETCH(bool, several);
        QFETCH(QString, hospitalCode);
        QFETCH(QString, dateTime);
        QFETCH(QString, claimCode);
        const NhsoAnswer answer(R"({"statusAuthen":"T","serviceHistories":)" + histories + "}");
        QVERIFY(answer.isOpen());
        const ServiceHistoryEntry entry = readFirstServiceHistory(answer);
        QCOMPARE(entry.found, found);
        QCOMPARE(entry.severalEntries, several);
        QCOMPARE(entry.hospitalCode, hospitalCode);
        QCOMPARE(entry.serviceDateTime, dateTime);
        // The claim code is read through GetJSONText on the entry text, the way the visit check
        // reads it.
        if (found)
            QCOMPARE(GetJSONText(entry.entryText, QStringLiteral("claimCode")), claimCode);
    }

    void firstServiceHistoryDateTimeAndText()
    {
        const NhsoAnswer answer(R"({"serviceHistories":[{"hospital":{"hcode":"10669"},)"
                                R"("serviceDateTime":"2025-09-30T08:15:00","claimCode":"EP\/1"}]})");
        const ServiceHistoryEntry entry = readFirstServiceHistory(answer);
        QCOMPARE(entry.serviceDateTime, QStringLiteral("2025-09-30T08:15:00"));
        QCOMPARE(GetJSONText(entry.entryText, QStringLiteral("claimCode")), QStringLiteral("EP/1"));
        // The entry text is the entry's compact JSON with '/' escaped, which GetJSONText reads
        // back as EP/1.
        QCOMPARE(entry.entryText, QStringLiteral(R"({"hospital":{"hcode":"10669"},"serviceDateTime":"2025-09-30T08:15:00",)"
                                                 R"("claimCode":"EP\/1"})"));
    }

    void firstServiceHistoryErrors_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // A missing serviceHistories member is a field error from the answer itself.
        QTest::newRow("no history") << QByteArray(R"({"statusAuthen":"T"})")
                                    << QStringLiteral("Field 'serviceHistories' not found");
        // A lone entry without claimCode is still found; looking up its claim code is what fails.
        QTest::newRow("no claim code")
            << QByteArray(R"({"serviceHistories":[{"h":{"hcode":"10669"},"serviceDateTime":"d"}]})")
            << QStringLiteral("Value 'claimCode' not found");
        // With two entries the date-time is sought by name, so its absence raises.
        QTest::newRow("no date-time")
            << QByteArray(R"({"serviceHistories":[{"h":{"hcode":"10669"},"claimCode":"EP1"},{}]})")
            << QStringLiteral("Value 'serviceDateTime' not found");
    }

    // The first entry read, then its claim code looked up in the entry text as the visit check does.
    void firstServiceHistoryErrors()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        const NhsoAnswer answer(body);
        QString raised;
        try {
            const ServiceHistoryEntry entry = readFirstServiceHistory(answer);
            QVERIFY(entry.found);
            GetJSONText(entry.entryText, QStringLiteral("claimCode"));
        } catch (const AppException& e) {
            raised = e.message();
            // Messages starting with Field must come from EDatabaseError, all others from another
            // AppException type.
            const bool datasetError = dynamic_cast<const EDatabaseError*>(&e) != nullptr;
            QCOMPARE(datasetError, message.startsWith(QLatin1String("Field")));
        }
        // A body that raises nothing leaves raised empty and fails here.
        QCOMPARE(raised, message);
    }
};

// No application with widgets is needed, since NhsoAnswer has no window.
QTEST_GUILESS_MAIN(TestNhsoAnswer)
#include "tst_nhsoanswer.moc"
