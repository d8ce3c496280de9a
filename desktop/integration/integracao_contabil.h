#pragma once
// The purchases of a fiscal company's period carried into the accounting
// database as accounting items, debit and credit lines grouped per
// document; a participant's analytic account is opened under its parent
// account when the configuration points at the parent. It belongs to the
// accounting program (system name "Contabil"), where the integration
// centre runs it inside one transaction on the accounting connection; it
// never commits, rolls back or shows a box, and reports every problem into
// the summary.

#include "central_integracao.h"
#include "integracao.h"

#include "text/currency.h"

#include <QDate>
#include <QString>
#include <vector>

namespace fiscal::db {
class Connection;
class Row;
}

namespace fiscal::integration {

// The date that stands for "no date" where the accounting side wants one
// (an exercise the company never set, the further dates of an item).
QDate dataZero();

// The last day of the date's month.
QDate FimDoMes(const QDate& data);

// The template with {NF}, {UD} and {UC} replaced by their values, each only
// when its value is not empty; {MAtu} and {MAnt} become the document's month
// and the month before as "MM/YYYY" only when the document is dated on or
// after the exercise date, and stay in the text otherwise.
QString FormataHistorico(const QString& modelo, const QString& ud, const QString& uc, const QDate& exercicio,
                         const QDate& documento, const QString& nf);

// The code that follows the last one under a parent: the number after the
// last code's last "." (the whole code without one; 0 when it is no
// number) plus 1; with width 1 the bare number, otherwise the parent code,
// a "." and the number zero-padded to the width.
QString proximoCodigo(const QString& codigoPai, const QString& ultimoCodigo, int largura);

// The boxes of the centre's page "Fiscal".
struct OpcoesContabil {
    bool apuracao = false;  // "Importar Apuração"
    bool compras = false;   // "Importar Compras"
    bool vendas = false;    // "Importar Vendas"
    bool servicos = false;  // "Importar Serviços"
    bool tomados = false;   // "Importar Tomados"
};

// The accounting side of a run: the working company of the accounting
// program, the logged user, and the grade of the accounts that take
// postings (0 where the hosting system gives none, which turns the grade
// checks off).
struct ContextoContabil {
    int empresa = 0;
    int usuario = 0;
    int grauAnalitico = 0;
};

class TIntegracaoContabil : public TIntegracao {
public:
    // principal: the accounting program's own database (settings, the
    // company link); fiscal: read only; contabil: the chart of accounts and
    // the items, written inside the centre's transaction. Reads the
    // settings of the working company; a settings column the main database
    // lacks is a db::Error.
    TIntegracaoContabil(db::Connection& principal, db::Connection& fiscal, db::Connection& contabil,
                        ContextoContabil contexto);

    void SetOpcoes(const OpcoesContabil& opcoes) { opcoes_ = opcoes; }
    // The fiscal company whose purchases are carried.
    void SetEmpresaFiscal(int empresa) { empresaFiscal_ = empresa; }

    // The lot (in lot mode), the purchases when chosen, and always, last,
    // the link of the accounting company to the fiscal one.
    void Executa();
    void ImportaCompras();

    // The participant's analytic account under the parent: found by its
    // exporter code, else by its name, else opened with an opening balance
    // of 0; -1 when the parent has no code.
    int ContaDoParticipante(int contaPai, const QString& nome, const QString& tipo, int codigoExportador);
    QString ProximoCodigoConta(const QString& codigoPai, int largura);
    QDate DataExercicio();

    // The balances of the regime's taxes for a branch and month, zero
    // balances included, from the fiscal database: what the assessment
    // option is to carry once it posts.
    std::vector<db::Row> SaldosImposto(int filial, int regime, const QDate& mes, const QDate& final_);

    int filialMatriz() const { return filialMatriz_; }
    bool usaLote() const { return usaLote_; }
    QDate exercicio() const { return exercicio_; }

private:
    struct Plano;
    struct Documento;
    struct Item;

    Plano localizaPlano(int conta);
    int validaConta(const QString& codigo, const QString& descricao, const QString& tipo, int codigoExportador);
    int insereLote(const QString& tipo);
    int insereItemGrupo();
    void insereItemContabil(const Documento& documento, const Item& item);
    // A configured debit or credit account: checked, and replaced by the
    // participant's account when it is the participants' parent.
    int verificaConta(int conta, bool debito, Documento& documento, QString& descricao);
    void verificaContaImposto(int conta, bool debito, int imposto);
    void importaDocumento(Documento& documento);

    db::Connection& fiscal_;
    db::Connection& contabil_;
    ContextoContabil contexto_;
    OpcoesContabil opcoes_;
    int empresaFiscal_ = 0;
    int filialMatriz_ = 0;
    bool usaLote_ = false;
    QDate exercicio_;
    int lote_ = 0;
    int impostoIcms_ = 0;
};

// What the centre does for mode 0 when "Iniciar Integração" is pressed: the
// integration over the three connections, one transaction on the
// accounting connection, and the verdict of the summary.
struct InicioContabil {
    int empresaFiscal = 0;
    QDate inicial;
    QDate final_;
    OpcoesContabil opcoes;
};

// Rolls the run back when the summary holds an error or the run fails, and
// commits it otherwise. The company link is written whatever follows.
ResultadoIntegracao IniciarIntegracaoContabil(db::Connection& principal, db::Connection& fiscal,
                                              db::Connection& contabil, const ContextoContabil& contexto,
                                              const InicioContabil& inicio, exchange::ErrorList& resumo);

}  // namespace fiscal::integration
