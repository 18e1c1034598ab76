/*
 * Every box goes through show(), which appends its title, text and icon to one process-wide record
 * and then either hands it to the hook (record-only mode) or runs a modal QMessageBox with one OK
 * button. The other functions set the mode and hook, or read and clear the record.
 */
#include "MessageBox.h"

#include "ErrorBox.h"

#include <QApplication>
#include <QList>
#include <QMessageBox>

namespace {

struct State
{
    bool recordOnly = false;
    std::function<void(const MessageBox::Shown&)> hook;
    QList<MessageBox::Shown> shown;
};

State& state()
{
    // Function-local static: built on first use and shared by every caller.
    static State s;
    return s;
}

// Icon::None, and any value outside the enum, maps to NoIcon; Stop maps to Critical.
QMessageBox::Icon toQt(MessageBox::Icon icon)
{
    switch (icon) {
    case MessageBox::Icon::Information:
        return QMessageBox::Information;
    case MessageBox::Icon::Warning:
        return QMessageBox::Warning;
    case MessageBox::Icon::Stop:
        return QMessageBox::Critical;
    case MessageBox::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

namespace MessageBox {

void show(QWidget* parent, const QString& title, const QString& text, Icon icon)
{
    const Shown box{title, text, icon};
    // Recorded in both modes, so the record keeps growing until clearShown.
    state().shown.append(box);
    if (state().recordOnly) {
        if (state().hook)
            state().hook(box);
        return;
    }
    // Without an owner a box could open behind a window that stays on top.
    if (!parent)
        parent = QApplication::activeWindow();
    QMessageBox mb(toQt(icon), title, text, QMessageBox::Ok, parent);
    mb.exec();
}

void showMessage(const QString& text)
{
    show(nullptr, programTitle(), text, Icon::None);
}

void setRecordOnly(bool recordOnly)
{
    state().recordOnly = recordOnly;
}

bool recordOnly()
{
    return state().recordOnly;
}

void setHook(std::function<void(const Shown&)> hook)
{
    state().hook = std::move(hook);
}

QList<Shown> shown()
{
    return state().shown;
}

QStringList shownTexts()
{
    QStringList texts;
    for (const Shown& box : state().shown)
        texts.append(box.text);
    return texts;
}

void clearShown()
{
    state().shown.clear();
}

} // namespace MessageBox
