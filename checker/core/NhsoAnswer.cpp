#include "NhsoAnswer.h"

#include "Errors.h"

#include <cstring>
#include <iterator>
#include <string>

using Json = nlohmann::ordered_json;

namespace {

// Deeper answers are taken as not JSON, so that writing them out cannot exhaust the stack.
constexpr int MaxDepth = 1024;

bool parseJson(const char* first, const char* last, Json& out)
{
    bool tooDeep = false;
    const Json::parser_callback_t watchDepth = [&tooDeep](int depth, Json::parse_event_t, Json&) {
        if (depth > MaxDepth)
            tooDeep = true;
        return !tooDeep;
    };
    out = Json::parse(first, last, watchDepth, false);
    return !out.is_discarded() && !tooDeep;
}

// Counts what the writers below would write, without keeping it. Past its limit it is full and
// the indented writer stops early, so measuring an answer costs no more than the limit, however
// large its indented text would be.
class SizeCount
{
public:
    explicit SizeCount(quint64 limit)
        : m_limit(limit)
    {
    }
    SizeCount& operator+=(char)
    {
        ++m_size;
        return *this;
    }
    SizeCount& operator+=(const char* text)
    {
        m_size += std::strlen(text);
        return *this;
    }
    SizeCount& operator+=(const std::string& text)
    {
        m_size += text.size();
        return *this;
    }
    void append(std::size_t count, char) { m_size += count; }
    bool full() const { return m_size > m_limit; }

private:
    quint64 m_limit;
    quint64 m_size = 0;
};

bool full(const std::string&)
{
    return false;
}

bool full(const SizeCount& size)
{
    return size.full();
}

template<typename Out>
void appendEscaped(Out& out, const std::string& text)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out += hex[(c >> 4) & 0xf];
                out += hex[c & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

template<typename Out>
void appendCompact(Out& out, const Json& value)
{
    switch (value.type()) {
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first)
                out += ',';
            first = false;
            appendEscaped(out, it.key());
            out += ':';
            appendCompact(out, it.value());
        }
        out += '}';
        break;
    }
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const Json& item : value) {
            if (!first)
                out += ',';
            first = false;
            appendCompact(out, item);
        }
        out += ']';
        break;
    }
    case Json::value_t::string:
        appendEscaped(out, value.get_ref<const std::string&>());
        break;
    default:
        out += value.dump();
    }
}

// Four blanks a level. Empty objects and arrays stay on their line as "{}" and "[]". Stops early,
// leaving the text unfinished, once out is full.
template<typename Out>
void appendIndented(Out& out, const Json& value, std::size_t level)
{
    if (!value.is_structured() || value.empty()) {
        appendCompact(out, value);
        return;
    }
    const bool object = value.is_object();
    out += object ? "{\r\n" : "[\r\n";
    std::size_t left = value.size();
    for (auto it = value.begin(); it != value.end() && !full(out); ++it) {
        out.append(4 * (level + 1), ' ');
        if (object) {
            appendEscaped(out, it.key());
            out += ": ";
        }
        appendIndented(out, it.value(), level + 1);
        if (--left > 0)
            out += ',';
        out += "\r\n";
    }
    out.append(4 * level, ' ');
    out += object ? '}' : ']';
}

QString memberText(const Json& object, const QString& name)
{
    if (object.is_object()) {
        const auto it = object.find(name.toStdString());
        if (it != object.end())
            return jsonValueText(*it);
    }
    throw EJSONException(QStringLiteral("Value '%1' not found").arg(name));
}

} // namespace

QString compactJsonText(const Json& value)
{
    std::string out;
    appendCompact(out, value);
    return QString::fromStdString(out);
}

QString indentedJsonText(const Json& value)
{
    std::string out;
    appendIndented(out, value, 0);
    return QString::fromStdString(out);
}

QString jsonValueText(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string&>());
    return compactJsonText(value);
}

void NhsoAnswer::load(const QByteArray& body)
{
    close();
    Json parsed;
    if (!parseJson(body.constData(), body.constData() + body.size(), parsed) || !parsed.is_object())
        return;
    m_json = std::move(parsed);
    m_bodySize = quint64(body.size());
    for (auto it = m_json.begin(); it != m_json.end(); ++it) {
        const Json& value = it.value();
        QString text;
        if (value.is_boolean())
            text = value.get<bool>() ? QStringLiteral("T") : QStringLiteral("F");
        else if (!value.is_null())
            text = jsonValueText(value);
        m_names << QString::fromStdString(it.key());
        m_texts << text.left(FieldSize);
    }
    m_open = true;
}

void NhsoAnswer::close()
{
    m_open = false;
    m_bodySize = 0;
    m_json = Json();
    m_names.clear();
    m_texts.clear();
}

QStringList NhsoAnswer::fieldNames() const
{
    requireOpen();
    return m_names;
}

QString NhsoAnswer::fieldByName(const QString& name) const
{
    requireOpen();
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return m_texts[i];
    }
    throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

bool NhsoAnswer::hasField(const QString& name) const
{
    return m_open && m_names.contains(name, Qt::CaseInsensitive);
}

const Json& NhsoAnswer::json() const
{
    requireOpen();
    return m_json;
}

QString NhsoAnswer::indentedText() const
{
    requireOpen();
    return indentedJsonText(m_json);
}

QString NhsoAnswer::loggedText(const QString& received) const
{
    requireOpen();
    SizeCount indentedSize(IndentedGrowth * m_bodySize + IndentedAllowance);
    appendIndented(indentedSize, m_json, 0);
    return indentedSize.full() ? received : indentedText();
}

const Json& NhsoAnswer::memberByName(const QString& name) const
{
    requireOpen();
    for (auto it = m_json.begin(); it != m_json.end(); ++it) {
        if (QString::fromStdString(it.key()).compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

void NhsoAnswer::requireOpen() const
{
    if (!m_open)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

QString GetJSONText(const QString& text, const QString& name)
{
    const QByteArray utf8 = text.toUtf8();
    Json parsed;
    if (!parseJson(utf8.constData(), utf8.constData() + utf8.size(), parsed))
        throw EJSONException(QStringLiteral("Value '%1' not found").arg(name));
    return memberText(parsed, name);
}

ServiceHistoryEntry readFirstServiceHistory(const NhsoAnswer& answer)
{
    const Json& histories = answer.memberByName(QStringLiteral("serviceHistories"));
    // A history that is one object rather than an array is that one entry.
    const bool single = histories.is_object();
    if (!single && (!histories.is_array() || histories.empty()))
        return {};
    const Json& entry = single ? histories : histories.front();
    if (!entry.is_object() || entry.empty())
        return {};
    const auto opening = entry.begin();
    if (!opening.value().is_object() || opening.value().empty())
        return {};

    ServiceHistoryEntry result;
    result.hospitalCode = jsonValueText(opening.value().begin().value());
    result.entryText = compactJsonText(entry);
    result.severalEntries = !single && histories.size() > 1;
    if (result.severalEntries) {
        result.serviceDateTime = memberText(entry, QStringLiteral("serviceDateTime"));
    } else {
        // A lone entry's date-time is the member after the opening object, whatever it is called,
        // up to the value's first comma, as the history's text was read. That reading took the
        // first string value after the opening object, so a member holding a number, true, false
        // or null is passed over for the next one holding a string. A member holding an object or
        // an array is passed over whole: a string inside it is never this entry's date-time.
        auto member = std::next(opening);
        while (member != entry.end() && !member.value().is_string())
            ++member;
        if (member == entry.end())
            return {};
        result.serviceDateTime = jsonValueText(member.value()).section(QLatin1Char(','), 0, 0);
    }
    result.found = true;
    return result;
}
