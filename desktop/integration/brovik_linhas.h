#pragma once
// The tax lines of one Brovik document as the fiscal posting takes them:
// each item's amounts become lines of the working regime's taxes, merged
// by tax, CFOP and rate in the order they first appear, with the header's
// totals and the accounting value kept beside them. No database here: the
// caller reads the items and looks the taxes up, and writes the posting.

#include "exchange/error_list.h"
#include "text/currency.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace fiscal::integration {

// Which of a line's amounts count in the posting's accounting value.
struct FlagsImposto {
    bool base = false;
    bool imposto = false;
    bool isentas = false;
    bool outras = false;
};

// A tax of the table the document's lines use, by its id; nothing when the
// regime has no such tax there.
using TabelaImpostos = std::function<std::optional<FlagsImposto>(int idImposto)>;

// The ids of the working regime's taxes by kind (0 when it has none).
struct IdsImpostos {
    int icms = 0;         // "02"
    int ipi = 0;          // "03"
    int subst = 0;        // "00"
    int difAliquota = 0;  // "01"
    int antecipacao = 0;  // "13"
    int cofins = 0;       // "04"
    int pis = 0;          // "12"
    int iss = 0;          // "06"
};

// One item of the Brovik document listing, its amounts as currency.
struct ItemBrovik {
    QString cfop;             // RID_CODIGO_FISCAL, "9.999"
    QString situacaoEstoque;  // RPR_SITUACAO_ESTOQUE
    std::optional<QString> observacao;  // RPR_OBSERVACAO
    Currency baseIcms, aliqIcms, valorIcms, valorOutro, valorIsento;
    Currency baseIpi, aliqIpi, valorIpi, valorIpiProduto;
    Currency baseSubs, valorSubs;
    Currency difBase, difAliquota, difValor;
    Currency antBase, antAliquota, antValor;
    Currency baseCofins, aliqCofins, valorCofins;
    Currency basePis, aliqPis, valorPis;
    Currency valorTotal, aliqIss, valorIss;

    bool servico() const { return situacaoEstoque == u"2" || situacaoEstoque == u"3"; }
    bool mercadoria() const { return situacaoEstoque == u"0" || situacaoEstoque == u"1"; }
};

struct LinhaImposto {
    int imposto = 0;
    QString cfop;
    Currency aliquota;
    Currency base, valorImposto, isentas, outras;
    // The line's share of the posting's accounting value.
    Currency valorContabil;
    QString observacao;  // at most 100 characters
};

// The share of freight, other expenses and insurance in the goods total,
// to four decimals; 0 when the total is not positive.
Currency rateioAcessorio(Currency frete, Currency outrasDespesas, Currency seguro, Currency totalProdutos);

// LA_TIPO: "1" when an instalment falls due strictly after the reference
// date, "0" otherwise.
QString tipoPagamento(const std::vector<QDate>& vencimentos, const QDate& referencia);

// The text of a tax the regime lacks; COFINS and the ISS of services put a
// blank after the bracket.
QString mensagemImpostoInexistente(int idImposto, bool comEspaco);

class LinhasDocumento {
public:
    // tabela: the taxes of the goods lines (entry, exit or service taxes by
    // the document); servicos: the service taxes, which the ISS of the
    // service rule always takes (the goods table when not given).
    LinhasDocumento(IdsImpostos ids, bool creditaIpi, bool creditaSubst, Currency rateio, TabelaImpostos tabela,
                    exchange::ErrorList* resumo, TabelaImpostos servicos = {});

    // The goods rule and the service rule for one item.
    void AdicionaMercadoria(const ItemBrovik& item);
    void AdicionaServico(const ItemBrovik& item);
    // A goods line the caller worked out (a printer day's accumulator): the
    // tax looked up in the goods table and listed when missing, the amounts
    // merged by key, the observation set only when given. False when the
    // tax is missing.
    bool AdicionaLinha(int idImposto, const QString& cfop, Currency aliquota, Currency base, Currency imposto,
                       Currency isentas, Currency outras, const std::optional<QString>& observacao);
    bool existe(int idImposto, const QString& cfop, Currency aliquota) const;

    const std::vector<LinhaImposto>& linhas() const { return linhas_; }
    Currency totalIcms() const { return totalIcms_; }
    Currency totalIpi() const { return totalIpi_; }
    Currency totalOutro() const { return totalOutro_; }
    // Tax substitution never reaches the header's total.
    Currency totalSubst() const { return {}; }
    Currency valorContabil() const { return valorContabil_; }

private:
    struct Valores {
        Currency base, aliquota, imposto, isentas, outras;
        Currency carryIcms, carryIpi;
    };
    std::optional<FlagsImposto> imposto(int id, bool comEspaco, const TabelaImpostos& tabela);
    void adiciona(int id, const FlagsImposto& flags, const QString& cfop, const std::optional<QString>& observacao,
                  const Valores& v, bool mercadoria);
    void adiciona(int id, const FlagsImposto& flags, const ItemBrovik& item, const Valores& v, bool mercadoria);

    IdsImpostos ids_;
    bool creditaIpi_, creditaSubst_;
    Currency rateio_;
    TabelaImpostos tabela_;
    TabelaImpostos servicos_;
    exchange::ErrorList* resumo_;
    std::vector<LinhaImposto> linhas_;
    Currency totalIcms_, totalIpi_, totalOutro_, valorContabil_;
};

}  // namespace fiscal::integration
