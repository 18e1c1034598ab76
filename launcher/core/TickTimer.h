#pragma once

class QTimer;

// The countdown's periodic tick. Switching it on starts a fresh period; switching it to the state
// it already has does nothing, so a running period is never cut short.
class TickTimer
{
public:
    virtual ~TickTimer() = default;
    virtual bool isOn() const = 0;
    virtual void setOn(bool on) = 0;
};

// The tick on a QTimer of the window. QTimer::start() restarts a running timer, hence the guard.
class QtTickTimer final : public TickTimer
{
public:
    explicit QtTickTimer(QTimer& timer);

    bool isOn() const override;
    void setOn(bool on) override;

private:
    QTimer& m_timer;
};
