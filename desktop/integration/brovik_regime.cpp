/*
 * Takes a snapshot of the fiscal module's loaded taxes, so that later lookups by id need neither
 * the module nor the database.
 */
#include "brovik_regime.h"

#include "fiscal/dm_fiscal.h"
#include "fiscal/import_postings.h"
#include "settings/sys_control.h"

#include <map>
#include <memory>

namespace fiscal::integration {

namespace {

TabelaImpostos tabelaDe(const std::vector<db::Row>& impostos)
{
    // The returned function shares ownership of the map, so it and its copies stay valid after
    // this call ends.
    auto porId = std::make_shared<std::map<int, FlagsImposto>>();
    for (const db::Row& r : impostos) {
        const core::FlagsValorContabil f = core::FlagsValorContabil::doImposto(r);
        // emplace keeps the first row when an id repeats.
        porId->emplace(r.value(QStringLiteral("ID_IMPOSTO")).toInt(), FlagsImposto{f.base, f.imposto, f.isentas, f.outras});
    }
    return [porId](int id) -> std::optional<FlagsImposto> {
        const auto it = porId->find(id);
        if (it == porId->end()) return std::nullopt;
        return it->second;
    };
}

}  // namespace

RegimeBrovik regimeDoModulo(core::TsysDataModules_Fiscal& fiscal, const core::TsysControl& control)
{
    RegimeBrovik r;
    auto id = [&fiscal](const char* tipo) { return fiscal.GetIdImpostoPorTipo(QString::fromLatin1(tipo)); };
    // Positional initialisation: the order must follow the fields of IdsImpostos.
    r.ids = IdsImpostos{id("02"), id("03"), id("00"), id("01"), id("13"), id("04"), id("12"), id("06")};
    r.entrada = tabelaDe(fiscal.tbImposto_Entrada());
    r.saida = tabelaDe(fiscal.tbImposto_Saida());
    r.servico = tabelaDe(fiscal.tbImposto_Servico());
    // A missing, blank or non-numeric property becomes 0, meaning no default participant.
    r.participantePadrao = control.companyProperties.value(QStringLiteral("id_representante")).trimmed().toInt();
    return r;
}

}  // namespace fiscal::integration
