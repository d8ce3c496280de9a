#include "data_teclado.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace fiscal::sped {

TDateTimePicker::TDateTimePicker(QWidget* parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    lineEdit()->installEventFilter(this);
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

bool TDateTimePicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The edit places the caret first; then the part under it is selected.
        lineEdit()->event(event);
        if (!lineEdit()->hasSelectedText() && currentSection() != NoSection) setSelectedSection(currentSection());
        return true;
    }
    return QDateEdit::eventFilter(watched, event);
}

}  // namespace fiscal::sped
