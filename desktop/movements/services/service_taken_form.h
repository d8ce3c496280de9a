#pragma once
// The rules of the services-taken form on the base data-entry form: the
// invoice header in defTable ("lancamento_servico_ent"), its tax lines
// through the headless service-line engine, the PIS/COFINS detail rows
// (ITEM_SERVICO_ENT) and the cost-centre apportionment rows as details, the
// save's checks and the month's assessment reset inside the save's
// transaction; and, apart from that transaction, the invoice's EFD-Reinf
// staging rows. The window only binds and forwards.

#include "services/service_lines.h"
#include "services/service_reinf.h"

#include "forms/data_entry.h"

#include <memory>
#include <optional>
#include <set>

namespace fiscal::core {
class TsysDataModules_Fiscal;
}

namespace fiscal::movements {

class ServicePostingAsker {
public:
    virtual ~ServicePostingAsker() = default;
    virtual void warning(const QString& text) = 0;
    virtual void information(const QString& text) = 0;
    virtual bool confirm(const QString& text) = 0;
};

// The code tables the form offers, "code=text" pairs.
namespace service_values {
const QStringList& invoiceTypes();   // LA_TIPO_NOTA
const QStringList& situations();     // LA_SITUACAO
const QStringList& operations();     // LA_IND_OPERACAO
const QStringList& issuers();        // LA_IND_EMITENTE
const QStringList& paymentKinds();   // LA_TIPO
const QStringList& pisCofinsSituations();  // IT_SITUACAO_TRIB_PIS / _COFINS
const QStringList& creditOrigins();        // IT_IND_ORIGEM_CREDITO
const QStringList& creditBases();          // IT_NAT_BASE_CREDITO
}  // namespace service_values

class ServiceTakenForm : public core::DataEntryForm {
public:
    ServiceTakenForm(core::FormContext context, bool rightsPresent, int rights, core::TsysDataModules_Fiscal& fiscal);
    ~ServiceTakenForm() override;

    // Creation: the percentages, the lookups and PAR_DIFERENCA_CONTABIL.
    void Initialize() override;
    void setAsker(ServicePostingAsker* asker) { asker_ = asker; }
    // The EFD-Reinf rows' connection (the data module's second one).
    void setTarvelConnection(db::Connection* c) { reinf_.setConnection(c); }
    ServiceTakenReinf& reinf() { return reinf_; }

    core::TsysDataModules_Fiscal& fiscal() const { return fiscal_; }
    int company() const;
    int branch() const;

    core::TDetailQuery qryItem;         // the lines as stored; the engine keeps them while editing
    core::TDetailQuery qryItemServico;  // ITEM_SERVICO_ENT
    core::TDetailQuery qryRateio;       // LANCAMENTO_SERVICO_ENT_RATEIO, read only
    core::TSysQuery qryRepresentante;   // persons of types "0" and "1"
    core::TSysQuery qryCentroCusto;
    core::TSysQuery qryConfigServico;
    core::TSysQuery qryProduto;

    ServiceLines& lines() { return *lines_; }
    const ServiceLines& lines() const { return *lines_; }
    const QString& parDiferencaContabil() const { return parDiferencaContabil_; }

    // ---- Header ----
    QString RecordCaption() const;
    bool IsImported() const;
    // The ids of the working branch's imported invoices, for marking them in the search grid when the
    // search columns leave "Imp." out.
    std::set<int> ImportedInvoices() const;
    // An invoice number as the form shows it: seven digits with leading zeros (empty when null).
    static QString NumberText(const db::Value& number);
    bool autoIncrement = false;
    int LastFinalNumber() const { return lastFinal_; }
    // Enter on the person: the remembered ISS line on an invoice being
    // typed without lines. True when it was added.
    bool AppendRememberedIssLine();
    // The accounting value typed in the header.
    void defTableLA_VALOR_CONTABILSetText(const QString& text);
    // Enter on the accounting value: lines without a tax go, then the save.
    void ExcluiLinhasSemImposto();

    // ---- Tax lines (each puts the header into edit first) ----
    TaxLine NewLine() const;
    // The line's tax changed: its rate from the percentages.
    void ValorAliquota(TaxLine& line) const;
    void PostLine(const TaxLine& line, int index, bool recomputeTax = true);
    void DeleteLine(int index);
    void DiscountTax(int index, const QString& percentText);
    void RecalcTotais();

    // ---- PIS/COFINS rows (the current row of qryItemServico) ----
    void AppendDetailRow();
    // The product's entry rates, situations and origin into the row; false
    // when the product is not found.
    bool LocalizaProduto(int product);
    void RecalcPisCofins();

    // ---- EFD-Reinf ----
    int RegimeContabil() const { return regime_; }
    // Read when the invoice list opens (the payment date follows it).
    void ReadRegimeContabil();
    QString DocumentoRepresentante() const;
    // "&EFD Reinf R4000" showing: the invoice's row is read.
    void OpenR4000();
    bool r4000Showing = false;
    R4000Row& r4000() { return r4000_; }
    // A nature picked in the panel fills the row.
    void PickNature(int code);
    // "Remover Natureza de Rendimento".
    void RemoveNature();
    // After the invoice's save, with the tab showing: the row written.
    void SaveR4000();
    // "Importar Notas para Reinf [ R2010 ]" over the search panel's dates.
    void ImportarNotasR2010(const QDate& start, const QDate& end);
    std::vector<R2010Listed> RegistrosR2010();
    // Delete on the R-2010 page, after its question.
    void ExcluiRegistroR2010(int id);
    QString BranchTaxNumber() const;

    int LastInsertedId() const { return lastInsertedId_; }
    QObject* dateControl = nullptr;
    QObject* finalNumberControl = nullptr;

    void SaveRecord() override;
    void EditRecord() override;
    void LoadRecord(const QStringList& keyFields, const core::ValueArray& keyValues) override;
    void RefreshDetails() override;
    void PostDetails() override;
    void DatabaseDelete() override;
    void AfterDatabaseInsert() override;

protected:
    void defTableBeforePost() override;

private:
    ServicePostingAsker& asker() const;
    void describeTable();
    void describeDetails();
    void fieldChanged(core::TField& field);
    void detailFieldChanged(core::TField& field);
    void afterInsert();
    void resetLines(const std::vector<TaxLine>& stored);
    std::vector<TaxInfo> taxesFor(int person) const;
    void showTotals();
    bool outOfMonth() const;
    void copyHeaderKeys(core::TDataSet& detail) const;

    core::TsysDataModules_Fiscal& fiscal_;
    ServicePostingAsker* asker_ = nullptr;
    std::unique_ptr<ServiceLines> lines_;
    WithholdingRates rates_;
    QString parDiferencaContabil_ = QStringLiteral("N");
    ServiceTakenReinf reinf_;
    R4000Row r4000_;
    int regime_ = 0;
    bool loading_ = false;
    // The base form re-posting the detail rows in the save.
    bool savingDetails_ = false;
    int lastInsertedId_ = 0;
    int lastFinal_ = 0;
};

}  // namespace fiscal::movements
