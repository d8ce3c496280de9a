#pragma once
// "Estornos": the adjustments the monthly assessment adds to a tax's own
// figures (other credits, debit reversals, other debits, credit reversals,
// each ordinary and special) per tax and sub-period of the working year,
// and the month's deductions. The rules live here, without widgets; the
// window binds them.

#include "db/database.h"
#include "fiscal/dm_fiscal.h"
#include "text/currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace fiscal::assessment {

// What a sub-period node carries: the tax, the sub-period ("1" to "4") and
// the month (1-12).
struct TEstorno {
    int idImposto = 0;
    QString periodo;
    int mes = 0;
};

struct EstornoNode {
    QString text;
    int image = 0;
    std::optional<TEstorno> estorno;
    std::vector<EstornoNode> children;
};

// A node by its position: the root (month 0), a month (1-12), a tax of the
// month, a sub-period of the tax.
struct EstornoPath {
    int month = 0;
    int tax = -1;
    int sub = -1;
    bool operator==(const EstornoPath&) const = default;
};

// One deduction of ABATIMENTO; the key it was read with tells an update
// from an insert.
struct Deducao {
    int idImposto = 0;
    QString periodo;
    Currency base, valor;
    bool stored = false;
    bool dirty = false;  // changed since read, still to be written
    int storedImposto = 0;
    QString storedPeriodo;
};

class TDlgEstorno {
public:
    // The four groups of three pairs, ordinary then special, in page order:
    // "DC_DESC_CREDITO1" / "DC_VAL_CREDITO1" ... "DC_ESP_DESC_ESTORNO_CREDITO3".
    static const QStringList& descFields();
    static QString valueFieldOf(const QString& descField);
    // "1º Período" .. "4º Período".
    static QString periodoCaption(const QString& periodo);

    // The tree of the working year (the year of the working month).
    TDlgEstorno(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int year, int month);

    const EstornoNode& root() const { return root_; }
    const EstornoNode* node(const EstornoPath& path) const;
    int year() const { return year_; }

    static int MesPorNome(const QString& name);
    void AtualizaIcones();

    // The selection of a node: the row of its sub-period, the deductions of
    // its month. Pending changes are saved first; a failing save throws and
    // leaves the row as it was, still to be saved.
    void CarregaSelecao(const EstornoPath& path);
    const EstornoPath& selected() const { return selected_; }
    bool editable() const { return editable_; }  // HabilitaCampos
    const QString& panelText() const { return panel_; }

    // ---- The row --------------------------------------------------------
    bool hasRow() const { return !row_.empty(); }
    db::Value field(const QString& name) const;
    QString text(const QString& descField) const { return field(descField).toString(); }
    Currency value(const QString& valField) const;
    // Only a sub-period's row can be changed.
    void setField(const QString& name, const db::Value& value);
    bool modified() const { return modified_; }
    // Saves a changed row (tbEstornoBeforePost); nothing to do otherwise.
    void Post();

    // ---- The deductions -------------------------------------------------
    int mesDeducoes() const { return mesDeducoes_; }  // 0: none shown, read-only
    const std::vector<Deducao>& deducoes() const { return deducoes_; }
    // The taxes a deduction may name (the tax table), id and description.
    const std::vector<std::pair<int, QString>>& impostos() const { return impostos_; }
    QString impostoDescricao(int id) const;
    // A new row of the month: base and value 0, not yet stored.
    int AdicionaDeducao();
    Deducao& deducao(int i) { return deducoes_.at(static_cast<std::size_t>(i)); }
    // Writes the row to ABATIMENTO and reads the month's rows again.
    void PostDeducao(int i);
    void ExcluiDeducao(int i);

private:
    void CarregaMeses();
    void AdicionaSubPeriodo(EstornoNode& taxNode, const QString& kind, int month);
    void loadDeducoes();
    void save();
    QDate firstDay(int m) const { return QDate(year_, m, 1); }

    core::TsysDataModules_Fiscal& fiscal_;
    int company_, branch_, year_, month_;
    int regime_ = 0;
    EstornoNode root_;
    EstornoPath selected_{-1, -1, -1};
    bool editable_ = false;
    QString panel_;
    std::vector<std::pair<QString, db::Value>> row_;
    bool modified_ = false;
    int mesDeducoes_ = 0;
    std::vector<Deducao> deducoes_;
    std::vector<std::pair<int, QString>> impostos_;
};

}  // namespace fiscal::assessment
