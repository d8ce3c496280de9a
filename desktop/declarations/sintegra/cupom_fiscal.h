#pragma once
// The cash-register import of a Sintegra file: its 60M lines (one per
// register and day) with the 60A lines that follow them (the day's totals
// per rate or tax situation) become one exit posting of species "ECF" per
// register and day, one tax line per totalizer, in the current branch.
// One transaction for the run, committed only when nothing went wrong;
// what stops it goes to the error list. Headless.

#include "sintegra/sintegra_import.h"

#include <QStringList>
#include <vector>

namespace fiscal::sintegra {

// One 60A line.
struct T60A {
    int linha = 0;  // 1-based line of the file
    QDate DataEmissao;
    QString NumeroSerie;
    // The whole four-character field, trimmed: "1700", "I", "DESC", ...
    QString SituacaoTributaria;
    Currency ValorAcumulado;
    bool valorValido = true;
};
using Tar60A = std::vector<T60A>;

// One 60M line and its totalizers.
struct T60M {
    int linha = 0;
    QDate DataEmissao;  // invalid when the field is no real day
    QString NumeroSerie;
    int NumeroOrdem = 0;
    QString ModeloDocumento;
    int COOInicial = 0;
    int COOFinal = 0;
    int CRZ = 0;
    int CRO = 0;
    Currency VendaBruta;
    Currency GrandeTotal;
    bool valorValido = true;
    Tar60A Totalizadores;
    // Why the day cannot be posted as read (the same day of the same
    // register twice in the file); empty when it can.
    QString erro;
};
using TarECF_60M = std::vector<T60M>;

// The 60M lines with their 60A lines, in file order; a 60A line before the
// first 60M and the lines of other records are skipped.
TarECF_60M LeCupomFiscal(const QStringList& linhas);

QString textoCupomImportado();  // "Sintegra Importado com Sucesso!!!"
QString textoSem60M();          // "Nenhum registro 60M encontrado no arquivo !"

// Writes the array into the branch of the options. The regime's ICMS (tax
// of kind "02") and the company's consumer person are needed; each day is
// checked (date, amounts, totalizers, already imported) before anything
// is written.
class GravaCupomFiscal {
public:
    GravaCupomFiscal(core::TsysDataModules_Fiscal& fiscal, exchange::ErrorList& erros, OpcoesImportacao opcoes);
    RetornoImportacao Executa(const TarECF_60M& dias);

private:
    core::TsysDataModules_Fiscal& fiscal_;
    exchange::ErrorList& erros_;
    OpcoesImportacao opcoes_;
};

// Reads the file and writes it: LeCupomFiscal, then GravaCupomFiscal.
RetornoImportacao ImportaCupomFiscal(core::TsysDataModules_Fiscal& fiscal, exchange::ErrorList& erros,
                                     const OpcoesImportacao& opcoes, const QString& arquivo);

}  // namespace fiscal::sintegra
