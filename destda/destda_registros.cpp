#include "destda_registros.h"

namespace fiscal::destda {

namespace {
QString indexMessage(int index)
{
    return QStringLiteral("Índice da lista fora dos limites (%1)").arg(index);
}
}  // namespace

EListError::EListError(int index) : std::out_of_range(indexMessage(index).toStdString()), message_(indexMessage(index))
{
}

}  // namespace fiscal::destda
