#pragma once
// The exit posting (LANCAMENTO_SAIDA) of a communication invoice imported on
// the provided side: the header of species "NFC" and one ICMS line per
// service line, with the cost centre of the run and the CFOP's accounting
// configuration of the company.

#include "trindle.h"

#include "postings/posting_writer.h"

namespace fiscal::trindle {

// The amounts of the ICMS line of one service line.
struct LinhaSaida {
    Currency base;
    Currency aliquota;
    Currency imposto;
    Currency outras;
    Currency contabil;
    Currency icms;  // IT_VALOR_ICMS
};

// Under Simples Nacional the company assesses no ICMS of its own: the whole
// value is "other". Otherwise the note's base and ICMS are the line's, so
// that the month's assessment and the books, which read the base and the
// tax of the lines, take the note's ICMS; "other" is the line's ValorOutras.
LinhaSaida linhaSaida(const nfse::TServicoNFSe& servico, TTipoRegime regime);

// The ICMS of the branch's regime (its tax of kind "02"), as the assessment
// finds it; tax 5 when the regime has none.
int impostoIcmsFilial(db::Connection& conexao, int empresa, int filial);

class MovimentacaoSaidaFiscal : public EscritorMovimentacao {
public:
    // Checks the run's cost centre ("Centro de Custo não cadastrado: ...")
    // and finds the ICMS of the branch's regime (tax 5 when the regime has
    // none of kind "02"); throws db::Error.
    MovimentacaoSaidaFiscal(db::Transaction& transacao, const ContextoMovimentacao& contexto);

    bool getChave_NFSe(const nfse::TNFSe& nota, int representante) override;
    // A CFOP without an accounting configuration of the company throws
    // before anything is written.
    int gravar(nfse::TNFSe& nota, int representante) override;

    int impostoIcms() const { return impostoIcms_; }

private:
    int configuracaoContabil(const QString& cfop);

    db::Transaction& transacao_;
    ContextoMovimentacao contexto_;
    int impostoIcms_ = 5;
    db::Query porChave_;
    db::Query semChave_;
    db::Query configuracao_;
    postings::EscritorLancamentos escritor_;
};

}  // namespace fiscal::trindle
