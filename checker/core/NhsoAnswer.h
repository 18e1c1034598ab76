#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

// The answer record of one NHSO answer: one text field per top-level member of a JSON object
// body, in the answer's order. Any other body leaves the record closed.
class NhsoAnswer
{
public:
    // Field texts are cut after this many characters, as the answer's dataset holds them.
    static constexpr int FieldSize = 255;
    // The status log shows the indented text while it is at most IndentedGrowth times the size of
    // the body plus IndentedAllowance bytes (UTF-8). Normal answers, a few levels deep, grow two to
    // four times, and even a 1 MiB array of one-digit numbers six levels down grows fourteen times;
    // indentation grows with depth, so an answer hundreds of levels deep would grow a thousandfold.
    static constexpr int IndentedGrowth = 16;
    static constexpr int IndentedAllowance = 64 * 1024;

    NhsoAnswer() = default;
    explicit NhsoAnswer(const QByteArray& body) { load(body); }

    // Opens the record when the body is a JSON object (UTF-8); closes it otherwise.
    void load(const QByteArray& body);
    void close();
    bool isOpen() const { return m_open; }

    QStringList fieldNames() const;
    // Name lookup ignores case, as the dataset's does. Raises EDatabaseError
    // "Field '<name>' not found" (or the closed-dataset error when the record is closed).
    QString fieldByName(const QString& name) const;
    bool hasField(const QString& name) const;

    // The whole answer, parsed; raises EDatabaseError when the record is closed.
    const nlohmann::ordered_json& json() const;
    // The parsed value of one field, looked up as fieldByName does, with its errors.
    const nlohmann::ordered_json& memberByName(const QString& name) const;
    // The whole answer as indented JSON text: four blanks per level, CRLF line ends.
    QString indentedText() const;
    // The whole answer as the status log shows it: the indented text or, when that would pass the
    // bound above, received (the answer as it came). The indented size is measured first, up to the
    // bound, so the text of a deeply nested answer is never built.
    QString loggedText(const QString& received) const;

private:
    void requireOpen() const;

    bool m_open = false;
    quint64 m_bodySize = 0;
    nlohmann::ordered_json m_json;
    QStringList m_names;
    QStringList m_texts;
};

// Compact JSON text: no blanks, members in order, '"', '\\' and '/' escaped with a backslash,
// control characters as JSON escapes, every other character as itself.
QString compactJsonText(const nlohmann::ordered_json& value);
// Indented JSON text as NhsoAnswer::indentedText() writes it, for any value.
QString indentedJsonText(const nlohmann::ordered_json& value);
// A value as text: a string's own characters; any other value as its compact JSON text.
QString jsonValueText(const nlohmann::ordered_json& value);

// Parses text and returns the value of its top-level member name as jsonValueText gives it.
// Raises EJSONException "Value '<name>' not found" when the text is no JSON object or lacks
// the member. Nothing is kept between calls.
QString GetJSONText(const QString& text, const QString& name);

// The first entry of an answer's serviceHistories.
struct ServiceHistoryEntry
{
    bool found = false;          // false: no usable first entry
    bool severalEntries = false; // the history is an array of more than one entry
    QString hospitalCode;        // first member of the object that opens the entry
    QString serviceDateTime;
    QString entryText;           // the entry as compact JSON text
};

// Reads the first entry of the parsed answer's serviceHistories (never the 255-character field
// text), so an entry of any length is read whole. The history is an array of entries, or one
// entry as an object. An entry must be an object whose first member holds an object; anything
// else, an empty history or one that is neither gives an entry with found false.
// The date-time of the first of several entries is its member serviceDateTime. That of a lone
// entry is the first member after the opening object whose value is a string, whatever its name,
// cut at the value's first comma; without one the entry is not found.
// The entry's claimCode is left to the caller, to be looked up in entryText (GetJSONText) after
// the date-time has been read.
// Raises EDatabaseError when the answer lacks serviceHistories, and EJSONException
// "Value 'serviceDateTime' not found" when the first of several entries lacks serviceDateTime.
ServiceHistoryEntry readFirstServiceHistory(const NhsoAnswer& answer);
