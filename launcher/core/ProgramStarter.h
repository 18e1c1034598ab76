#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

// Starts another program as a process of its own, the way the shell's "Open" verb does: no
// arguments, no working folder of its own, no waiting, and the outcome is not looked at.
class ProgramStarter
{
public:
    virtual ~ProgramStarter() = default;
    virtual void open(const QString& path) = 0;
};

// The platform's start: ShellExecuteW on Windows, a detached process elsewhere.
class ShellStarter final : public ProgramStarter
{
public:
    // The owner window (a native handle) is only asked for on Windows, where the shell wants one.
    explicit ShellStarter(std::function<quintptr()> ownerWindow = {});

    void open(const QString& path) override;

private:
    std::function<quintptr()> m_ownerWindow;
};
