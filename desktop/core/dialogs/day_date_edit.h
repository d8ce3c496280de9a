#pragma once
// The date box of the program's period choices and searches: dd/mm/aaaa
// whatever the machine's language, and clicking or tabbing into it selects
// the day, so the eight digits typed at once give the whole date (with the
// cursor put inside the day, a date box refuses the first digit).

#include <QDate>
#include <QDateEdit>

namespace fiscal::core {

class TDayDateEdit : public QDateEdit {
public:
    explicit TDayDateEdit(QWidget* parent = nullptr);
    explicit TDayDateEdit(const QDate& date, QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
};

}  // namespace fiscal::core
