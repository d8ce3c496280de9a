#pragma once
// The date box of the program's period choices and searches: dd/mm/aaaa
// whatever the machine's language, and clicking or tabbing into it selects
// the day, so the eight digits typed at once give the whole date (with the
// cursor put inside the day, a date box refuses the first digit). The bars
// may be typed too: "01/03/2024" and "01032024" give the same date.

#include <QDate>
#include <QDateEdit>

namespace fiscal::core {

class TDayDateEdit : public QDateEdit {
public:
    explicit TDayDateEdit(QWidget* parent = nullptr);
    explicit TDayDateEdit(const QDate& date, QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void takeTypedDate();
    QString typed_;  // the digits and bars typed one after another since the box took the focus
    bool autoAdvanced_ = false;
};

}  // namespace fiscal::core
