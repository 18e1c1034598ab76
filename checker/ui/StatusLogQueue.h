#pragma once

#include <QObject>
#include <QStringList>

class QPlainTextEdit;
class QTimer;

// The status log's writer. Lines appended one by one each cost the memo a scroll and, at the next
// event pass, a repaint; a run of thousands of visits would spend its time there, and every append
// leaves the memo's document a little larger. Queued lines reach the memo within a quarter of a
// second in one piece instead, and a few lines share one text block, shown as lines of their own,
// so a log of several hundred thousand lines stays small.
//
// The memo lays out only the blocks in view, but a block in view whole, and wrapping a long run of
// characters without a blank costs time that grows with the square of its length: one 1 MiB line
// kept the window frozen for half a minute. So no block holds more than BlockChars characters; a
// longer line goes to the memo in pieces of at most that many characters, each piece starting a
// block of its own, cut after a blank where one is near the end so that words stay whole, and
// never inside a grapheme cluster, so that a Thai consonant keeps its vowel and tone marks. Nothing
// of the line is lost, but the memo's text (toPlainText, a copy) shows the pieces as lines.
class StatusLogQueue : public QObject
{
    Q_OBJECT

public:
    static constexpr int FlushIntervalMs = 250;
    static constexpr int LinesPerBlock = 32;
    static constexpr int BlockChars = 4096;

    explicit StatusLogQueue(QPlainTextEdit* memo, QObject* parent = nullptr);

    // Adds the line now, after whatever is queued.
    void append(const QString& line);
    // Queues the line; a line may hold line breaks of its own (CR LF, CR or LF).
    void queue(const QString& line);
    void flush();

private:
    QPlainTextEdit* m_memo;
    QTimer* m_timer;
    QStringList m_pending;
};
