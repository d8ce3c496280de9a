#pragma once
// The copy of a Brovik branch's data of a period into the working
// company's fiscal books: its cost centres first, then its documents (one
// pass per kind), then its fiscal-printer days. It reads the Brovik
// database and writes the fiscal one inside the transaction the
// integration centre opened; it never commits, rolls back or shows a box,
// and reports every problem into the summary.

#include "brovik_linhas.h"
#include "integracao.h"

#include "db/value.h"

#include <QHash>
#include <QString>

namespace fiscal::integration {

// The options of a run, as the centre's boxes give them.
struct OpcoesBrovik {
    bool compra = false;         // "Compra"
    bool venda = false;          // "Venda"
    bool servico = false;        // "Serviço"
    bool cupomFiscal = false;    // "Cupom Fiscal"
    bool pessoas = false;        // "Pessoas"
    bool vendaCompra = false;    // "Venda/Compra", movement "L"
    bool devolucao = false;      // "Devolução", "D"
    bool saidaEntrada = false;   // "Saída/Entrada", "S"
    bool transferencia = false;  // "Transferência", "T"
    bool consumo = false;        // "Consumo", "M"
    bool transporte = false;     // "Transporte", "R"
    QString departamento = QStringLiteral("L");
};

// The Brovik branch a run reads; 0 and 0 when the chosen codes name no
// branch of the chosen company, which then reads nothing.
struct FilialBrovik {
    int empresa = 0;
    int filial = 0;
};

// The fiscal side: always the working company and branch and the logged
// user.
struct DestinoFiscal {
    int empresa = 0;
    int filial = 0;
    int usuario = 0;
};

// The working regime as the documents' lines need it: its tax ids by kind,
// its entry, exit and service tax tables, and the company's default
// participant (0 when it has none).
struct RegimeBrovik {
    IdsImpostos ids;
    TabelaImpostos entrada, saida, servico;
    int participantePadrao = 0;
};

class TIntegracaoBrovikFiscal : public TIntegracao {
public:
    // fiscal: the connection the run writes through (its transaction is the
    // centre's); brovik: read only.
    TIntegracaoBrovikFiscal(db::Connection& fiscal, db::Connection& brovik, DestinoFiscal destino);

    void SetTipo(const QString& tipo) { tipo_ = tipo; }
    const QString& Tipo() const { return tipo_; }
    void SetOpcoes(const OpcoesBrovik& opcoes) { opcoes_ = opcoes; }
    const OpcoesBrovik& Opcoes() const { return opcoes_; }
    void SetFilialBrovik(const FilialBrovik& filial) { filialBrovik_ = filial; }
    void SetRegime(RegimeBrovik regime) { regime_ = std::move(regime); }
    const FilialBrovik& Filial() const { return filialBrovik_; }

    // The cost centres, then the documents of the current kind.
    virtual void Executa();
    virtual void ImportaCentrosCusto();
    virtual void ImportaDocumentos();
    virtual void ImportaECF();

protected:
    db::Connection& fiscal() const { return fiscal_; }
    db::Connection& brovik() const { return brovik_; }
    const DestinoFiscal& destino() const { return destino_; }

private:
    db::Connection& fiscal_;
    db::Connection& brovik_;
    DestinoFiscal destino_;
    OpcoesBrovik opcoes_;
    FilialBrovik filialBrovik_;
    RegimeBrovik regime_;
    QString tipo_;
    int configuracaoServico_ = -1;  // read once per run

    struct Documento;
    // The fields of a tax line as the insert procedures take them; a cost
    // centre below 0 is left out (service lines).
    QHash<QString, db::Value> linhaFiscal(const LinhaImposto& l, int idLancamento, int configuracao, int custo,
                                          bool saida) const;
    void importaDocumento(const Documento& documento, bool creditaIpi, bool creditaSubst);
    int participante(const QString& documento, int cnpjId);
    int configuracaoContabil(const QString& cfop);
    bool temParticipante(int representante, const QString& documento);
    QHash<QString, int> configuracoes_;  // CFOP -> first configuration (0: none)
    QHash<QString, int> participantes_;  // document|CNPJ id -> party
    bool jaLancado(const QString& lado, int representante, const QString& serie, qint64 numero, const QDate& data);
};

}  // namespace fiscal::integration
