/*
 * The timer's isActive is the only state; setOn compares with it before start or stop.
 */
#include "TickTimer.h"

#include <QTimer>

QtTickTimer::QtTickTimer(QTimer& timer)
    : m_timer(timer)
{
}

bool QtTickTimer::isOn() const
{
    return m_timer.isActive();
}

void QtTickTimer::setOn(bool on)
{
    if (on == m_timer.isActive())
        return;
    if (on)
        m_timer.start();
    else
        m_timer.stop();
}
