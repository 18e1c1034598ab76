/*
 * The label holds the count: each tick lowers it, and at "0" the timer stops, the checker starts
 * and, if the box is still ticked, counting restarts from the set number.
 */
#include "Countdown.h"

#include "Application.h"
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
    if (m_view.autoCheckTicked()) {
        m_view.setNumberCaption(m_view.setNumberText());
        m_timer.setOn(true);
    } else {
        m_timer.setOn(false);
    }
}

void Countdown::tick()
{
    const qint32 count = StrToInt(m_view.numberCaption());
    // Subtracting in unsigned wraps instead of overflowing: 5 gives 4, and the lowest qint32 gives
    // the highest.
    const qint32 next = static_cast<qint32>(static_cast<quint32>(count) - 1u);
    m_view.setNumberCaption(QString::number(next));
    if (m_view.numberCaption() != QLatin1String("0"))
        return;

    m_timer.setOn(false);
    m_starter.open(checkerPath());
    // Lets a waiting untick land before the box is read again.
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
