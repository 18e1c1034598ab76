#pragma once

#include "ProgramStarter.h"

#include <QStringList>
#include <functional>

// Records the start requests instead of starting anything; the hook runs inside each request.
class RecordingStarter : public ProgramStarter
{
public:
    void open(const QString& path) override
    {
        paths.append(path);
        if (onOpen)
            onOpen(path);
    }

    QStringList paths;
    std::function<void(const QString&)> onOpen;
};
