#pragma once
// The registries of the tax set-up: bracket tables, factor tables, CFOPs,
// taxes, regimes and book numbering, each a data-entry form over its table
// with the detail grid of its rows; revenue codes and fiscal details need
// only their fields.

#include "forms/cad_form.h"
#include "forms/detail_grid.h"

#include "text/currency.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace fiscal::core {
class TsysDataModules_Fiscal;
}

namespace fiscal::movements {

// Coded values offered for a column, as "value=caption" pairs.
namespace values {
const QStringList& taxKinds();          // IM_TIPO
const QStringList& taxShownIn();        // IM_VISUALIZAR_LANCAMENTO
const QStringList& periodKinds();       // IR_PERIODO
const QStringList& bookKinds();         // LV_TIPO
const QStringList& regimeKinds();       // RE_TIPO
const QStringList& stateFederalKinds();  // RE_TIPO_ESTADUAL, RE_TIPO_FEDERAL
const QStringList& fiscalClasses();     // CF_CLASSE_FISCAL
}  // namespace values

const core::CadDescription& receitaDescription();         // TDlgCadReceita
const core::CadDescription& detalheFiscalDescription();   // TDlgCadDetalhe_Fiscal

// The total percentage of a bracket once one of its shares changed: the sum
// of every share but ISS when any share is above 0, else none to set.
std::optional<Currency> BracketPercentage(const core::TDataSet& bracket);
// A bracket of another year than the first one shown is painted apart.
bool BracketOfOtherYear(const db::Value& firstShown, const db::Value& year);

// Bracket tables and their brackets.
class TabelaForm : public core::DataEntryForm {
public:
    TabelaForm(core::FormContext context, bool rightsPresent, int rights);
    core::TDetailQuery qryFaixa;
    core::DetailGrid faixas;
};

// Factor tables and their brackets, each bracket naming a bracket table.
class TabelaFatorForm : public core::DataEntryForm {
public:
    TabelaFatorForm(core::FormContext context, bool rightsPresent, int rights);
    core::TDetailQuery qryFaixa;
    core::TSysQuery qryTabela;  // TABELA by TB_DESCRICAO
    core::DetailGrid faixas;
};

// CFOPs and the current company's accounting configurations of each.
class CodigoFiscalForm : public core::DataEntryForm {
public:
    CodigoFiscalForm(core::FormContext context, bool rightsPresent, int rights);
    core::TDetailQuery qryConfiguracao;
    core::DetailGrid configuracoes;

protected:
    void PostRecord() override;
    void defTableBeforePost() override;
};

// Taxes and the current company's accounts of each.
class ImpostoForm : public core::DataEntryForm {
public:
    ImpostoForm(core::FormContext context, bool rightsPresent, int rights);
    core::TDetailQuery qryContabil;
    core::DetailGrid contas;
};

// Tax regimes and the taxes each lists.
class RegimeForm : public core::DataEntryForm {
public:
    RegimeForm(core::FormContext context, bool rightsPresent, int rights);
    void SaveRecord() override;

    core::TDetailQuery qryImpostoRegime;
    core::TSysQuery qryImposto, qryTabela, qryReceita, qryFormula, qryTabelaFator;
    core::DetailGrid impostos;
    // The program's fiscal data module (none before a branch was chosen).
    std::function<core::TsysDataModules_Fiscal*()> fiscalModule;
};

// Books of the branch and their numbering per year.
class LivroFiscalForm : public core::DataEntryForm {
public:
    LivroFiscalForm(core::FormContext context, bool rightsPresent, int rights);
    core::TDetailQuery qryNumero;
    core::DetailGrid numeros;
};

}  // namespace fiscal::movements
