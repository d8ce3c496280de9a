#pragma once
// "Receitas": the presumed-profit figures of each month of the working year
// (sales and services with their percentages, other and financial revenues,
// returns, capital gain, taxes withheld), one OUTRA_RECEITA row a month,
// which the monthly assessment reads. The rules live here, without widgets;
// the window binds them.

#include "db/database.h"
#include "fiscal/dm_fiscal.h"
#include "text/currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace fiscal::assessment {

struct LucroMes {
    int image = 0;
    bool written = false;  // the list row was filled once
    core::LucroAcumuladoResult lucro;
};

class TDlgOutraReceita {
public:
    // The row's fields after the key, in the order of the save procedure's
    // inputs (each input is "P" and the field).
    static const QStringList& fields();
    static bool isPercent(const QString& field);  // OR_PER_...
    // The boxes the user types, enabled while a month is selected.
    static const QStringList& userFields();

    TDlgOutraReceita(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int year);

    // FormActivate the first time, and after every month change or save.
    void AtualizaMeses();
    int rootImage() const { return rootImage_; }
    int monthImage(int m) const { return meses_[std::size_t(m - 1)].image; }
    const LucroMes& mes(int m) const { return meses_[std::size_t(m - 1)]; }

    // TreeViewMesesChanging: 0 is the root. Pending changes are saved
    // first; a failing save throws and the selection stays where it was.
    void Seleciona(int month);
    // F5: the selected month computed again.
    void Recalcula();
    int selected() const { return selected_; }
    bool enabled() const { return selected_ > 0; }  // HabilitaCampos

    // ---- The row --------------------------------------------------------
    bool hasRow() const { return !row_.empty(); }
    Currency value(const QString& field) const;
    void setValue(const QString& field, Currency value);
    bool modified() const { return modified_; }
    void Post();

    // tbOutraReceitaCalcFields, without rounding.
    Currency total(const QString& name) const;  // TOTAL_MERCADORIA ... TOTAL_PRESUMIDO

private:
    void save();
    // The stored row of the month as the database gives it back.
    void leLinha(const QDate& date);
    QDate firstDay(int m) const { return QDate(year_, m, 1); }

    core::TsysDataModules_Fiscal& fiscal_;
    int company_, branch_, year_;
    std::array<LucroMes, 12> meses_{};
    int rootImage_ = 0;
    int selected_ = -1;
    std::vector<std::pair<QString, db::Value>> row_;
    bool modified_ = false;
};

}  // namespace fiscal::assessment
