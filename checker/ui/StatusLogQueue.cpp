#include "StatusLogQueue.h"

#include <QPlainTextEdit>
#include <QTimer>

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

    static qsizetype pieceLength(QStringView line)
    {
        constexpr qsizetype most = StatusLogQueue::BlockChars;
        const qsizetype blank = line.first(most).lastIndexOf(QLatin1Char(' '));
        if (blank >= most * 3 / 4)
            return blank + 1;
        // Never between the two halves of a character outside the BMP.
        if (line[most - 1].isHighSurrogate() && line[most].isLowSurrogate())
            return most - 1;
        return most;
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
