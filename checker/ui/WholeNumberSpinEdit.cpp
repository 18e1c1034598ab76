/*
 * Keeps either a signed 64-bit number or an empty state in m_value and m_empty, and the line edit
 * only displays that state. Typed text is never checked keystroke by keystroke. When editing
 * finishes, commit passes the text to setText, which either takes it or, if it is not a number,
 * redraws the last state. stepBy commits first and then steps from the committed value. Every
 * change of state ends in showState.
 */
#include "WholeNumberSpinEdit.h"

#include "StrToInt.h"

#include <QLineEdit>
#include <limits>

WholeNumberSpinEdit::WholeNumberSpinEdit(QWidget* parent)
    : QAbstractSpinBox(parent)
{
    setKeyboardTracking(false);
    connect(this, &QAbstractSpinBox::editingFinished, this, &WholeNumberSpinEdit::commit);
    showState();
}

qint64 WholeNumberSpinEdit::value() const
{
    return m_empty ? 0 : m_value;
}

void WholeNumberSpinEdit::setValue(qint64 value)
{
    // Going from empty to 0 counts as a change, so valueChanged fires even though value() was
    // already 0.
    const bool changed = m_empty || value != m_value;
    m_value = value;
    m_empty = false;
    showState();
    if (changed)
        emit valueChanged(m_value);
}

bool WholeNumberSpinEdit::setText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        m_empty = true;
        showState();
        return true;
    }
    const std::optional<qint64> number = tryStrToInt64(trimmed);
    // showState overwrites the rejected text with the kept state.
    if (!number) {
        showState();
        return false;
    }
    setValue(*number);
    return true;
}

void WholeNumberSpinEdit::commit()
{
    setText(lineEdit()->text());
}

void WholeNumberSpinEdit::stepBy(int steps)
{
    // Commits the typed text first so the step applies to it: typing 7 and pressing up gives 8.
    commit();
    const qint64 from = value();
    qint64 to = 0;
    // Clamps instead of wrapping: the maximum minus 1, stepped by +5, gives the maximum.
    if (__builtin_add_overflow(from, static_cast<qint64>(steps), &to))
        to = steps > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    setValue(to);
    selectAll();
}

QValidator::State WholeNumberSpinEdit::validate(QString&, int&) const
{
    // Anything may be typed; the text is judged when the edit ends.
    return QValidator::Acceptable;
}

void WholeNumberSpinEdit::fixup(QString& input) const
{
    input = m_empty ? QString() : QString::number(m_value);
}

QAbstractSpinBox::StepEnabled WholeNumberSpinEdit::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    StepEnabled enabled = StepNone;
    // An empty box can step both ways, starting from 0.
    if (m_empty || m_value < std::numeric_limits<qint64>::max())
        enabled |= StepUpEnabled;
    if (m_empty || m_value > std::numeric_limits<qint64>::min())
        enabled |= StepDownEnabled;
    return enabled;
}

void WholeNumberSpinEdit::showState()
{
    const QString text = m_empty ? QString() : QString::number(m_value);
    // Leaves the line edit alone when it already shows this text.
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
}
