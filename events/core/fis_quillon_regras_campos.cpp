/*
 * Settles three payroll fields from the arguments alone; where a rule gives no value, the result
 * is the enumeration's empty member, which leaves the field out.
 */
#include "fis_quillon_regras_campos.h"

namespace fiscal::events {

tpIndApurIR IndApurIRDaRubrica(const QDate& periodo)
{
    // The comparison is strict, so the start day itself already gets the normal assessment; a null
    // QDate is invalid and gets none.
    if (!periodo.isValid() || periodo < kInicioIndApurIR)
        return tpIndApurIR::tiaiNenhum;
    return tpIndApurIR::tiaiNormal;
}

tpSimFacultativo IndPorteDoEmpregador(tpClassTrib classTrib)
{
    switch (classTrib) {
    case tpClassTrib::ct01:
    case tpClassTrib::ct02:
    case tpClassTrib::ct03:
    case tpClassTrib::ct04:
        return tpSimFacultativo::sfSim;
    default:
        return tpSimFacultativo::sfNada;
    }
}

THorNoturnoDoContrato HorNoturnoDoContrato(const QString& registrado, int codCateg, const QString& nomeTrabalhador,
                                           const QString& cpfTrabalhador)
{
    const QString valor = registrado.trimmed().toUpper();
    const QString trabalhador =
        QStringLiteral("Trabalhador %1 (CPF %2)").arg(nomeTrabalhador.trimmed(), cpfTrabalhador.trimmed());
    // Starts with snfNada and no alert, and a missing value for the intermittent category passes
    // the branches below unchanged. The text is tested before the category so that wrong text is
    // refused for that category too.
    THorNoturnoDoContrato r;
    if (valor == QLatin1String("S")) {
        r.valor = tpSimNaoFacultativo::snfSim;
    } else if (valor == QLatin1String("N")) {
        r.valor = tpSimNaoFacultativo::snfNao;
    } else if (!valor.isEmpty()) {
        r.alerta = QStringLiteral("%1: o contrato informa \"%2\" no horário noturno da jornada (horNoturno), que "
                                  "deve ser S ou N; o evento não será enviado.")
                       .arg(trabalhador, registrado.trimmed());
    } else if (codCateg != kCategoriaIntermitente) {
        r.alerta = QStringLiteral("%1: o contrato não informa se a jornada tem horário noturno (horNoturno), "
                                  "obrigatório para a categoria %2; o evento não será enviado.")
                       .arg(trabalhador)
                       .arg(codCateg);
    }
    return r;
}

}  // namespace fiscal::events
