#pragma once
// The notes written into the Brovik database: one MOVIMENTACAO header per
// note, numbered by the generator GEN_MOVIMENTACAO, one ITEM_MOVIMENTACAO
// line per service line with the default service's PIS and COFINS, the
// instalment of a service provided, and the counterpart registered in the
// Brovik REPRESENTANTE.

#include "movimentacao_servico.h"
#include "representantes.h"
#include "trindle.h"

#include <QHash>
#include <vector>

namespace fiscal::trindle {

// The default service of the run, read from PRODUTO: the PIS and COFINS
// codes and rates of the side the notes are on ("_E" for services taken,
// "_S" for services provided). A service that is no product of the company
// gives an empty record: empty codes and zero rates.
struct TServicoPadrao {
    int Servico_ID = 0;
    QString Servico;
    QString CST_PIS;
    Currency Alq_PIS;
    QString CST_CONFIS;
    Currency Alq_CONFIS;
    QString Origem;
};
TServicoPadrao carregarServicoPadrao(db::Transaction& transacao, int empresa, int servico, TTipoImportacao tipo);

// One fiscal-data row of a document (ITEM_MOVIMENTACAO_IMPOSTO).
struct TImposto {
    int ID_Empresa = 0;
    int ID_Filial = 0;
    int ID_Documento = 0;
    int ID_Imposto = 0;
    Currency Aliquota;
    Currency ValorBase;
    Currency ValorImposto;
    Currency Valor_Isentas;
    Currency Valor_Outras;
    QString Observacao;
    Currency MVA;
    Currency ValorICMS;
    int Detalhe_Fiscal = 0;
    QString Codigo_Fiscal;
    int ID_Config_Contabil = 0;
    int ID_Custo = 0;
    QString Sub_Cofins;
    QString Sub_Pis;
    QString Sub_IPI;
    QString Tipo;
};

// The PIS or COFINS of one line: the line's value as the base and the rate
// applied to it, when both are above 0; else nothing.
struct PisCofinsLinha {
    Currency base;
    Currency valor;
};
PisCofinsLinha pisCofinsLinha(Currency valorServico, Currency aliquota);

// The parties of the Brovik database: REPRESENTANTE with that system's
// columns, looked up by RE_CNPJ (which holds the CNPJ or the CPF) within
// the company.
class RepresentantesBrovik : public DestinoRepresentantes {
public:
    RepresentantesBrovik(db::Transaction& transacao, int empresa, QDate hoje);

    int getRepresentante(const QString& cpfCnpj) override;
    int getRepresentante_ID() override;
    void inserir(const TRepresentante& r, const TMunicipio& m, bool pessoaJuridica) override;
    BlocoLog blocoFaltandoDigitos(const nfse::TNFSe& nota, const TRepresentante& r) const override;
    BlocoLog blocoErroCadastro(const QString& erro, const nfse::TNFSe& nota, const TRepresentante& r) const override;
    void confirmar() override { pendentes_.clear(); }
    void descartar() override;

private:
    int empresa_;
    QDate hoje_;
    int maiorVisto_ = 0;
    // The parties of the run by CPF or CNPJ, so that a counterpart of many
    // notes is asked for once; those of a note rolled back are forgotten.
    QHash<QString, int> vistos_;
    QStringList pendentes_;
    db::Query porCnpj_;
    db::Query maiorId_;
    db::Query inserir_;
};

// The movements of the Brovik database, for services taken or provided.
class MovimentacaoBrovik : public EscritorMovimentacao {
public:
    // log and erros: where a failed line's block goes (the program's log
    // and the engine's error list).
    MovimentacaoBrovik(db::Transaction& transacao, const ContextoMovimentacao& contexto, const ArquivoLog& log,
                       QStringList& erros);

    bool getChave_NFSe(const nfse::TNFSe& nota, int representante) override;
    int gravar(nfse::TNFSe& nota, int representante) override;

    // The next value of GEN_MOVIMENTACAO.
    int getMovimentacao_ID();
    const TServicoPadrao& ServicoPadrao() const { return servico_; }

    // The fiscal data of the items. The import writes none of them: the
    // list is reset to one empty entry for each line and GravaImposto is
    // never called by the run. A row that fails adds its block to the
    // engine's error list (not to the log file) and the next is still
    // written.
    std::vector<TImposto> Impostos_DadosFiscais;
    void GravaImposto(const nfse::TNFSe& nota);

private:
    bool tomado() const { return contexto_.TipoNota == TTipoImportacao::tpTomadorServico; }
    void logarItem(const nfse::TNFSe& nota, const db::Params& p);

    db::Transaction& transacao_;
    ContextoMovimentacao contexto_;
    const ArquivoLog& log_;
    QStringList& erros_;
    TServicoPadrao servico_;
    db::Query gerador_;
    db::Query porChave_;
    db::Query semChave_;
    db::Query cabecalho_;
    db::Query item_;
    db::Query imposto_;
    ParcelaServico parcela_;
};

}  // namespace fiscal::trindle
