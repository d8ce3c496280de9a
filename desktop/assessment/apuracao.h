#pragma once
// The monthly assessment of the working year: the tree of months, taxes and
// sub-periods with their states, the preparation of a month, the runs of the
// formulas (a sub-period, a tax, a month, the year) and the host the
// formulas run in. No widgets here: the assessment window shows this.

#include "assessment/assessment_data.h"
#include "script/host.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace fiscal::assessment {

// A message for the user, shown as it is.
class AssessmentError : public std::runtime_error {
public:
    explicit AssessmentError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// One sub-period of a tax in a month, as the formulas see it.
struct TApuracao {
    bool SaldoAtualizado = false;
    int Id_Imposto = 0;
    QString Nome_Imposto;
    QString Tipo_Periodo;
    QString Tipo_Imposto;
    QString Periodo;
    QDate Vigora;
    Currency Valor, Valor_Sd_Anterior, Valor_Sd_Credor;
    int Id_Tabela = 0, Id_Tabela2 = 0, Id_Tabela_Fator = 0;
    QString formula;
    // Indexed by movement: 0 entries, 1 exits, 2 services.
    std::array<Currency, 3> contabil{}, base{}, imposto{}, isentas{}, outras{};
    // Debit reversals, other debits, 0; other credits, credit reversals, 0.
    std::array<Currency, 3> outrosCreDeb{}, estornos{};
};

struct SubPeriodNode {
    QString caption;
    int image = 0;
    TApuracao rec;
};

struct TaxNode {
    QString caption;
    QString title;  // the tax's IM_TITULO
    int idImposto = 0;
    bool expanded = false;
    std::vector<std::unique_ptr<SubPeriodNode>> subs;
};

struct MonthNode {
    QString caption;
    int image = 0;
    bool prepared = false;  // prepared while this assessment is open
    bool built = false;     // tax nodes made
    bool expanded = false;
    std::vector<TaxNode> taxes;
};

// A node of the tree: the root, a month (1..12), a tax of a month, a
// sub-period of a tax.
struct NodeRef {
    enum Kind { None, Root, Month, Tax, Sub } kind = None;
    int month = 0;
    int tax = -1;
    int sub = -1;
    static NodeRef root() { return {Root}; }
    static NodeRef ofMonth(int m) { return {Month, m}; }
    static NodeRef ofTax(int m, int t) { return {Tax, m, t}; }
    static NodeRef ofSub(int m, int t, int s) { return {Sub, m, t, s}; }
    bool operator==(const NodeRef&) const = default;
};

// The rows a host function hands to a formula, read with GetValue, First,
// Next and Eof.
struct TQuery {
    std::vector<db::Row> rows;
    std::size_t pos = 0;
    void fill(std::vector<db::Row> r)
    {
        rows = std::move(r);
        pos = 0;
    }
};

struct Context {
    int company = 0;
    int branch = 0;
    int year = 0;
};

class TDlgApuracao {
public:
    static const QStringList& monthCaptions();

    // Takes the working year, refreshes the states and registers the host.
    TDlgApuracao(AssessmentData& data, Context context);
    TDlgApuracao(const TDlgApuracao&) = delete;
    TDlgApuracao& operator=(const TDlgApuracao&) = delete;
    ~TDlgApuracao();

    // ---- Tree ---------------------------------------------------------
    int rootImage() const { return rootImage_; }
    const MonthNode& month(int m) const { return months_[m - 1]; }
    MonthNode& month(int m) { return months_[m - 1]; }
    SubPeriodNode* subNode(const NodeRef& ref);
    const NodeRef& selected() const { return selected_; }
    // A change of the selection: builds and loads what the node shows.
    void Select(const NodeRef& ref);
    bool running() const { return running_; }
    QString regimeDescricao() const { return regimeDescricao_; }
    int regime() const { return regime_; }

    // ---- Editor text ----------------------------------------------------
    // The window puts its editor here; without one a plain text is kept.
    std::function<QString()> editorText;
    std::function<void(const QString&)> setEditorText;
    // Called when a node is selected by the run, so the window can follow.
    std::function<void(const NodeRef&)> onSelect;

    // ---- Operations -------------------------------------------------------
    int MesSelecionado() const;
    QDate firstDay(int m) const { return QDate(ctx_.year, m, 1); }
    void CarregaImpostosMes(int m);
    void CarregaValoresImposto(int m, int tax);
    void PreparaMes(bool force, bool refresh);
    void ExecutaFormula();
    // F9. Returns the success text, followed by the taxes that ran without
    // storing a result and why; errors are thrown (AssessmentError or the
    // formula's own).
    QString Apurar();
    // The earlier months of the year that keep the selected month from
    // running, in order: from the first one not assessed up to the month
    // before the selection (the later ones are assessed again, as their
    // balances carry from it). Empty when nothing waits.
    std::vector<int> MesesAnterioresPendentes() const;
    // The pending earlier months, each run as its own month node in order,
    // then the selection itself; `progress` hears each month before it
    // runs and may stop the run by returning false. A month left short of
    // assessed stops the run, named in the error.
    QString ApurarComAnteriores(const std::function<bool(int month, int step, int steps)>& progress);
    // F5.
    void Atualizar();
    void AtualizaSituacao();
    TApuracao* LocalizaPeriodo(int m, const QString& tipo, int idImposto, const QString& periodo,
                               bool ignorarPeriodo);

    TApuracao* current() const { return current_; }
    script::Host& host() { return *host_; }
    const Context& context() const { return ctx_; }
    AssessmentData& data() { return data_; }

private:
    void RegistraFuncoes();
    void runMonth(int m);
    void loadTaxIfNeeded(int m, int tax);
    bool monthComplete(int m);
    void selectByRun(const NodeRef& ref);
    // Notes a part whose run stored nothing, or a tax with no parts to run.
    void noteUnassessed(int m, const TaxNode& tax, const SubPeriodNode* part, const QString& formula);

    AssessmentData& data_;
    Context ctx_;
    std::array<MonthNode, 12> months_;
    int rootImage_ = 0;
    NodeRef selected_;
    bool running_ = false;
    TApuracao* current_ = nullptr;
    int regime_ = 0;
    QString regimeDescricao_;
    QString plainEditor_;
    std::unique_ptr<script::Host> host_;
    TQuery qryExecSQL_;
    // The parts of the current run that stored no result, and the count of
    // parts that did.
    QStringList unassessed_;
    int assessed_ = 0;
};

// The check a formula's own SQL must pass: one SELECT statement.
bool isSingleSelect(const QString& sql);

}  // namespace fiscal::assessment
