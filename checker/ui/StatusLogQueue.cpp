#include "StatusLogQueue.h"

#include <QPlainTextEdit>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <algorithm>

namespace {

// The memo text of queued lines. Within a block the lines part at line separators, which the memo
// shows, copies and gives back (toPlainText) as line breaks; blocks part at '\n'.
class BlockText
{
public:
    // A line may hold line breaks of its own (CR LF, CR or LF).
    void addEntry(QStringView entry)
    {
        qsizetype start = 0;
        for (qsizetype i = 0; i < entry.size(); ++i) {
            const QChar c = entry[i];
            if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
                continue;
            addLine(entry.sliced(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < entry.size() && entry[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
        addLine(entry.sliced(start));
    }

    QString take() { return std::move(m_text); }

private:
    void addLine(QStringView line)
    {
        while (line.size() > StatusLogQueue::BlockChars) {
            const qsizetype cut = pieceLength(line);
            addPiece(line.first(cut));
            line = line.sliced(cut);
        }
        addPiece(line);
    }

    // Pieces part only where one character as the reader sees it (a grapheme cluster, such as a
    // Thai consonant with its vowel and tone marks) ends and the next begins.
    static qsizetype pieceLength(QStringView line)
    {
        constexpr qsizetype most = StatusLogQueue::BlockChars;
        const qsizetype blank = line.first(most).lastIndexOf(QLatin1Char(' '));
        if (blank >= most * 3 / 4 && clusterStart(line, blank + 1) == blank + 1)
            return blank + 1;
        if (const qsizetype cut = clusterStart(line, most); cut > 0)
            return cut;
        // One cluster longer than a block is cut between characters, never between the two
        // halves of a character outside the BMP.
        if (line[most - 1].isHighSurrogate() && line[most].isLowSurrogate())
            return most - 1;
        return most;
    }

    // The start of the grapheme cluster that holds the character at limit (limit itself when a
    // cluster starts there), or 0 when that cluster starts at the start of the line. Only a window
    // before limit is read, widened while the cluster reaches back past it, so a long line costs
    // time in proportion to its length.
    static qsizetype clusterStart(QStringView line, qsizetype limit)
    {
        const qsizetype end = std::min(line.size(), limit + 2); // the whole character at limit
        for (qsizetype reach = 64;; reach *= 2) {
            qsizetype from = std::max<qsizetype>(0, limit - reach);
            if (from > 0 && line[from].isLowSurrogate())
                --from;
            // Regional indicators pair up into flags counted from the start of their run.
            while (from >= 2 && isRegionalIndicator(line, from - 2))
                from -= 2;
            const QStringView window = line.sliced(from, end - from);
            QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window.data(), window.size());
            finder.setPosition(limit - from);
            const qsizetype start = finder.isAtBoundary() ? limit - from : finder.toPreviousBoundary();
            // The window's own start is a boundary only to the finder.
            if (start > 0 || from == 0)
                return from + start;
        }
    }

    static bool isRegionalIndicator(QStringView line, qsizetype at)
    {
        if (!line[at].isHighSurrogate() || !line[at + 1].isLowSurrogate())
            return false;
        const char32_t c = QChar::surrogateToUcs4(line[at], line[at + 1]);
        return c >= 0x1F1E6 && c <= 0x1F1FF;
    }

    void addPiece(QStringView piece)
    {
        if (m_lines > 0) {
            if (m_lines >= StatusLogQueue::LinesPerBlock || m_chars + 1 + piece.size() > StatusLogQueue::BlockChars) {
                m_text += QLatin1Char('\n');
                m_lines = 0;
                m_chars = 0;
            } else {
                m_text += QChar::LineSeparator;
                ++m_chars;
            }
        }
        m_text += piece;
        ++m_lines;
        m_chars += piece.size();
    }

    QString m_text;
    int m_lines = 0;      // in the block being filled
    qsizetype m_chars = 0; // of the block being filled
};

QString memoText(const QStringList& entries)
{
    BlockText text;
    for (const QString& entry : entries)
        text.addEntry(entry);
    return text.take();
}

} // namespace

StatusLogQueue::StatusLogQueue(QPlainTextEdit* memo, QObject* parent)
    : QObject(parent)
    , m_memo(memo)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(FlushIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &StatusLogQueue::flush);
}

void StatusLogQueue::append(const QString& line)
{
    flush();
    m_memo->appendPlainText(memoText({line}));
}

void StatusLogQueue::queue(const QString& line)
{
    m_pending.append(line);
    if (!m_timer->isActive())
        m_timer->start();
}

void StatusLogQueue::flush()
{
    m_timer->stop();
    if (m_pending.isEmpty())
        return;
    const QString text = memoText(m_pending);
    m_pending.clear();
    m_memo->appendPlainText(text);
}
