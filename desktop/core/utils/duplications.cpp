/*
 * Edits one line's default text through the input box, working on a copy so that a cancelled box
 * leaves the model unchanged.
 */
#include "utils/duplications.h"

#include "utils/message_presenter.h"

namespace fiscal::core {

bool DuplicationsModel::askValue(int line)
{
    if (line < 0 || line >= count()) return false;
    QString value = lines_[static_cast<size_t>(line)].value;
    if (!InputQuery(QStringLiteral("Padronização"), QStringLiteral("Digite o Valor Padrão"), value)) return false;
    lines_[static_cast<size_t>(line)].value = value;
    return true;
}

}  // namespace fiscal::core
