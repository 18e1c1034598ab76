#pragma once

#include <QString>
#include <QStringList>

// Splits text at every whole occurrence of delimiter; limit 0 means no limit, a negative limit
// gives the empty list.
QStringList SplitText(const QString& delimiter, const QString& text, int limit);
