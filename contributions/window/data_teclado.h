#pragma once
// The period's date edit. Figures typed on the numeric keypad carry the
// input on to the next part of the date as soon as a part is complete (the
// character after the figure is the separator "/"), so that a date can be
// typed on the keypad alone; figures of the main keyboard keep the input in
// the part being typed, as the accountants are used to.

#include <QDateEdit>

namespace fiscal::sped {

class TDateTimePicker : public QDateEdit {
public:
    explicit TDateTimePicker(QWidget* parent = nullptr);

    // True after a keypad figure, false after any other key.
    bool moveCursor() const { return FMoveCursor; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A click selects the whole part it lands in, so that the figures typed
    // next replace it (a full part takes no figure at the caret).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool FMoveCursor = false;
};

}  // namespace fiscal::sped
