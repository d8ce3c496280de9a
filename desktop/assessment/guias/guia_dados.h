#pragma once
// The rows of the payment documents (DAE, DARF, DARF - SIMPLES, DAM) and the
// data each printed document reads, built from the assessed results without
// any widget, so that the form only binds its controls to these rules.

#include "books/rpt_registro.h"
#include "db/database.h"
#include "text/currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <stdexcept>
#include <vector>

namespace fiscal::core {
class TsysDataModules_Fiscal;
}

namespace fiscal::assessment {

// A rule broken by the user's choices; the text is shown as it is.
class GuiaError : public std::runtime_error {
public:
    explicit GuiaError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The items of the "Tipo" list, in its order.
enum class TipoGuia { Nenhum = -1, Dae = 0, Darf = 1, DarfSimples = 2, Dam = 3 };
QStringList tiposGuia();  // "DAE", "DARF", "DARF - SIMPLES", "DAM"

// The template file of the kind and options ("Darf_zerado_periodoParcela.rtm");
// empty when no kind is chosen.
QString NomeTemplate(TipoGuia tipo, bool continuo, bool semValorFinal, bool periodo, int parcelas);

// The due date of a month's tax: the due day in the month after the given
// one, cut to that month's last day; invalid (no date) when the day is 0 or
// less.
QDate VencimentoMesSeguinte(int ano, int mes, int diaVencimento);

// The instalment dates: the last day of the due date's month, then the last
// day of each following month.
std::vector<QDate> DatasParcelas(const QDate& vencimento, int parcelas);

// The sub-periods of a month are the books' (the same combo in every form).
using books::CarregaPeriodos;
using books::Periodos;

struct EmpresaFilial {
    int empresa = 0;
    int filial = 0;
    bool operator==(const EmpresaFilial&) const = default;
};

// What the form's controls hold at a print.
struct GuiaParametros {
    int idImposto = 0;
    QString tipoImposto;        // IM_TIPO of the tax
    TipoGuia tipo = TipoGuia::Nenhum;
    int ano = 0;                // the report's year
    int mes = 0;                // the selected month
    QDate mesTrabalho;          // first day of the working month
    QString periodo;            // "1".."4", empty when no sub-period
    QString tipoPeriodo;        // the period kind loaded for the form
    bool porPeriodo = false;    // "Período" instead of "Apuração Mensal"
    QDate perInicial, perFinal;
    QString idReceita, reDescricao;
    QDate vencimento;
    Currency minimo = Currency::fromUnits(10);
    int parcelas = 1;
    bool forcarZerado = false;
    bool simbahiaComplementar = false;
    std::array<Currency, 5> valores{};
    QDate data1;
    std::array<QString, 4> observacoes;
    std::vector<EmpresaFilial> empresas;
    // Persons of the service-taken total; empty: no person total.
    std::vector<int> representantes;

    QDate dataInicial() const { return QDate(ano, mes, 1); }
    QDate dataFinal() const { return dataInicial().addMonths(1).addDays(-1); }
    bool emParcelas() const;
};

// One printed document.
struct GuiaLinha {
    int idEmpresa = 0, idFilial = 0, idImposto = 0, idRegime = 0;
    QString periodo;
    QDate exercicio, finalMes;
    QString idReceita, reDescricao;
    std::optional<Currency> receitaBruta, compraAquisAcumulada, deducaoEmprego, impostoDevido;
    std::optional<double> aliquota;
    Currency minimo;
    QString cota, parcela;
    std::array<QString, 4> observacoes;
    std::array<Currency, 5> valores{};
    QDate data1;
    std::array<Currency, 7> acumuladores{};  // SALDO_FILIAL kinds "00".."06"
    QDate dataInicialDoc, dataFinalDoc;
    Currency valorTotal;
    Currency principal;  // what the total holds besides the fine and the interest

    // What the document read for itself.
    std::optional<Currency> apValor, apSaldo;  // assessed amount (absent: no row)
    QDate apDtApuracao;
    std::vector<std::pair<QString, Currency>> somasPorPeriodo;
    Currency valorPeriodo;
    // SIMBAHIA complement: company-wide sum and 460.00 minus it when below.
    std::optional<Currency> apAgrupado, complemento;
};

// The SIMBAHIA minimum the complement tops a company up to.
inline constexpr Currency kMinimoSimbahia = Currency::fromUnits(460);

class GuiaBuilder {
public:
    explicit GuiaBuilder(core::TsysDataModules_Fiscal& fiscal);

    // The revenue code of the tax for the first branch that has one in
    // RECEITA, with its description and due date.
    struct Receita {
        QString codigo, descricao;
        QDate vencimento;
        bool encontrada = false;
    };
    Receita ValidaID_receita(int idImposto, int ano, int mes, const std::vector<EmpresaFilial>& empresas);

    std::vector<GuiaLinha> MontaGuia(const GuiaParametros& p);

    // Service-taken tax of the persons in the branches between the dates.
    Currency TotalPorRepresentante(int idImposto, const std::vector<int>& representantes,
                                   const std::vector<EmpresaFilial>& empresas, const QDate& inicio,
                                   const QDate& fim);

    // The sum ValorTotal starts from, before instalments and persons.
    static Currency ValorTotal(const GuiaParametros& p, const GuiaLinha& l);

private:
    db::Connection& conn();
    void leValores(const GuiaParametros& p, GuiaLinha& l);
    Currency valorPeriodo(int empresa, int filial, int imposto, const QDate& inicio, const QDate& fim);

    core::TsysDataModules_Fiscal& fiscal_;
};

}  // namespace fiscal::assessment
