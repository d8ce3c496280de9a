/*
 * Converts the model's texts to Currency and files ICMS items by kind.
 */
#include "exchange/nfe_model.h"

namespace fiscal::exchange {

QString ValorOuZero(const QString& texto) { return texto.isEmpty() ? QStringLiteral("0") : texto; }

std::optional<Currency> ConverteValor(const QString& texto)
{
    // Empty becomes "0" and "12.50" becomes "12,50".
    QString comVirgula = ValorOuZero(texto);
    comVirgula.replace(QLatin1Char('.'), QLatin1Char(','));
    // Only commas are left: a second one is no number ("1.234.56").
    return Currency::parse(comVirgula);
}

Currency LerValor(const QString& texto)
{
    if (const std::optional<Currency> valor = ConverteValor(texto)) return *valor;
    throw ErroNfe(QStringLiteral("O valor \"%1\" da NF-e não é um número.").arg(texto));
}

void TIcmsNormal_Subst::Adiciona(TIcmsNormal_Subst item)
{
    // The caller must set this object's Tipo before each call, or the item joins the list chosen
    // for the previous one.
    if (Tipo == kIcmsNormal)
        normal_.push_back(std::move(item));
    else if (Tipo == kIcmsSubst)
        subst_.push_back(std::move(item));
}

}  // namespace fiscal::exchange
