// The EFD-Reinf kinds' table as the withholding screen uses it: every row a
// caption the screen lists or none, the builder the screen reaches for the
// kinds that have one, and the receipt table the sending step writes back
// to, present in the fiscal database with the columns it is searched by.
#include "fis_reinf_eventos.h"
#include "tela_reinf.h"

#include "db/database.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace {

using namespace fiscal;
using namespace fiscal::events::reinf;
using fiscal::events::telas::CodigoDoEvento;
using fiscal::events::telas::EventosReinf;

TEST(ReinfTipos, EveryRowNamesItsKindOnce)
{
    QStringList codigos;
    for (const TTipoListaReinf& linha : kTiposListaReinf) {
        SCOPED_TRACE(linha.codigo);
        const QString nome = QString::fromLatin1(linha.nome);
        EXPECT_EQ(QString::fromLatin1(linha.codigo), QStringLiteral("R-") + nome.mid(1));
        EXPECT_EQ(TipoEventoToStr(linha.tipo), QString::fromLatin1(linha.codigo));
        EXPECT_EQ(LinhaTipoReinf(linha.tipo), &linha);
        EXPECT_EQ(LinhaTipoReinf(QString::fromLatin1(linha.codigo)), &linha);
        EXPECT_FALSE(codigos.contains(nome));
        codigos << nome;
        // A kind the screen builds is one it lists; a kind with receipts is
        // one it builds.
        if (linha.construtor != TConstrutorReinf::Nenhum)
            EXPECT_NE(linha.legenda, nullptr);
        if (linha.colunaRecibo)
            EXPECT_NE(linha.construtor, TConstrutorReinf::Nenhum);
    }
    EXPECT_EQ(LinhaTipoReinf(QStringLiteral("R-5001")), nullptr);
    EXPECT_EQ(LinhaTipoReinf(TTipoEvento::teR9011), nullptr);
}

TEST(ReinfTipos, TheScreensListAndBuildersComeFromTheRows)
{
    const QStringList& legendas = EventosReinf();
    int posicao = 0;
    for (const TTipoListaReinf& linha : kTiposListaReinf) {
        if (!linha.legenda)
            continue;
        SCOPED_TRACE(linha.codigo);
        ASSERT_LT(posicao, legendas.size());
        EXPECT_EQ(legendas.at(posicao), linha.Legenda());
        EXPECT_TRUE(legendas.at(posicao).startsWith(QString::fromLatin1(linha.codigo) + QStringLiteral(" - ")));
        // The builder the screen reaches from the list's position.
        EXPECT_EQ(CodigoDoEvento(posicao),
                  linha.construtor == TConstrutorReinf::Nenhum ? QString() : QString::fromLatin1(linha.codigo));
        ++posicao;
    }
    EXPECT_EQ(posicao, legendas.size());
    EXPECT_EQ(legendas.size(), 18);
    EXPECT_EQ(legendas.front(), QStringLiteral("R-1000 - Informações do Contribuinte"));
    EXPECT_EQ(legendas.back(), QStringLiteral("R-9000 - Exclusão de Eventos"));
    EXPECT_EQ(CodigoDoEvento(-1), QString());
    EXPECT_EQ(CodigoDoEvento(static_cast<int>(legendas.size())), QString());
}

TEST(ReinfTipos, EveryReceiptTableLiesInTheFiscalDatabase)
{
    db::Connection conexao;
    conexao.open(test::schemaDatabase(QStringLiteral("reinf_tipos.fdb")));
    int tabelas = 0;
    for (const TTipoListaReinf& linha : kTiposListaReinf) {
        if (!linha.colunaRecibo)
            continue;
        SCOPED_TRACE(linha.codigo);
        ++tabelas;
        const QString tabela = QString::fromLatin1(linha.nome);
        EXPECT_TRUE(conexao.columnExists(tabela, QStringLiteral("IDE_EVENTO_NRRECIBO")));
        EXPECT_TRUE(conexao.columnExists(tabela, QStringLiteral("TIPO_ENVIO")));
        if (linha.reciboPorLancamento) {
            EXPECT_TRUE(conexao.columnExists(tabela, QStringLiteral("ID_LANCAMENTO")));
        } else {
            EXPECT_TRUE(conexao.columnExists(tabela, QStringLiteral("PERAPUR")));
        }
        EXPECT_TRUE(conexao.columnExists(tabela, QString::fromLatin1(linha.colunaRecibo)));
    }
    EXPECT_EQ(tabelas, 4);
}

}  // namespace
