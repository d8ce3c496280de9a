#include "brovik_fiscal.h"

#include "db/database.h"

#include <QDateTime>

namespace fiscal::integration {

TIntegracaoBrovikFiscal::TIntegracaoBrovikFiscal(db::Connection& fiscal, db::Connection& brovik, DestinoFiscal destino)
    : TIntegracao(fiscal), fiscal_(fiscal), brovik_(brovik), destino_(destino)
{
}

void TIntegracaoBrovikFiscal::Executa()
{
    ImportaCentrosCusto();
    ImportaDocumentos();
}

void TIntegracaoBrovikFiscal::ImportaCentrosCusto()
{
    db::Query origem(brovik_, QStringLiteral("select * from centro_custo where id_empresa =:id_empresa"));
    origem.setReadOnly(true);
    origem.bind(QStringLiteral("id_empresa"), filialBrovik_.empresa);
    origem.execute();
    std::vector<db::Row> centros;
    while (origem.next()) centros.push_back(origem.row());
    origem.close();
    if (centros.empty()) return;

    db::Query existe(fiscal_, QStringLiteral("select id_custo from centro_custo where id_empresa =:id_empresa and "
                                             "id_custo =:id_custo"));
    // The fiscal description is unique per company: a Brovik cost centre
    // that would take another one's description is named in the summary
    // (which discards the run) rather than left to the engine's bare
    // refusal of the index.
    db::Query mesmaDescricao(fiscal_, QStringLiteral("select first 1 id_custo from centro_custo where id_empresa "
                                                     "=:id_empresa and cu_descricao =:cu_descricao and id_custo "
                                                     "<>:id_custo"));
    db::Query altera(fiscal_, QStringLiteral("update centro_custo set cu_descricao =:cu_descricao,cu_observacao "
                                             "=:cu_observacao,\n"
                                             "id_usuario =:id_usuario, dt_update =:dt_update,id_custo_contabil "
                                             "=:id_custo_contabil\n"
                                             "where id_empresa =:id_empresa and id_custo=:id_custo"));
    db::Query inclui(fiscal_, QStringLiteral("insert into centro_custo(id_empresa,id_custo,cu_descricao,cu_observacao,"
                                             "id_usuario,dt_update,id_custo_contabil)\n"
                                             "values(:id_empresa,:id_custo,:cu_descricao,:cu_observacao,:id_usuario,"
                                             ":dt_update,:id_custo_contabil)"));
    for (const db::Row& centro : centros) {
        const int idCusto = centro.value(QStringLiteral("ID_CUSTO")).toInt();
        const QString descricao = centro.value(QStringLiteral("CU_DESCRICAO")).toString();

        mesmaDescricao.bind(QStringLiteral("id_empresa"), destino_.empresa)
            .bind(QStringLiteral("cu_descricao"), descricao)
            .bind(QStringLiteral("id_custo"), idCusto);
        const db::Row outro = mesmaDescricao.first();
        if (!outro.isEmpty()) {
            if (Resumo)
                Resumo->AddErro(QStringLiteral("CENTRO_CUSTO_%1").arg(idCusto),
                                QStringLiteral("Centro de Custo [%1] %2: a descrição já pertence ao centro de custo "
                                               "[%3] da empresa")
                                    .arg(idCusto)
                                    .arg(descricao.trimmed())
                                    .arg(outro.at(0).toInt()),
                                exchange::kErro);
            continue;
        }

        existe.bind(QStringLiteral("id_empresa"), destino_.empresa).bind(QStringLiteral("id_custo"), idCusto);
        db::Query& grava = existe.first().isEmpty() ? inclui : altera;
        const db::Value& contabil = centro.value(QStringLiteral("ID_CUSTO_CONTABIL"));
        grava.bind(QStringLiteral("id_empresa"), destino_.empresa)
            .bind(QStringLiteral("id_custo"), idCusto)
            .bind(QStringLiteral("cu_descricao"), descricao)
            .bind(QStringLiteral("cu_observacao"), centro.value(QStringLiteral("CU_OBSERVACAO")))
            .bind(QStringLiteral("id_usuario"), destino_.usuario)
            .bind(QStringLiteral("dt_update"), QDateTime::currentDateTime())
            .bind(QStringLiteral("id_custo_contabil"), contabil.isNull() ? 0 : contabil.toInt());
        grava.execute();
    }
}

void TIntegracaoBrovikFiscal::ImportaDocumentos() {}

void TIntegracaoBrovikFiscal::ImportaECF() {}

}  // namespace fiscal::integration
