/*
 * Turns a variant money field into the number its fill writes, or stops the line with an error
 * that names the field.
 */
#include "fis_epc_campos.h"

#include "fis_txt_class.h"

namespace fiscal::sped {

TFisNumero FisVarianteComoNumero(const TFisVariant& valor, const QString& campo)
{
    switch (valor.kind()) {
    case TFisVariant::Kind::Unassigned:
        return Currency();
    case TFisVariant::Kind::Number:
        return valor.number();
    case TFisVariant::Kind::Text:
        // Blank text, like text that does not parse, ends in the throw and never counts as 0.
        if (!TFisTXTClass::TrimText(valor.text()).isEmpty())
            if (const std::optional<Currency> n = Currency::parse(valor.text())) return *n;
        break;
    case TFisVariant::Kind::Null:
        break;
    }
    throw EFisEPCErro(QStringLiteral("O valor do campo %1 não pode ser convertido em número.").arg(campo));
}

}  // namespace fiscal::sped
