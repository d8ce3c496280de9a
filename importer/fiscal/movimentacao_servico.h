#pragma once
// The posting of a service taken (LANCAMENTO_SERVICO_ENT) or provided
// (LANCAMENTO_SERVICO) in the fiscal database: the header with its
// situation and ISS rule, the tax lines of every service line, one
// PIS/COFINS row and, for a service provided, one instalment.

#include "trindle.h"

#include "postings/posting_writer.h"

#include <QSet>

#include <vector>

namespace fiscal::trindle {

// The tax registry rows the lines refer to.
enum IdImposto : int {
    kImpostoCofins = 2,
    kImpostoCsll = 3,
    kImpostoIr = 10,
    kImpostoIss = 12,
    kImpostoPis = 13,
    kImpostoInss = 20,
};

// The header's amounts and situation letter.
struct CabecalhoServico {
    QString situacao;
    Currency totIss;
    Currency valorContabil;
    Currency totOutro;
    Currency totIrpf;
    Currency basePis;
    Currency baseCofins;
    Currency valorPis;
    Currency valorCofins;
    Currency valorPisRet;
    Currency valorCofinsRet;
};

// The situation, ISS and optant rule, in its order (the later rule wins):
// the optant (an empty or unknown one takes the user's answer) gives "L" or
// "P", retained ISS "R", a cancelled note "C" with zero amounts. The optant
// and the letter are stored back into the note, which the line rules read.
CabecalhoServico regraCabecalho(nfse::TNFSe& nota, bool optanteUsuario);

struct LinhaImposto {
    int imposto = 0;
    Currency base;
    Currency aliquota;
    Currency valor;
    Currency isentas;
    Currency outras;
    Currency contabil;
    // The base is the note's BaseCalculo, not the service line's: lines
    // summed into one count it once.
    bool baseDaNota = false;
};

// The tax lines of the note after regraCabecalho: the ISS line of each
// service line and its further lines (INSS, ISSQN, IR, PIS, COFINS, CSLL),
// lines of the same tax and rate summed, since a posting holds one line per
// tax and rate. A cancelled note has one ISS line of zeros. Fills the
// lines' PIS and COFINS where they are 0. A negative ISS, of the note or of
// a line, throws db::Error.
std::vector<LinhaImposto> linhasImposto(nfse::TNFSe& nota, const ContextoMovimentacao& contexto);

// The instalment of a service provided: one PARCELA_SERVICO row, in
// whichever database the engine writes (the fiscal or the Brovik one).
class ParcelaServico {
public:
    explicit ParcelaServico(db::Transaction& transacao);
    void gravar(int empresa, int filial, int lancamento, const QDate& pagamento, Currency valor);

private:
    db::Query q_;
};

// The fiscal database's service postings.
class MovimentacaoServicoFiscal : public EscritorMovimentacao {
public:
    MovimentacaoServicoFiscal(db::Transaction& transacao, const ContextoMovimentacao& contexto);

    bool getChave_NFSe(const nfse::TNFSe& nota, int representante) override;
    int gravar(nfse::TNFSe& nota, int representante) override;
    // The notes' keys looked up kChavesPorConsulta at a time.
    void anteciparChaves(const std::vector<nfse::TNFSe>& notas) override;
    static constexpr int kChavesPorConsulta = 64;

private:
    bool tomado() const { return contexto_.TipoNota == TTipoImportacao::tpTomadorServico; }
    void lembrarChave(const nfse::TNFSe& nota);

    static const char* const kEntradasCabecalho[31];

    db::Transaction& transacao_;
    ContextoMovimentacao contexto_;
    postings::EscritorLancamentos escritor_;
    postings::Tabela tabela_;
    int posicoesCabecalho_[31];
    int posicoesItem_[10];
    db::Query porChave_;
    db::Query chaves_;
    // Of the keys looked up together (the current file's), those posted.
    QSet<QString> consultadas_;
    QSet<QString> gravadas_;
    db::Query semChave_;
    ParcelaServico parcela_;
};

}  // namespace fiscal::trindle
