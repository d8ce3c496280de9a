#include "dialogs/day_date_edit.h"

#include <QTimer>

namespace fiscal::core {

TDayDateEdit::TDayDateEdit(QWidget* parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
}

TDayDateEdit::TDayDateEdit(const QDate& date, QWidget* parent) : QDateEdit(date, parent)
{
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
}

void TDayDateEdit::focusInEvent(QFocusEvent* event)
{
    QDateEdit::focusInEvent(event);
    // After the click has placed the cursor.
    QTimer::singleShot(0, this, [this] { setSelectedSection(QDateTimeEdit::DaySection); });
}

}  // namespace fiscal::core
