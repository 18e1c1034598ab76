#pragma once

#include <QDate>
#include <QWidget>

class QDateEdit;
class QToolButton;

// A date picker that can also hold no date at all, with Clear and Today buttons beside it.
// A cleared picker reports a null QDate, which the date text turns into "0000-00-00".
class NullableDateEdit : public QWidget
{
    Q_OBJECT

public:
    explicit NullableDateEdit(QWidget* parent = nullptr);

    // Null when the picker has been cleared.
    QDate date() const;
    // A null or invalid date clears the picker.
    void setDate(const QDate& date);
    void clear();
    bool isCleared() const;

    QDateEdit* editor() const { return m_edit; }
    QToolButton* clearButton() const { return m_clear; }
    QToolButton* todayButton() const { return m_today; }

signals:
    void dateChanged(const QDate& date);

private:
    QDateEdit* m_edit;
    QToolButton* m_clear;
    QToolButton* m_today;
};
