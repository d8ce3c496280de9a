#pragma once
// The monthly services events built from the staging rows of the fiscal
// database: R-2010 (services taken) and R-2020 (services provided), one
// event per establishment and party, each handed as a batch of its own to
// the sending step with its batch table.
#include "fis_reinf.h"
#include "reinf_tabela_lote.h"

#include "db/database.h"

#include <QDate>
#include <QStringList>
#include <functional>

namespace fiscal::events::telas {

struct TContextoGeracao {
    int idEmpresa = 0;
    int idFilial = 0;
    QDate exercicio;  // the working month's first day
    QString verProc;  // text of the version list, "v2_01_02"
    int tipoContribuinte = 1;  // 1 CNPJ, 2 CPF
    QString nrContribuinte;
    int operacao = 0;  // position of the operation list
};

// What the sending step receives for one batch: the component's container
// holds its events; the table holds the staging row(s) with OPERACAO and
// DETALHE; lote counts the batches of the run from 1.
using TEnvioLote = std::function<void(reinf::TFisReinf& componente, TTabelaLote& tabela, const QString& codigo, int lote)>;

// "INCLUSAO", "ALTERACAO" or "EXCLUSAO" by the position of the operation list.
QString OperacaoDoLote(int posicao);
// "R-2010-LOTE-001-EMP-00001-FL-00001.xml".
QString NomeArquivoLote(const QString& codigo, int lote, int idEmpresa, int idFilial);

class TGeradorReinf {
public:
    TGeradorReinf(db::Connection& conexao, reinf::TFisReinf& componente, TContextoGeracao contexto, TEnvioLote envio);

    // The builder of a code; codes without one build and send nothing.
    // Returns the number of batches handed over.
    int GerarEventos(const QString& codigo);

    // One line per event built: the party number of its provider or customer.
    const QStringList& ListaID_Lancamento() const { return listaID_; }
    // The label text of the event being built.
    const QString& Rotulo() const { return rotulo_; }

private:
    int GerarServicos(bool tomados);

    db::Connection& conexao_;
    reinf::TFisReinf& componente_;
    TContextoGeracao contexto_;
    TEnvioLote envio_;
    QStringList listaID_;
    QString rotulo_;
};

}  // namespace fiscal::events::telas
