#include "Countdown.h"

#include "Application.h"
#include "Errors.h"
#include "ProgramStarter.h"
#include "StrToInt.h"
#include "TickTimer.h"

QString checkerFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Pelarin.exe");
#else
    return QStringLiteral("Pelarin");
#endif
}

Countdown::Countdown(CountdownView& view, TickTimer& timer, ProgramStarter& starter)
    : m_view(view)
    , m_timer(timer)
    , m_starter(starter)
{
}

void Countdown::boxClicked()
{
    // A new start of the countdown gets its own report should its number not convert.
    m_reportedFailure.reset();
    if (m_view.autoCheckTicked()) {
        m_view.setNumberCaption(m_view.setNumberText());
        m_timer.setOn(true);
    } else {
        m_timer.setOn(false);
    }
}

void Countdown::tick()
{
    const QString caption = m_view.numberCaption();
    qint32 count = 0;
    try {
        count = StrToInt(caption);
    } catch (const EConvertError&) {
        // The failure repeats every second until the user fixes the number; one box about it is
        // enough, and a second one must not open inside the first while it is on the screen.
        if (m_reportedFailure == caption)
            return;
        m_reportedFailure = caption;
        throw;
    }
    m_reportedFailure.reset();

    const qint32 next = static_cast<qint32>(static_cast<quint32>(count) - 1u);
    m_view.setNumberCaption(QString::number(next));
    if (m_view.numberCaption() != QLatin1String("0"))
        return;

    m_timer.setOn(false);
    m_starter.open(checkerPath());
    m_view.processMessages();
    if (m_view.autoCheckTicked()) {
        m_view.setNumberCaption(m_view.setNumberText());
        m_timer.setOn(true);
    }
}

QString Countdown::checkerPath()
{
    return besideExecutable(checkerFileName());
}
