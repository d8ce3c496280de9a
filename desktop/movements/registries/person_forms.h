#pragma once
// The registries the postings pick from: persons (suppliers and clients,
// with their dependants and EFD-Reinf kinds), accountants, cost centres and
// the branch's fiscal printers.

#include "forms/data_entry.h"
#include "forms/detail_grid.h"

#include <QStringList>
#include <functional>

namespace fiscal::movements {

namespace values {
const QStringList& personKinds();       // RE_TIPO
const QStringList& reinfServiceKinds(); // TIPO_SERVICO, "01" to "31"
const QStringList& reinfRegistrationKinds();  // TIPO_INSC: 1 CNPJ, 4 CNO
// The published tax-situation code tables, "code=description" pairs.
const QStringList& goodsOrigins();      // PR_ORIGEM_MERCADORIA
const QStringList& icmsSituations();    // PR_TRIBUTACAO, PR_TRIBUTACAO_SAIDA
const QStringList& ipiSituations();     // PR_SITUACAO_TRIB_IPI, PR_SITUACAO_TRIB_IPI_S
const QStringList& pisCofinsEntrySituations();  // 50 to 99
const QStringList& pisCofinsExitSituations();   // 01 to 49
}  // namespace values

// The message of a person's (or accountant's) tax number that is set but
// whose digits do not check; empty when it is empty or valid.
QString CnpjMessage(const QString& cnpj);
QString CpfMessage(const QString& cpf);

// Persons of the company.
class RepresentanteForm : public core::DataEntryForm {
public:
    RepresentanteForm(core::FormContext context, bool rightsPresent, int rights);

    void SaveRecord() override;
    void CopyQueryToTable(bool append, bool mute) override;

    // The page "Dependente": a person with a CPF, of kind "0" or "2".
    bool DependentsShown() const;

    core::TDetailQuery qryDependente;
    core::TSysQuery qryRegime, qryMunicipio, qryMunicipioUf, qryPais;
    core::DetailGrid dependentes;

    // EFD-Reinf kinds, kept apart from the insert procedure's row: written
    // with one update after the save, read back when a person is located.
    QString tipoServico = QStringLiteral("31");
    int tipoInsc = 1;
    // Told when the kinds were read back for the person located.
    std::function<void()> onReinfKindsRead;

protected:
    void defTableBeforePost() override;

private:
    void readReinfKinds();
};

// Goods and services of the company, with the PIS/COFINS rates and
// situation codes the posting forms copy.
class ProdutoForm : public core::DataEntryForm {
public:
    ProdutoForm(core::FormContext context, bool rightsPresent, int rights);
    // Suppliers: the company's persons of kind "0" or "1", by name.
    core::TSysQuery qryFornecedor;
    // "Recalcular Pis/Cofins": only for a saved product.
    bool RecalculationEnabled() const;
};

// The accountants.
class ContadorForm : public core::DataEntryForm {
public:
    ContadorForm(core::FormContext context, bool rightsPresent, int rights);
    // The municipality's search and its list (name and state).
    core::TSysQuery qryMunicipio, qryMunicipioUf;

protected:
    void defTableBeforePost() override;
};

// The company's cost centres; the accounting code defaults to the centre's id.
class CentroCustoForm : public core::DataEntryForm {
public:
    CentroCustoForm(core::FormContext context, bool rightsPresent, int rights);
    void AfterDatabaseInsert() override;
};

// The fiscal printers of the company and branch.
class EcfForm : public core::DataEntryForm {
public:
    EcfForm(core::FormContext context, bool rightsPresent, int rights);
};

}  // namespace fiscal::movements
