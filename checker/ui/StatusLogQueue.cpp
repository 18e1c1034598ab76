#include "StatusLogQueue.h"

#include <QPlainTextEdit>
#include <QTimer>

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
    m_memo->appendPlainText(line);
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
    // Within a block the lines part at line separators, which the memo shows, copies and gives
    // back (toPlainText) as line breaks.
    QString text;
    int linesInBlock = 0;
    for (QString line : std::as_const(m_pending)) {
        line.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
        line.replace(QLatin1Char('\r'), QChar::LineSeparator);
        line.replace(QLatin1Char('\n'), QChar::LineSeparator);
        if (!text.isEmpty()) {
            if (linesInBlock >= LinesPerBlock) {
                text += QLatin1Char('\n');
                linesInBlock = 0;
            } else {
                text += QChar::LineSeparator;
            }
        }
        text += line;
        linesInBlock += 1 + int(line.count(QChar::LineSeparator));
    }
    m_pending.clear();
    m_memo->appendPlainText(text);
}
