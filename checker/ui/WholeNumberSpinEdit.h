#pragma once

#include <QAbstractSpinBox>

// A spin edit for whole numbers without bounds (the signed 64-bit range) that may also be empty.
// A text that is not a whole number is refused and the box keeps the number it had.
class WholeNumberSpinEdit : public QAbstractSpinBox
{
    Q_OBJECT

public:
    explicit WholeNumberSpinEdit(QWidget* parent = nullptr);

    // 0 while the box is empty.
    qint64 value() const;
    bool isEmpty() const { return m_empty; }
    void setValue(qint64 value);

    // Takes the empty text, or a text that without its outer blanks reads as a whole number
    // (decimal, or hexadecimal after "$", "x" or "0x"); returns false and changes nothing otherwise.
    bool setText(const QString& text);

    // Takes what the user typed, as setText does, and shows the box's state again.
    void commit();

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

signals:
    void valueChanged(qint64 value);

protected:
    StepEnabled stepEnabled() const override;

private:
    void showState();

    qint64 m_value = 0;
    bool m_empty = false;
};
