#pragma once
// What the assessment books (ICMS, ICMS under substitution, IPI) share: the
// figures of lines 001 to 014 from one pure function, the book's statements
// with their parameters given by name, the one-row selection row that feeds
// them (CopiaParametros), the month's assessment state and the values every
// book reads the same way (the other debits and credits typed for the
// sub-period, the credit carried from the previous one). No widget.

#include "books/rpt_registro.h"
#include "db/database.h"
#include "text/currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace fiscal::books {

// ---- The figures of lines 001 to 014 -------------------------------------

// What the figures are made of, as the book's queries read it; a value of
// a null column or of a missing row is 0.
struct ValoresP9 {
    Currency debitoSaidas;                   // 001: tax of the exits
    std::array<Currency, 3> outrosDebitos;   // 002
    std::array<Currency, 3> estornosCredito; // 003
    Currency creditoEntradas;                // 005: tax of the entries
    std::array<Currency, 3> outrosCreditos;  // 006
    std::array<Currency, 3> estornosDebito;  // 007
    Currency saldoAnterior;                  // 009 (SA)
    Currency deducao;                        // the sub-period's deduction as stored (ICMS only)
    Currency servico1, servico2;             // the month's services revenue (ICMS only)
};

struct FigurasP9 {
    Currency subTotalDebito;   // 004 (D)
    Currency subTotalCredito;  // 008 (C)
    Currency saldoAnterior;    // 009 (SA)
    Currency total;            // 010: C + SA
    Currency saldoDevedor;     // 011: D - C - SA, not below 0
    Currency deducao;          // 012 (DED): the deduction when above 0
    Currency impostoRecolher;  // 013: D - C - SA - DED, not below 0
    Currency saldoCredor;      // 014: C + SA - D, not below 0
    Currency saldoTotal;       // 014 + the third other debit
    Currency receitaServico;   // services revenue
    bool operator==(const FigurasP9&) const = default;
};

// The deduction lowers the tax to pay and never raises the credit carried
// to the next period. Without a deduction (the books of substitution and of
// IPI) 011 and 013 are the same.
FigurasP9 CalculaFigurasP9(const ValoresP9& v);

// ---- The book's statements ---------------------------------------------

// One of the book's statements: its parameters are given by name from the
// selection row (CopiaParametros), the rest keep the values set here.
struct ConsultaICMS {
    QString nome;
    QString sql;
    db::Params parametros;
    std::vector<db::Row> linhas;  // empty until opened
    bool aberta = false;
    void fecha() { linhas.clear(); aberta = false; }
    void setParametro(const QString& nome, const db::Value& valor);
};

// A statement whose parameters are the names after ":" in its text, each
// once (letter case ignored); `projeto` gives fixed values.
ConsultaICMS ConsultaDe(const QString& nome, const QString& sql, const db::Params& projeto = {});

// "(id_codigo_fiscal like '1.%' or ...)" of the prefixes given by the code.
QString FiltroCodigosFiscais(const QStringList& prefixos);
// The books' statements by CFOP: the entries' groups 1, 2 and 3 and their
// total, the exits' groups 5, 6 and 7 and their total, each of one tax and
// sub-period of the month, then qryOutros_Deb_Cre.
std::vector<ConsultaICMS> ConsultasPorCodigoFiscal();
// The other debits and credits typed for the tax and sub-period: one row,
// all null when nothing was typed.
ConsultaICMS ConsultaOutrosDebCre();

// Its 28 columns, for a data set named even when no row came.
QStringList CamposOutrosDebCre();

// Null-safe reads of the books' rows: a missing or null column is 0 or
// blank, and a query without rows reads as one empty row.
Currency ValorDe(const db::Row& r, const QString& campo);
QString TextoDe(const db::Row& r, const QString& campo);
const db::Row& PrimeiraLinha(const std::vector<db::Row>& linhas);

// ---- The book ---------------------------------------------------------

class LivroApuracao {
public:
    // The selection row's fields in order (the ICMS book adds "Ano").
    LivroApuracao(TRpt_Registro& registro, QStringList campos);
    virtual ~LivroApuracao() = default;

    static QString AvisoNaoApurado();  // the warning of a month not assessed
    // GROUP, Id_Empresa, Id_Filial, Id_Imposto, Dc_Periodo, Dc_Exercicio,
    // Dt_Inicial, Dt_Final, Id_Regime: the selection row of the books of
    // substitution and of IPI.
    static const QStringList& CamposRegistro();
    bool IdImpostoEncontrado() const { return registro_.IdImposto > 0; }

    // The chosen item of the period combo (-1 when it is empty).
    int periodoIndice = -1;
    // "1" to "4", "0" without a sub-period.
    QString Dc_Periodo() const;

    // The month's state is "2" (assessed); the caller warns and goes on.
    bool MesApurado() const;
    // The selection row rebuilt, then CopiaParametros on every query in
    // the book's order.
    virtual void PreencheRegistroICMS();
    // The book's queries read with the selection row, then the values and
    // the figures; the template and the text layouts read what it left.
    virtual void AbreConsultas() = 0;

    // memRegistroICMS: one row (master of the template).
    db::Row memRegistroICMS;
    const QStringList& camposSelecao() const { return campos_; }

    ConsultaICMS& consulta(const QString& nome);
    const ConsultaICMS& consulta(const QString& nome) const;
    const std::vector<ConsultaICMS>& consultas() const { return consultas_; }
    void CopiaParametros(ConsultaICMS& q) const;

    // The values and figures of the last AbreConsultas.
    ValoresP9 valores;
    FigurasP9 figuras;

    // State of the form as the handlers leave it.
    Currency TotalDebitos, TotalCreditos, SaldoAnterior;

    // Template handlers: each reads the computed figures, so the order the
    // template evaluates them in changes nothing.
    Currency SubT_DebitoCalc();
    Currency SubT_CreditoCalc();
    Currency SaldoAnteriorCalc();
    Currency TotalCreditoCalc() const { return figuras.total; }
    Currency SaldoDevedorCalc() const { return figuras.saldoDevedor; }
    Currency ImpostoRecolherCalc() const { return figuras.impostoRecolher; }
    Currency SaldoCredorCalc() const { return figuras.saldoCredor; }
    // The book page of a report page; keeps the last page for the numbering.
    int FolhaLivro(int paginaRelatorio) { return registro_.ppVarFolhaCalc(paginaRelatorio); }

    TRpt_Registro& registro() const { return registro_; }

protected:
    // Every query read with its parameters, in one transaction.
    void abreTodas();
    // The values of one sub-period: the tax of the exits and the entries as
    // the book's total queries give them, the other debits and credits of
    // qryOutros_Deb_Cre and the previous balance of the assessment.
    ValoresP9 leValores(const QString& totalSaida, const QString& totalEntrada, const QString& campoImposto) const;

    TRpt_Registro& registro_;
    std::vector<ConsultaICMS> consultas_;

private:
    QStringList campos_;
};

}  // namespace fiscal::books
