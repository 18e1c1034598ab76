/*
 * Wraps a QDateEdit whose lowest allowed date stands for a cleared picker and shows as a blank,
 * with Clear and Today buttons beside it. date() turns that lowest date into a null QDate, and
 * every change in the editor is re-sent through dateChanged in that form.
 */
#include "NullableDateEdit.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QToolButton>

namespace {

// The editor's lowest date stands for "no date"; it shows as blank through the special value text.
const QDate kNoDate(100, 1, 1);

} // namespace

NullableDateEdit::NullableDateEdit(QWidget* parent)
    : QWidget(parent)
    , m_edit(new QDateEdit(this))
    , m_clear(new QToolButton(this))
    , m_today(new QToolButton(this))
{
    m_edit->setObjectName(QStringLiteral("editor"));
    m_edit->setCalendarPopup(true);
    m_edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_edit->setMinimumDate(kNoDate);
    m_edit->setSpecialValueText(QStringLiteral(" "));
    // Set before the signal connection below, so construction emits no dateChanged.
    m_edit->setDate(QDate::currentDate());

    m_clear->setObjectName(QStringLiteral("clearButton"));
    m_clear->setText(QStringLiteral("Clear"));
    // The buttons take no focus, so clicking one leaves the focus in the editor.
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_today->setObjectName(QStringLiteral("todayButton"));
    m_today->setText(QStringLiteral("Today"));
    m_today->setFocusPolicy(Qt::NoFocus);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_clear);
    layout->addWidget(m_today);
    setFocusProxy(m_edit);

    connect(m_clear, &QToolButton::clicked, this, &NullableDateEdit::clear);
    connect(m_today, &QToolButton::clicked, this, [this] { setDate(QDate::currentDate()); });
    connect(m_edit, &QDateEdit::dateChanged, this, [this] { emit dateChanged(date()); });
}

QDate NullableDateEdit::date() const
{
    return isCleared() ? QDate() : m_edit->date();
}

void NullableDateEdit::setDate(const QDate& date)
{
    // A null date, or any date at or before kNoDate, becomes kNoDate, which the special value text
    // shows blank.
    m_edit->setDate(date.isValid() && date > kNoDate ? date : kNoDate);
}

void NullableDateEdit::clear()
{
    setDate(QDate());
}

bool NullableDateEdit::isCleared() const
{
    return m_edit->date() <= kNoDate;
}
