#pragma once
// The rules of the service-invoice forms on the base data-entry form, one
// class for both sides driven by a description of what differs (tables,
// procedures, persons, ISS kind, lists, what each side keeps on top): the
// invoice header in defTable, its tax lines through the headless
// service-line engine, the PIS/COFINS detail rows and the cost-centre
// apportionment rows as details, the save's checks and the month's
// assessment reset inside the save's transaction; and, apart from that
// transaction, the invoice's EFD-Reinf staging rows. Services provided keep
// besides the instalments of the withheld amount, the cancellation or loss
// reason and the fiscal printer with its grand total. The window only binds
// and forwards.

#include "postings/posting_writer.h"
#include "services/service_lines.h"
#include "services/service_reinf.h"

#include "entries/grand_total_dialog.h"
#include "entries/posting_form.h"

#include <memory>
#include <optional>
#include <set>

namespace fiscal::core {
class TsysDataModules_Fiscal;
struct RegimeImpostos;
}

namespace fiscal::movements {

class ServicePostingAsker {
public:
    virtual ~ServicePostingAsker() = default;
    virtual void warning(const QString& text) = 0;
    virtual void information(const QString& text) = 0;
    virtual bool confirm(const QString& text) = 0;
    // The grand-total dialog of a fiscal printer in its fixed mode (services
    // provided); none when it was not confirmed.
    virtual std::optional<GrandTotalValues> grandTotalForEcf(int /*ecf*/, const QString& /*description*/,
                                                             Currency /*value*/)
    {
        return std::nullopt;
    }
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
// LA_MOTIVO_CANC for a situation: the cancellation reasons for "C", the loss
// reasons for "E", none for another.
QStringList cancelReasons(const QString& situation);
}  // namespace service_values

// What tells one side's form from the other's.
struct ServiceSide : PostingKind {
    QString detail;          // its PIS/COFINS rows
    QString apportionment;   // its cost-centre rows
    postings::Tabela postingTable = postings::Tabela::Servico;  // its tax lines go through the writer
    QString personLabel;
    QString issKind;         // IM_TIPO of its ISS
    QString productSuffix;   // "_E" or "_S" of the product's PIS/COFINS columns
    QStringList invoiceTypes, situations;
    // The data module's taxes shown on this side.
    std::vector<db::Row> core::RegimeImpostos::*taxList = nullptr;
    // Services taken: the retention date and the R-4010/R-4020 row.
    bool retention = false;
    // Services provided: instalments, cancellation, fiscal printer, grand
    // total and the withheld PIS/COFINS from the lines.
    bool provided = false;
    QString reinfTable;      // "R2010" or "R2020"
};
const ServiceSide& servicesTaken();
const ServiceSide& servicesProvided();

class ServiceForm : public PostingForm {
public:
    ServiceForm(const ServiceSide& side, core::FormContext context, bool rightsPresent, int rights,
                core::TsysDataModules_Fiscal& fiscal);
    ~ServiceForm() override;
    const ServiceSide& side() const { return side_; }

    // Creation: the percentages, the lookups and PAR_DIFERENCA_CONTABIL.
    void Initialize() override;
    void setAsker(ServicePostingAsker* asker) { asker_ = asker; }
    // The EFD-Reinf rows' connection (the data module's second one).
    void setTarvelConnection(db::Connection* c) { reinf_.setConnection(c); }
    ServiceTakenReinf& reinf() { return reinf_; }

    core::TDetailQuery qryItemServico;  // ITEM_SERVICO_ENT
    core::TDetailQuery qryRateio;       // the apportionment, read only
    core::TDetailQuery qryParcela;      // PARCELA_SERVICO (services provided)
    core::TSysQuery qryEcf;             // the branch's fiscal printers (services provided)
    core::TSysQuery qryConfigServico;

    ServiceLines& lines() { return *lines_; }
    const ServiceLines& lines() const { return *lines_; }

    // ---- Header ----
    // The ids of the working branch's imported invoices, for marking them in the search grid when the
    // search columns leave "Imp." out.
    std::set<int> ImportedInvoices() const;
    // An invoice number as the form shows it: seven digits with leading zeros (empty when null).
    static QString NumberText(const db::Value& number);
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
    void DiscountTax(int index, const QString& percentText);

    // ---- PIS/COFINS rows (the current row of qryItemServico) ----
    void AppendDetailRow();
    // The product's entry rates, situations and origin into the row; false
    // when the product is not found.
    bool LocalizaProduto(int product) override;
    void RecalcPisCofins();

    // ---- Services provided ----
    const QString& parGerarGrandeTotal() const { return parGerarGrandeTotal_; }
    const QString& parAliqFixaIss() const { return parAliqFixaIss_; }
    // The reasons the current situation offers.
    QStringList CancelReasons() const;
    // Reason, publication date and occurrence are typed only for "C" and "E".
    bool CancellationEnabled() const;
    void AppendInstalment(const QDate& payment, Currency value);
    void DeleteInstalment(int row);
    // While the invoice is inserted: its unsaved instalments become one, of
    // the last ISS line's base on the invoice's date.
    void ReplaceInstalments();
    // The grand total applies to a new invoice of a species with "ECF" when
    // the branch asks for it.
    bool GrandTotalAsked() const;
    // The dialog for the first ISS line (false when it was not confirmed),
    // or, in the accounting-difference pass, for each ISS line until one is
    // confirmed (false when none was).
    bool PedeGrandeTotal(bool eachIssLine = false);
    // The species asks for the printer and none is chosen.
    bool PrinterAdvised() const;
    QObject* printerControl = nullptr;
    QObject* reasonControl = nullptr;
    QObject* instalmentControl = nullptr;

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
    // "Importar Notas para Reinf [ R2010 ]" (or R2020) over the search
    // panel's dates.
    void ImportarNotasR2010(const QDate& start, const QDate& end);
    std::vector<R2010Listed> RegistrosR2010();
    // Delete on the R-2010 (R-2020) page, after its question.
    void ExcluiRegistroR2010(int id);
    QString BranchTaxNumber() const;

    void SaveRecord() override;
    void EditRecord() override;
    void RefreshDetails() override;
    void PostDetails() override;

protected:
    int lineCount() const override { return static_cast<int>(lines_->lines().size()); }
    void removeLine(int index) override { lines_->remove(index); }
    void recalcLines() override { lines_->recalcTotais(); }
    void showTotals() override;
    void ownChecks() override;

private:
    ServicePostingAsker& asker() const { return required(asker_); }
    void describeTable();
    void describeDetails();
    void fieldChanged(core::TField& field);
    void afterInsert();
    void resetLines(const std::vector<TaxLine>& stored);
    std::vector<TaxInfo> taxesFor(int person) const;

    void situationChanged();
    void instalmentChecks();

    const ServiceSide& side_;
    ServicePostingAsker* asker_ = nullptr;
    std::unique_ptr<ServiceLines> lines_;
    WithholdingRates rates_;
    QString parGerarGrandeTotal_ = QStringLiteral("N");
    QString parAliqFixaIss_ = QStringLiteral("N");
    // The grand total answered for the invoice being saved (asked before the
    // save's transaction, so a round tried again finds it answered).
    bool grandTotalAnswered_ = false;
    ServiceTakenReinf reinf_;
    R4000Row r4000_;
    int regime_ = 0;
    // The base form re-posting the detail rows in the save.
    bool savingDetails_ = false;
};

// "Notas Fiscais de Serviços Tomados".
class ServiceTakenForm : public ServiceForm {
public:
    ServiceTakenForm(core::FormContext context, bool rightsPresent, int rights, core::TsysDataModules_Fiscal& fiscal)
        : ServiceForm(servicesTaken(), std::move(context), rightsPresent, rights, fiscal)
    {
    }
};

// "Notas Fiscais de Serviços Prestados".
class ServiceProvidedForm : public ServiceForm {
public:
    ServiceProvidedForm(core::FormContext context, bool rightsPresent, int rights, core::TsysDataModules_Fiscal& fiscal)
        : ServiceForm(servicesProvided(), std::move(context), rightsPresent, rights, fiscal)
    {
    }
};

}  // namespace fiscal::movements
