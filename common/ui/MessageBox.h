#pragma once

#include <QString>
#include <functional>

class QWidget;

// Every modal box of both programs goes through here, so tests can see the exact words
// and need no screen to click a box away.
namespace MessageBox {

enum class Icon { None, Information, Warning, Stop };

struct Shown
{
    QString title;
    QString text;
    Icon icon = Icon::None;
};

// A modal box with one OK button.
void show(QWidget* parent, const QString& title, const QString& text, Icon icon);

// The platform's plain box (title: the program's title, no icon, one OK button).
void showMessage(const QString& text);

// Tests: boxes are recorded instead of shown. The hook, when set, runs while the box would be
// on the screen, so a test can let timers fire "inside" the modal wait.
void setRecordOnly(bool recordOnly);
bool recordOnly();
void setHook(std::function<void(const Shown&)> hook);
QList<Shown> shown();
QStringList shownTexts();
void clearShown();

} // namespace MessageBox
