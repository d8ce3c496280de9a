#include "data_teclado.h"

#include <QKeyEvent>

namespace fiscal::sped {

TDateTimePicker::TDateTimePicker(QWidget* parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
}

void TDateTimePicker::keyPressEvent(QKeyEvent* event)
{
    const bool algarismo = event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9;
    FMoveCursor = algarismo && event->modifiers().testFlag(Qt::KeypadModifier);
    const int parte = currentSectionIndex();
    QDateEdit::keyPressEvent(event);
    // The edit itself goes on to the next part when the typed figure
    // completes one; only the keypad's figures may do that.
    if (algarismo && !FMoveCursor && currentSectionIndex() != parte) setCurrentSectionIndex(parte);
}

}  // namespace fiscal::sped
