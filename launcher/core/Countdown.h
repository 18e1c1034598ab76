#pragma once

#include <QString>

class ProgramStarter;
class TickTimer;

// What the countdown reads and writes on its window. The count itself lives only in the label.
class CountdownView
{
public:
    virtual ~CountdownView() = default;
    virtual QString numberCaption() const = 0;
    virtual void setNumberCaption(const QString& caption) = 0;
    virtual QString setNumberText() const = 0;
    virtual bool autoCheckTicked() const = 0;
    // Lets the window handle what is waiting, such as a click on the box or a close request.
    virtual void processMessages() = 0;
};

// The checker's file name beside the launcher.
QString checkerFileName();

// The launcher's countdown: while the box is ticked, each tick lowers the number in the label and
// the checker is started whenever it reaches "0"; the next cycle counts from the set number.
class Countdown
{
public:
    Countdown(CountdownView& view, TickTimer& timer, ProgramStarter& starter);

    // The box was ticked or unticked (by the user or by code).
    void boxClicked();

    // One tick. A label that is no integer raises EConvertError and leaves label and timer as they
    // are, so every further tick raises it again until the number is mended.
    void tick();

    // The checker beside the launcher's executable.
    static QString checkerPath();

private:
    CountdownView& m_view;
    TickTimer& m_timer;
    ProgramStarter& m_starter;
};
