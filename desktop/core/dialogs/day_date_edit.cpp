#include "dialogs/day_date_edit.h"

#include <QKeyEvent>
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

void TDayDateEdit::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const QChar c = text.size() == 1 ? text[0] : QChar();
    if (c.isDigit() && c.unicode() <= '9') {
        const Section before = currentSection();
        QDateEdit::keyPressEvent(event);
        autoAdvanced_ = currentSection() != before;
        typed_ += c;
        takeTypedDate();
        return;
    }
    if (c == u'/' || c == u'.' || c == u'-') {
        // A part typed in full moves on by itself: the bar after it would
        // skip one part more ("01/03/2024" became year 0).
        if (!autoAdvanced_) QDateEdit::keyPressEvent(event);
        autoAdvanced_ = false;
        typed_ += u'/';
        event->accept();
        return;
    }
    typed_.clear();
    autoAdvanced_ = false;
    QDateEdit::keyPressEvent(event);
}

// The box checks each part against the others as it is typed (day 31 over
// a February is refused), so a whole date typed over another could come
// out mixed: once the person has typed a whole date, that date is taken.
void TDayDateEdit::takeTypedDate()
{
    QDate d;
    const QStringList parts = typed_.split(u'/');
    if (parts.size() == 1 && typed_.size() == 8) {
        d = QDate::fromString(typed_, QStringLiteral("ddMMyyyy"));
    } else if (parts.size() == 3 && parts[2].size() == 4 && !parts[0].isEmpty() && parts[0].size() <= 2 &&
               !parts[1].isEmpty() && parts[1].size() <= 2) {
        d = QDate(parts[2].toInt(), parts[1].toInt(), parts[0].toInt());
    } else {
        return;
    }
    typed_.clear();
    autoAdvanced_ = false;
    if (d.isValid()) setDate(d);
}

void TDayDateEdit::focusInEvent(QFocusEvent* event)
{
    typed_.clear();
    autoAdvanced_ = false;
    QDateEdit::focusInEvent(event);
    // After the click has placed the cursor.
    QTimer::singleShot(0, this, [this] { setSelectedSection(QDateTimeEdit::DaySection); });
}

}  // namespace fiscal::core
