#pragma once
// The generation of the month's EFD-Contribuições file of one branch: it
// reads the fiscal database in one read-only view, fills blocks 0, A, F and
// M of the file component and writes the file, which takes the place of the
// previous one only once it is whole. No display: the window, the tests and
// the benchmark drive it alike, and what it has to tell the user goes
// through the message presenter they hand it.

#include "fennick_leitor.h"
#include "fis_sped_pis_cofins.h"

#include "db/database.h"
#include "text/currency.h"

#include <QDate>
#include <QString>
#include <functional>
#include <stdexcept>
#include <vector>

namespace fiscal::sped {

// What the window lets the user choose.
struct TEscolhasSped {
    TFisVersaoLeiauteSPEDContribuicoes versao = vlVersao320;
    QDate dataInicial;
    QDate dataFinal;
    QString nomeArquivo = QStringLiteral("SPED_PIS_COFINS");  // without ".txt"
    QString pasta;
    QString dadosMovimento = QStringLiteral("COM MOVIMENTO");
    QString pisRecolher;     // revenue code; empty when none is chosen
    QString cofinsRecolher;
};

// A revenue-code list left without a choice: the message to show and the
// list that takes the focus. Nothing has been read or written.
class EReceitaNaoInformada : public std::runtime_error {
public:
    EReceitaNaoInformada(bool cofins, const QString& mensagem)
        : std::runtime_error(mensagem.toStdString()), cofins_(cofins), mensagem_(mensagem)
    {
    }
    bool cofins() const { return cofins_; }
    const QString& mensagem() const { return mensagem_; }

private:
    bool cofins_;
    QString mensagem_;
};

// One row of the retention table: one receiving participant's CNPJ and date
// of receipt, with the PIS and COFINS withheld from what was received.
struct TRetencaoF600 {
    int ID_IMPOSTO = 0;
    QString CNPJ;
    QDate RECEBIDO;
    Currency VALOR_IMPOSTO_COFIS;
    Currency VALOR_IMPOSTO_PIS;
    Currency VALOR_RECEBIDO;
};

// The month's figures block M is made of.
struct TTotaisSped {
    Currency totalDocumentos;  // T: the documents provided and taken
    Currency retidoPis;        // W_PIS
    Currency retidoCofins;     // W_COFINS
    Currency aliquotaPis;      // the rate of the last item read
    Currency aliquotaCofins;
};

class TGeradorSpedPisCofins {
public:
    explicit TGeradorSpedPisCofins(db::Connection& conexao);

    // Reads the branch's month and writes the file; answers its path. Bad
    // input throws before anything is written (EReceitaNaoInformada, or
    // EFisEPCErro for a branch without data valid on the start date); the
    // company's settings that cannot be read show their message through
    // `avisos` and stop silently (core::SilentAbort); a database error goes
    // on to the caller. Whatever fails, the previous file stays as it was
    // and the registers are left empty.
    QString Gerar(int idEmpresa, int idFilial, const QDate& exercicio, const TEscolhasSped& escolhas,
                  core::MessagePresenter& avisos);

    TFisSPEDPisCofins& SpedPisCofis() { return sped_; }
    const std::vector<TRetencaoF600>& QryF600() const { return qryF600_; }
    const TTotaisSped& Totais() const { return totais_; }

    // Called after each block is filled ("0", "A", "F", "M"), before the
    // file is written: the tests inject a failure there.
    std::function<void(const QString& bloco)> AposBloco;

private:
    struct Leitura;

    // The steps of a generation, in their order: the branch and its
    // company, block 0, the documents of block A (the month's total and
    // rates), the withholdings of block F, the totals of block M, and the
    // file.
    void gerar(int idEmpresa, int idFilial, const QDate& exercicio, const TEscolhasSped& escolhas,
               core::MessagePresenter& avisos);
    Leitura leEmpresa(db::Transaction& tx, int idEmpresa, int idFilial, const QDate& exercicio,
                      const TEscolhasSped& escolhas, core::MessagePresenter& avisos);
    void preencheBloco0(db::Transaction& tx, const Leitura& l);
    void preencheBlocoA(db::Transaction& tx, const Leitura& l);
    void leRetencoes(db::Transaction& tx, const Leitura& l);
    void preencheBlocoF(const Leitura& l);
    void preencheBlocoM(db::Transaction& tx, const Leitura& l);
    void etapa(const char* bloco);

    db::Connection& conexao_;
    TFisSPEDPisCofins sped_;
    std::vector<TRetencaoF600> qryF600_;
    TTotaisSped totais_;
};

}  // namespace fiscal::sped
