#pragma once
// The kind of employer of the general settings: it decides whether an event
// identifies the employer by the 8-digit CNPJ root or by the whole number.
// It has no code of its own in the layouts, so no converter.

namespace fiscal::events {

enum class TEmpregador {
    tePessoaJuridica,
    teOrgaoPublico,
    tePessoaFisica,
    teOrgaoPublicoExecutivoFederal,
    teOrgaoPublicoLegislativoFederal,
    teOrgaoPublicoJudiciarioFederal,
    teOrgaoPublicoAutonomoFederal,
    teUniao,
};

}  // namespace fiscal::events
