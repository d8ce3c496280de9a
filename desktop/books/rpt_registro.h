#pragma once
// The rules every book form stands on: the month range and its month rows,
// the branch data the templates' headers read, the book's page numbering
// loaded from and written back to numero_fiscal, the sub-periods of a tax
// and the template variables of the page and book numbers. No widget: the
// book forms bind their controls to this class.

#include "db/database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <vector>

namespace fiscal::core {
class TsysControl;
class TsysDataModules_Fiscal;
}  // namespace fiscal::core

namespace fiscal::books {

// A rule broken by the user's choices or the book's configuration; the
// text is shown as it is and nothing is printed.
class RegistroError : public std::runtime_error {
public:
    explicit RegistroError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// One row of def_memRegistro: the first and the last day of a month.
struct MesRegistro {
    QDate DT_INICIAL;
    QDate DT_FINAL;
    bool operator==(const MesRegistro&) const = default;
};

// One row per month from the first to the final month of the year; none
// when the final month precedes the first.
std::vector<MesRegistro> MesesRegistro(int ano, int mesInicial, int mesFinal);

// The sub-periods of a tax's period kind ("D", "Q", "M", "T") in a month.
struct Periodos {
    QStringList itens;
    int selecionado = -1;
    bool habilitado = false;
};
Periodos CarregaPeriodos(const QString& tipoPeriodo, int mes);

// Books whose numbering counts the sub-periods of their tax.
bool LivroDeApuracao(const QString& tipoLivro);

class TRpt_Registro {
public:
    TRpt_Registro(core::TsysControl& control, core::TsysDataModules_Fiscal& fiscal);

    // ---- The month range (the form's two month lists) ----------------
    // Both lists start on the working month.
    int mes = 1;                  // def_cboMes + 1
    int mesFinal = 1;             // def_cboMesFinal + 1
    bool mesFinalVisivel = false; // def_GroupBoxMesFinal shown

    int MesSelecionado() const { return mes; }
    int AnoExercicio() const;
    QDate DataInicial() const;
    QDate DataFinal() const;

    // ---- Loader: the data sets of the templates ----------------------
    // Refuses a final month before the first when the range is shown, then
    // reads the branch data, the branch parameters and the month rows.
    void PrepareReport();
    db::Row def_qryFilial;        // pipeline "def_plEmpresa"
    db::Row def_qryParamEmpresa;  // pipeline "def_plParamEmpresa"
    std::vector<MesRegistro> def_memRegistro;  // pipeline "def_plmemRegistro"

    // ---- Page numbering ----------------------------------------------
    void CarregaNumeracao(const QString& tipoLivro);
    bool criaNumeracaoDoAno();
    // Absent arguments: UltimaFolha and MesSelecionado. Errors are shown in
    // the error box and rolled back; the caller goes on printing.
    void GravaNumeracao(std::optional<int> paginas = std::nullopt, std::optional<int> mesGravar = std::nullopt);

    bool NumeracaoCarregada = false;
    QString TipoLivro;
    int NumeroLivro = 0;
    int FolhaInicial = 0;
    int UltimaFolha = 0;

    // ---- Sub-periods of the report's tax -----------------------------
    // ID_IMPOSTO of the first tax of the kind (IM_TIPO) in the working
    // branch's regime; -1 when the regime has none.
    int GetIdImposto(const QString& tipoImposto) const;
    // Reads the regime at the first day of DataFinal's month and the period
    // kind of IdImposto at the last day of the chosen month.
    Periodos CarregaPeriodos();
    int IdRegime = 0;
    int IdImposto = 0;
    QString TipoPeriodo;
    bool periodosCarregados = false;  // a period combo was filled
    int periodoSelecionado = 0;       // its item index, kept by the form

    // ---- Template variables ------------------------------------------
    int ppVarFolhaCalc(int paginaRelatorio);
    QString ppVarFolhaGetText(int paginaRelatorio);
    int ppVarLivroCalc() const { return NumeroLivro; }
    QDate ExercicioOnCalc() const { return DataInicial(); }

    core::TsysControl& control() const { return control_; }
    core::TsysDataModules_Fiscal& fiscal() const { return fiscal_; }

private:
    bool contaSubPeriodos() const;
    int subPeriodoPaginas() const;
    db::Row localizaNumeracao();

    core::TsysControl& control_;
    core::TsysDataModules_Fiscal& fiscal_;
};

}  // namespace fiscal::books
