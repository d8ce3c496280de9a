// The page "Consulta Protocolo" of the withholding screen, driven offscreen
// on the fixture fiscal database against the local TLS server: the list by
// kind and environment, its colours, the response panel, the deletion and
// the two consults of a batch.
#include "frm_reinf.h"
#include "frm_reinf_protocolos.h"
#include "reinf_protocolos.h"
#include "tela_reinf.h"

#include "dialogs/message_boxes.h"
#include "ssl/certificate.h"
#include "ssl/certificate_store.h"
#include "test_certificates.h"
#include "testsupport.h"
#include "tls_test_server.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::events::telas;
using fiscal::test::CannedAnswer;

namespace {

const CannedAnswer kProcessado{200, "application/xml", QStringLiteral("events/screens/reinf-consulta-processado.xml")};

class PaginaProtocolos : public ::testing::Test {
protected:
    void SetUp() override
    {
        const db::Coordinates banco = test::schemaDatabase(QStringLiteral("reinf_protocolos.fdb"));
        conexao.open(banco);
        conexao.startTransactionIfNone();
        test::runFixture(conexao, QStringLiteral("events/screens/reinf_servicos.sql"));
        test::runFixture(conexao, QStringLiteral("events/screens/reinf_protocolos.sql"));
        conexao.execute(QStringLiteral("INSERT INTO CONFIG_EFD_REINF (ID_EMPRESA, ID_FILIAL, CERT_CAMINHO, SENHA, "
                                       "WEB_SERVICE, UF) VALUES (1, 1, :C, :S, 1, 'BA')"),
                        {{QStringLiteral("C"), test::testPki().client.pkcs12File},
                         {QStringLiteral("S"), QString::fromLatin1(test::kTestPkcs12Password)}});
        conexao.commitIfActive();

        TChamadaQuillon chamada;
        chamada.database = banco.database;
        chamada.exercicio = QDate(2024, 3, 1);
        chamada.schemas = QStringLiteral(FISCAL_SCHEMAS_DIR "/");
        const QString raiz = test::tempDir() + QStringLiteral("/raiz/");
        TConfiguracaoQuillon config = LerConfiguracaoQuillon(raiz);
        QDir().mkpath(config.pastaConfiguracao);
        config.reinfHostHomologacao2 = QStringLiteral("127.0.0.1:%1").arg(servidor.port());
        config.arquivoCA = test::testPki().caFile;
        auto tela = std::make_unique<TTelaReinf>(chamada, config, 1, 1);
        tela->SetPastaPrograma(raiz);
        form = std::make_unique<TFrmEFD>(std::move(tela));
        ASSERT_TRUE(form->Preparar(0, -1));
        p = form->protocolos;
        ASSERT_NE(p, nullptr);
    }

    // Chooses the kind and the environment as the user does on the page.
    void Escolher(const QString& codigo, int ambiente)
    {
        p->cb_modalidade_evento->setCurrentIndex(ambiente);
        p->cb_eventos_enviados->setCurrentIndex(PosicaoDoEnviado(codigo));
    }
    QStringList Lotes() const
    {
        QStringList l;
        for (int i = 0; i < p->dbg_eventos_enviados->rowCount(); ++i)
            l << p->dbg_eventos_enviados->item(i, 1)->text();
        return l;
    }
    void Selecionar(const QString& lote)
    {
        const int linha = int(Lotes().indexOf(lote));
        ASSERT_GE(linha, 0) << lote.toStdString();
        p->dbg_eventos_enviados->setCurrentCell(linha, 0);
    }
    db::Row Protocolo(int id)
    {
        return conexao.selectOne(QStringLiteral("SELECT * FROM EFD_REINF_PROTOCOLOS WHERE ID_EFD_REINF = :ID"),
                                 {{QStringLiteral("ID"), id}});
    }
    // The R-2010 rows that hold a receipt written by a consult.
    QStringList Recibos()
    {
        QStringList r;
        for (const db::Row& l : conexao.selectAll(QStringLiteral(
                 "SELECT CNPJPRESTADOR, ID_NOTA, IDE_EVENTO_NRRECIBO, TIPO_ENVIO FROM R2010 WHERE TIPO_ENVIO = 'E' "
                 "AND IDE_EVENTO_NRRECIBO IS NOT NULL ORDER BY CNPJPRESTADOR, ID_NOTA")))
            r << QStringLiteral("%1 %2 %3 %4")
                     .arg(l[QStringLiteral("CNPJPRESTADOR")].toString(), l[QStringLiteral("ID_NOTA")].toString(),
                          l[QStringLiteral("IDE_EVENTO_NRRECIBO")].toString(), l[QStringLiteral("TIPO_ENVIO")].toString());
        return r;
    }
    QString PaginaAtual() const { return form->PgQuillon->tabText(form->PgQuillon->currentIndex()); }

    db::Connection conexao;
    fiscal::test::TlsTestServer servidor;
    core::ScriptedMessages mensagens;
    core::ScopedMessagePresenter apresentador{mensagens};
    std::unique_ptr<TFrmEFD> form;
    TPaginaProtocolos* p = nullptr;
};

// Nothing is listed until a kind is chosen; then only the branch's rows of
// that kind and environment, newest first, each painted by its status, and
// the certificate page's environment follows the list's.
TEST_F(PaginaProtocolos, ListaPorTipoEAmbienteComAsCoresDoStatus)
{
    EXPECT_EQ(p->dbg_eventos_enviados->rowCount(), 0);
    EXPECT_EQ(p->cb_eventos_enviados->count(), 20);
    EXPECT_EQ(p->cb_eventos_enviados->itemText(0), QStringLiteral("R-1000 - INFORMAÇÕES DO CONTRIBUINTE"));
    EXPECT_EQ(p->cb_eventos_enviados->itemText(19), QStringLiteral("R-9000 - EXCLUSÃO DE EVENTOS"));
    EXPECT_EQ(p->dbg_eventos_enviados->toolTip(), QStringLiteral("Duplo Click Copia Número de Protocolo"));

    form->cb_ambiente->setCurrentIndex(0);
    Escolher(QStringLiteral("R-2010"), 1);
    EXPECT_EQ(Lotes(), (QStringList{QStringLiteral("LOTE-004"), QStringLiteral("LOTE-003"), QStringLiteral("LOTE-002"),
                                    QStringLiteral("LOTE-001")}));
    EXPECT_EQ(form->cb_ambiente->currentIndex(), 1);
    struct Cor {
        const char* lote;
        TCorRetorno cor;
    };
    for (const Cor& c : {Cor{"LOTE-004", TCorRetorno::Verde}, Cor{"LOTE-003", TCorRetorno::Vermelho},
                         Cor{"LOTE-002", TCorRetorno::Verde}, Cor{"LOTE-001", TCorRetorno::Amarelo}}) {
        SCOPED_TRACE(c.lote);
        const int linha = int(Lotes().indexOf(QLatin1String(c.lote)));
        for (int coluna = 0; coluna < 6; ++coluna)
            EXPECT_EQ(p->dbg_eventos_enviados->item(linha, coluna)->background().color(), CorDaLinha(c.cor));
    }
    EXPECT_EQ(p->dbg_eventos_enviados->item(3, 2)->text(), QStringLiteral("2.202403.1234567"));
    EXPECT_EQ(p->dbg_eventos_enviados->item(3, 3)->text(), QStringLiteral("05/03/2024 14:20:31"));
    EXPECT_EQ(p->dbg_eventos_enviados->item(3, 4)->text(), QStringLiteral("1"));

    p->cb_modalidade_evento->setCurrentIndex(0);
    EXPECT_EQ(Lotes(), QStringList{QStringLiteral("LOTE-005")});
    EXPECT_EQ(form->cb_ambiente->currentIndex(), 0);

    // Choosing the kind to build chooses it here too, in the certificate
    // page's environment; R-9000 by its code, further down this list.
    form->cb_ambiente->setCurrentIndex(1);
    form->rd_eventos->setCurrentRow(3);
    EXPECT_EQ(p->cb_eventos_enviados->currentData().toString(), QStringLiteral("R-2020"));
    EXPECT_EQ(p->cb_modalidade_evento->currentIndex(), 1);
    EXPECT_EQ(Lotes(), QStringList{QStringLiteral("LOTE-001")});
    form->rd_eventos->setCurrentRow(17);
    EXPECT_EQ(p->cb_eventos_enviados->currentIndex(), 19);
    EXPECT_EQ(p->dbg_eventos_enviados->rowCount(), 0);
}

// A processed batch refuses the status check without calling any service.
TEST_F(PaginaProtocolos, VerificaStatusSoParaLotesEmProcessamento)
{
    servidor.route("GET", "/consulta/lotes/2.202403.7654321", kProcessado);
    Escolher(QStringLiteral("R-2010"), 1);
    Selecionar(QStringLiteral("LOTE-002"));
    p->VerificaStatus1->trigger();
    ASSERT_EQ(mensagens.shown().size(), 1u);
    EXPECT_EQ(mensagens.shown()[0].text, QStringLiteral("Recurso habiltado consuta para lotes em processamento..."));
    EXPECT_TRUE(servidor.requests().isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The batch in processing is found processed: its row takes the status,
// the message and the report, the receipt reaches the rows of the event its
// batch recorded (not the other batch's provider), and the second consult
// writes the same receipt again.
TEST_F(PaginaProtocolos, VerificaStatusDeLoteProcessadoAtualizaALinhaEGravaOsRecibos)
{
    servidor.route("GET", "/consulta/lotes/2.202403.1234567", kProcessado);
    Escolher(QStringLiteral("R-2010"), 1);
    Selecionar(QStringLiteral("LOTE-001"));
    p->VerificaStatus1->trigger();
    EXPECT_TRUE(mensagens.shown().empty()) << mensagens.shown()[0].text.toStdString();
    EXPECT_EQ(servidor.requests().size(), 2);

    const db::Row linha = Protocolo(1);
    EXPECT_EQ(linha[QStringLiteral("COD_RETORNO")].toInt(), 2);
    EXPECT_EQ(linha[QStringLiteral("RET_MENSAGEM")].toString(), QStringLiteral("Lote processado com sucesso."));
    QFile golden(test::testDataPath(QStringLiteral("events/screens/reinf-relatorio-processado.txt")));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    QString relatorio = QString::fromUtf8(golden.readAll());
    relatorio.chop(1);
    EXPECT_EQ(linha[QStringLiteral("DADOS_LOTE")].toString(), QString(relatorio).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    EXPECT_EQ(p->MemoDados->toPlainText(), relatorio);
    EXPECT_EQ(Recibos(), (QStringList{QStringLiteral("11222333000181 500 1234-02-2010-2403-123 E"),
                                      QStringLiteral("11222333000181 501 1234-02-2010-2403-123 E")}))
        << Recibos().join(QLatin1Char('\n')).toStdString();
    // The row is listed again, selected and green.
    ASSERT_EQ(p->dbg_eventos_enviados->currentRow(), 3);
    EXPECT_EQ(p->dbg_eventos_enviados->item(3, 4)->text(), QStringLiteral("2"));
    EXPECT_EQ(p->dbg_eventos_enviados->item(3, 0)->background().color(), CorDaLinha(TCorRetorno::Verde));
}

// A batch processed with every event rejected is not green: after the
// status check its row reads what its events came to, is painted red, and
// its panel names the rejected event with its occurrence.
TEST_F(PaginaProtocolos, VerificaStatusDeLoteComTodosOsEventosRejeitados)
{
    servidor.route("GET", "/consulta/lotes/2.202403.1234567",
                   {200, "application/xml", QStringLiteral("events/screens/reinf-consulta-rejeitado.xml")});
    Escolher(QStringLiteral("R-2010"), 1);
    Selecionar(QStringLiteral("LOTE-001"));
    p->VerificaStatus1->trigger();
    EXPECT_TRUE(mensagens.shown().empty()) << mensagens.shown()[0].text.toStdString();
    QTableWidget* g = p->dbg_eventos_enviados;
    const int linha = g->currentRow();
    ASSERT_GE(linha, 0);
    EXPECT_EQ(Lotes()[linha], QStringLiteral("LOTE-001"));
    EXPECT_EQ(g->item(linha, 4)->text(), QStringLiteral("2"));
    EXPECT_EQ(g->item(linha, 5)->text(), QStringLiteral("Lote processado com todos os eventos rejeitados (1)."));
    EXPECT_EQ(g->item(linha, 0)->background().color(), CorDaLinha(TCorRetorno::Vermelho));
    EXPECT_TRUE(Recibos().isEmpty());
    p->ListadeEventosEnviados1->trigger();
    const QString painel = p->db_memo_log_eventos->toPlainText();
    EXPECT_TRUE(painel.contains(QStringLiteral("Evento rejeitado: R-2010 ID1998887770000002024030514070900000")))
        << painel.toStdString();
    EXPECT_TRUE(painel.contains(QStringLiteral("MS0592 - O CNPJ do prestador de serviços não está ativo no cadastro.")))
        << painel.toStdString();
}

// R-2070 left the layouts in 2.x: the event list does not offer it under
// them, and offers it again under a 1.x layout.
TEST_F(PaginaProtocolos, OR2070SoEOferecidoNosLeiautes1)
{
    int posicao = -1;
    for (int i = 0; i < form->rd_eventos->count(); ++i)
        if (form->rd_eventos->item(i)->text().startsWith(QLatin1String("R-2070")))
            posicao = i;
    ASSERT_GE(posicao, 0);
    for (int versao = 0; versao < fiscal::events::reinf::kQuantidadeVersoesReinf; ++versao) {
        SCOPED_TRACE(versao);
        form->cbVersaoDF->setCurrentIndex(versao);
        const bool oferecido = versao < int(fiscal::events::reinf::TVersaoReinf::v2_01_01);
        EXPECT_EQ(EventoDoLeiaute(posicao, versao), oferecido);
        EXPECT_EQ(form->rd_eventos->item(posicao)->isHidden(), !oferecido);
        EXPECT_FALSE(form->rd_eventos->item(posicao + 1)->isHidden());
    }
    EXPECT_TRUE(mensagens.shown().empty());
}

// The page "WebService" shows the hosts of both environments and the
// software house, and its button writes them into the library's file; a
// software house the R-1000 would be refused with is named and not written.
TEST_F(PaginaProtocolos, PaginaWebServiceGravaEnderecosESoftwareHouse)
{
    EXPECT_EQ(form->edtHostHomologacao2->text(), QStringLiteral("127.0.0.1:%1").arg(servidor.port()));
    EXPECT_EQ(form->edtHostProducao2->text(), QString());
    form->edtHostProducao2->setText(QStringLiteral("reinf.exemplo"));
    form->edtSoftCnpj->setText(QStringLiteral("11.222.333/0001-81"));
    form->edtSoftRazao->setText(QStringLiteral("Casa do Software"));
    form->edtSoftContato->setText(QStringLiteral("Ana"));
    form->btn_grava_webservice->click();
    ASSERT_EQ(mensagens.shown().size(), 1u);
    EXPECT_TRUE(mensagens.shown()[0].text.contains(QStringLiteral("CNPJ"))) << mensagens.shown()[0].text.toStdString();
    const QString arquivo = form->Tela().Configuracao().arquivo;
    EXPECT_EQ(LerConfiguracaoQuillon(QFileInfo(arquivo).absolutePath() + QStringLiteral("/..")).reinfHostProducao2,
              QString());

    form->edtSoftCnpj->setText(QStringLiteral("11222333000181"));
    form->btn_grava_webservice->click();
    ASSERT_EQ(mensagens.shown().size(), 2u);
    EXPECT_EQ(mensagens.shown()[1].text, QStringLiteral("Configurações Gravadas..."));
    const TConfiguracaoQuillon lida = LerConfiguracaoQuillon(QFileInfo(arquivo).absolutePath() + QStringLiteral("/.."));
    EXPECT_EQ(lida.reinfHostProducao2, QStringLiteral("reinf.exemplo"));
    EXPECT_EQ(lida.softHouseCnpj, QStringLiteral("11222333000181"));
    EXPECT_EQ(form->Tela().Configuracao().softHouseContato, QStringLiteral("Ana"));
    EXPECT_EQ(form->Tela().Componente().Configuracoes().Servicos().Host(
                  fiscal::events::TFisTipoAmbiente::taProducao, fiscal::events::reinf::TLinhaServicosReinf::lsReinf2),
              QStringLiteral("reinf.exemplo"));
}

// "Gerar e Enviar" of an R-2099 for a branch without its closing row: the
// batch is sent and listed, and the screen goes on to the protocol page
// instead of failing on the batch's empty table.
TEST_F(PaginaProtocolos, GerarEEnviarFechamentoSemLinhaDaFilial)
{
    conexao.startTransactionIfNone();
    conexao.execute(QStringLiteral("DELETE FROM R2099"));
    // The fixture's rows take the keys the sequence gives first.
    conexao.execute(QStringLiteral("DELETE FROM EFD_REINF_EVENTOS_LOTE"));
    conexao.execute(QStringLiteral("DELETE FROM EFD_REINF_PROTOCOLOS"));
    conexao.commitIfActive();
    servidor.route("POST", "/recepcao/lotes",
                   {201, "application/xml", QStringLiteral("events/withholding/retornoLote-recepcao-v1_00_00.xml")});
    servidor.route("GET", "/consulta/lotes/2.202403.1234567", kProcessado);
    form->Tela().Pausa = [](int) {};
    form->cb_ambiente->setCurrentIndex(1);
    int posicao = -1;
    for (int i = 0; i < form->rd_eventos->count(); ++i)
        if (form->rd_eventos->item(i)->text().startsWith(QLatin1String("R-2099")))
            posicao = i;
    ASSERT_GE(posicao, 0);
    form->rd_eventos->setCurrentRow(posicao);
    // The contributor has no accepted R-1000: asked first, and sent anyway;
    // then the flags are shown, and accepted, before the closing goes.
    mensagens.answerYesNo(true);
    mensagens.answerYesNo(true);
    form->btn_Enviar->click();
    EXPECT_TRUE(mensagens.shown().empty()) << mensagens.shown()[0].text.toStdString();
    ASSERT_EQ(mensagens.asked().size(), 2u);
    EXPECT_EQ(mensagens.asked()[0].text, QString::fromUtf8(kSemR1000Aceito));
    EXPECT_TRUE(mensagens.asked()[1].text.startsWith(QStringLiteral("O fechamento R-2099 vai informar:\n")))
        << mensagens.asked()[1].text.toStdString();
    EXPECT_EQ(PaginaAtual(), QStringLiteral("Consulta Protocolo"));
    ASSERT_GE(p->dbg_eventos_enviados->rowCount(), 1);
    EXPECT_EQ(p->dbg_eventos_enviados->item(0, 0)->text(), QStringLiteral("R-2099"));
    // The report of the run's consult is on "Dados".
    EXPECT_TRUE(p->MemoDados->toPlainText().startsWith(QStringLiteral("ideTransmissor: "))) << p->MemoDados->toPlainText().toStdString();
    // "Visualizar Lotes" lists the batch just sent with its state.
    ASSERT_EQ(p->dbg_lotes->rowCount(), 1);
    EXPECT_EQ(p->dbg_lotes->item(0, 0)->text(), QStringLiteral("R-2099"));
    EXPECT_EQ(p->dbg_lotes->item(0, 1)->text(), QStringLiteral("LOTE-001"));
    EXPECT_EQ(p->dbg_lotes->item(0, 2)->text(), p->dbg_eventos_enviados->item(0, 4)->text());
    EXPECT_EQ(p->dbg_lotes->item(0, 0)->background(), p->dbg_eventos_enviados->item(0, 0)->background());
}

// Still in processing: the row takes the new report and the status text
// cut to its column, stays yellow, and nothing is consulted again nor
// written to the staging rows.
TEST_F(PaginaProtocolos, VerificaStatusDeLoteAindaEmProcessamento)
{
    servidor.route("GET", "/consulta/lotes/2.202403.1234567",
                   {200, "application/xml", QStringLiteral("events/screens/reinf-consulta-em-processamento.xml")});
    Escolher(QStringLiteral("R-2010"), 1);
    Selecionar(QStringLiteral("LOTE-001"));
    p->VerificaStatus1->trigger();
    EXPECT_TRUE(mensagens.shown().empty()) << mensagens.shown()[0].text.toStdString();
    EXPECT_EQ(servidor.requests().size(), 1);
    const db::Row linha = Protocolo(1);
    EXPECT_EQ(linha[QStringLiteral("COD_RETORNO")].toInt(), 1);
    EXPECT_EQ(linha[QStringLiteral("RET_MENSAGEM")].toString().size(), 100);
    EXPECT_TRUE(linha[QStringLiteral("DADOS_LOTE")].toString().startsWith(QStringLiteral("ideTransmissor: ")));
    EXPECT_TRUE(Recibos().isEmpty());
    EXPECT_EQ(p->dbg_eventos_enviados->item(p->dbg_eventos_enviados->currentRow(), 0)->background().color(),
              CorDaLinha(TCorRetorno::Amarelo));
}

// "Consultar Protocolo" on a processed row: the receipts of its own batch
// are written, the row stays as it was and the report shows on "Dados".
TEST_F(PaginaProtocolos, ConsultaDeLoteProcessadoGravaOsRecibosENaoMudaALinha)
{
    servidor.route("GET", "/consulta/lotes/2.202403.7654321", kProcessado);
    const db::Row antes = Protocolo(2);
    Escolher(QStringLiteral("R-2010"), 1);
    Selecionar(QStringLiteral("LOTE-002"));
    p->ConsultarProtocolo1->trigger();
    EXPECT_TRUE(mensagens.shown().empty()) << mensagens.shown()[0].text.toStdString();
    EXPECT_EQ(servidor.requests().size(), 1);
    EXPECT_EQ(Recibos(), (QStringList{QStringLiteral("22333444000100 700 1234-02-2010-2403-123 E"),
                                      QStringLiteral("22333444000100 701 1234-02-2010-2403-123 E")}))
        << Recibos().join(QLatin1Char('\n')).toStdString();
    const db::Row depois = Protocolo(2);
    for (const char* coluna : {"COD_RETORNO", "RET_MENSAGEM", "DADOS_LOTE"})
        EXPECT_EQ(depois[QLatin1String(coluna)].toString(), antes[QLatin1String(coluna)].toString()) << coluna;
    EXPECT_EQ(PaginaAtual(), QStringLiteral("Dados"));
    EXPECT_TRUE(p->MemoDados->toPlainText().startsWith(QStringLiteral("ideTransmissor: ")));
    EXPECT_TRUE(p->MemoDados->toPlainText().contains(QStringLiteral("cdStatus      : 2")));
}

// The "Indefinido" row is consulted like any other; the service's refusal
// is shown, nothing changes, the screen stays on its page and the cursor is
// the normal one.
TEST_F(PaginaProtocolos, ConsultaQueFalhaMostraAMensagemEDeixaTudoComoEstava)
{
    servidor.route("GET", "/consulta/lotes/Indefinido", {404, "text/html", QStringLiteral("events/withholding/sem-raiz.html")});
    const db::Row antes = Protocolo(3);
    form->PgQuillon->setCurrentIndex(6);
    Escolher(QStringLiteral("R-2010"), 1);
    Selecionar(QStringLiteral("LOTE-003"));
    p->ConsultarProtocolo1->trigger();
    ASSERT_EQ(servidor.requests().size(), 1);
    EXPECT_EQ(servidor.requests()[0].target, "/consulta/lotes/Indefinido");
    ASSERT_EQ(mensagens.shown().size(), 1u);
    EXPECT_EQ(mensagens.shown()[0].kind, core::MessageKind::Error);
    EXPECT_TRUE(mensagens.shown()[0].text.contains(QStringLiteral("404"))) << mensagens.shown()[0].text.toStdString();
    EXPECT_EQ(Protocolo(3)[QStringLiteral("COD_RETORNO")].toInt(), antes[QStringLiteral("COD_RETORNO")].toInt());
    EXPECT_EQ(PaginaAtual(), QStringLiteral("Consulta Protocolo"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(Recibos().isEmpty());
}

// Delete asks first: No keeps the row, Yes removes it with the events it
// recorded; the staging rows keep what they had.
TEST_F(PaginaProtocolos, ExcluirPerguntaAntes)
{
    const QStringList recibos = Recibos();
    Escolher(QStringLiteral("R-2010"), 1);
    Selecionar(QStringLiteral("LOTE-001"));
    mensagens.answerYesNo(false);
    QTest::keyClick(p->dbg_eventos_enviados, Qt::Key_Delete);
    ASSERT_EQ(mensagens.asked().size(), 1u);
    EXPECT_EQ(mensagens.asked()[0].text, QStringLiteral("Deseja Excluir esse Protoclo de envio?"));
    EXPECT_FALSE(Protocolo(1).isEmpty());
    EXPECT_EQ(Lotes().size(), 4);

    Selecionar(QStringLiteral("LOTE-001"));
    mensagens.answerYesNo(true);
    QTest::keyClick(p->dbg_eventos_enviados, Qt::Key_Delete);
    EXPECT_TRUE(Protocolo(1).isEmpty());
    EXPECT_EQ(conexao.selectOne(QStringLiteral("SELECT COUNT(*) FROM EFD_REINF_EVENTOS_LOTE WHERE ID_EFD_REINF = 1"))
                  .at(0)
                  .toInt(),
              0);
    EXPECT_EQ(conexao.selectOne(QStringLiteral("SELECT COUNT(*) FROM EFD_REINF_EVENTOS_LOTE")).at(0).toInt(), 2);
    EXPECT_EQ(Lotes(), (QStringList{QStringLiteral("LOTE-004"), QStringLiteral("LOTE-003"), QStringLiteral("LOTE-002")}));
    EXPECT_EQ(Recibos(), recibos);
    EXPECT_EQ(conexao.selectOne(QStringLiteral("SELECT COUNT(*) FROM R2010")).at(0).toInt(), 8);
}

// A double click shows the batch report of a row answered with code 0 and
// the list of sent events of any other; "Lista de Eventos Enviados" always
// the list; the close image hides the panel.
TEST_F(PaginaProtocolos, PainelDeRespostaPeloCodigoDaResposta)
{
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->PgQuillon->setCurrentIndex(6);
    Escolher(QStringLiteral("R-2010"), 1);
    QApplication::processEvents();
    EXPECT_FALSE(p->pn_ocorrencias->isVisible());
    struct Caso {
        const char* lote;
        QString texto;
    };
    for (const Caso& c : {Caso{"LOTE-001", QStringLiteral("cdStatus      : 1")},
                          Caso{"LOTE-004", QStringLiteral("77000111000122")}}) {
        SCOPED_TRACE(c.lote);
        Selecionar(QLatin1String(c.lote));
        QTableWidget* g = p->dbg_eventos_enviados;
        const QPoint ponto = g->visualItemRect(g->item(g->currentRow(), 1)).center();
        // As a person does: the first click, then the second one.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, ponto);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, ponto);
        EXPECT_TRUE(p->pn_ocorrencias->isVisible());
        EXPECT_EQ(p->db_memo_log_eventos->toPlainText(), c.texto);
        EXPECT_EQ(QApplication::clipboard()->text(), g->item(g->currentRow(), 2)->text());
        EXPECT_EQ(Lotes()[g->currentRow()], QLatin1String(c.lote));
    }
    // The panel follows the selection on the column it was opened with:
    // LOTE-004 opened it on its list, so LOTE-002 shows its own list.
    Selecionar(QStringLiteral("LOTE-002"));
    EXPECT_EQ(p->db_memo_log_eventos->toPlainText(), QStringLiteral("22333444000100"));
    Selecionar(QStringLiteral("LOTE-001"));
    p->ListadeEventosEnviados1->trigger();
    EXPECT_EQ(p->db_memo_log_eventos->toPlainText(), QStringLiteral("11222333000181"));
    p->btn_fechar_painel->click();
    EXPECT_FALSE(p->pn_ocorrencias->isVisible());
    EXPECT_TRUE(mensagens.shown().empty());
}

// A certificate chosen from the installation's store, by its serial
// number alone, is the one the consult presents to the service.
TEST_F(PaginaProtocolos, ConsultaComOCertificadoDoRepositorio)
{
    servidor.route("GET", "/consulta/lotes/2.202403.7654321", kProcessado);
    const QString senha = QString::fromLatin1(test::kTestPkcs12Password);
    const QString guardado = form->Tela().Repositorio().add(test::testPki().client.pkcs12File, senha);
    const QString serie = ssl::Certificate::fromPkcs12File(guardado, senha).serialNumber();
    form->edtNumSerie->setText(serie);
    form->Tela().AplicarCertificado(QString(), QString(), serie);
    Escolher(QStringLiteral("R-2010"), 1);
    Selecionar(QStringLiteral("LOTE-002"));
    p->ConsultarProtocolo1->trigger();
    EXPECT_TRUE(mensagens.shown().empty()) << mensagens.shown()[0].text.toStdString();
    ASSERT_EQ(servidor.requests().size(), 1);
    EXPECT_EQ(servidor.requests()[0].clientCommonName,
              ssl::Certificate::fromPkcs12File(guardado, senha).commonName());
    EXPECT_EQ(form->Tela().Componente().SSL().CNPJCertificado(), test::testPki().client.cnpj);
    EXPECT_EQ(Recibos().size(), 2);
}

// The consults need a certificate: with none configured the picker is
// asked, and the serial number chosen is the one the component takes.
TEST_F(PaginaProtocolos, SemCertificadoOSeletorEPerguntado)
{
    form->Tela().AplicarCertificado(QString(), QString(), QString());
    TProtocolosReinf protocolos(form->Tela());
    int perguntas = 0;
    protocolos.EscolherCertificado = [&]() -> std::optional<QString> {
        ++perguntas;
        return QStringLiteral(" 5A0F33C1 ");
    };
    protocolos.Filtrar(QStringLiteral("R-2010"), 1);
    ASSERT_EQ(protocolos.Linhas().size(), 4u);
    const TLinhaProtocolo processado = protocolos.Linhas()[2];
    EXPECT_EQ(protocolos.VerificarStatus(processado, QString(), 1), QString::fromUtf8(kSoEmProcessamento));
    EXPECT_EQ(perguntas, 0);
    EXPECT_THROW(protocolos.Consultar(processado, QString(), 1), std::exception);
    EXPECT_EQ(perguntas, 1);
    EXPECT_EQ(protocolos.NumSerie, QStringLiteral("5A0F33C1"));
    EXPECT_EQ(form->Tela().Componente().Configuracoes().Certificados().NumeroSerie(), QStringLiteral("5A0F33C1"));
    EXPECT_EQ(form->Tela().Componente().Configuracoes().WebServices().UF(), QStringLiteral("BA"));
}

// The status bar of the batch table: the company and branch of its current
// row with a kind chosen, its first four columns without; nothing empty.
// The batches of a run as "Visualizar Lotes" lists them: each staging row
// with the state of its batch's protocol row (the newest of its kind and
// number), a rejected batch red, a batch whose row is missing said so.
TEST(LotesVistos, CadaLinhaDoLoteComOEstadoDoSeuProtocolo)
{
    TTabelaLote t;
    for (const char* c : {"ID_R2010", "OPERACAO", "DETALHE"})
        t.AdicionarColuna({QLatin1String(c), QStringLiteral("string"), 40});
    for (int i = 0; i < 2; ++i) {
        const int l = t.AdicionarLinha();
        t.SetValor(l, QStringLiteral("OPERACAO"), QStringLiteral("INCLUSAO"));
        t.SetValor(l, QStringLiteral("DETALHE"), QStringLiteral(" Prestador %1 ").arg(i));
    }
    auto protocolo = [](int id, const char* lote, int retorno, int resposta, const char* mensagem) {
        TLinhaProtocolo p;
        p.id = id;
        p.tpEvento = QStringLiteral("R-2010");
        p.numLote = QLatin1String(lote);
        p.codRetorno = retorno;
        p.codResposta = resposta;
        p.retMensagem = QString::fromUtf8(mensagem);
        return p;
    };
    const std::vector<TLinhaProtocolo> protocolos{
        protocolo(9, "LOTE-001", 2, kTodosEventosRejeitados, "Lote processado com todos os eventos rejeitados (2)."),
        protocolo(8, "LOTE-002", 2, kEventosSemRejeicao, "Processado"),
        protocolo(3, "LOTE-001", 2, kEventosSemRejeicao, "de um envio anterior")};
    const std::vector<TLoteDoEnvio> lotes{{QStringLiteral("R-2010"), 1, t},
                                          {QStringLiteral("R-2010"), 2, TTabelaLote{}},
                                          {QStringLiteral("R-2010"), 3, TTabelaLote{}}};
    const std::vector<TLinhaLoteVisto> v = LotesVistos(lotes, protocolos);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].valores, (QStringList{QStringLiteral("R-2010"), QStringLiteral("LOTE-001"), QStringLiteral("2"),
                                         QStringLiteral("Lote processado com todos os eventos rejeitados (2)."),
                                         QStringLiteral("INCLUSAO"), QStringLiteral("Prestador 0")}));
    EXPECT_EQ(v[0].cor, TCorRetorno::Vermelho);
    EXPECT_EQ(v[1].valores.at(5), QStringLiteral("Prestador 1"));
    EXPECT_EQ(v[2].valores.at(3), QStringLiteral("Processado"));
    EXPECT_EQ(v[2].cor, TCorRetorno::Verde);
    EXPECT_TRUE(v[3].semProtocolo);
    EXPECT_EQ(v[3].valores.at(3), QStringLiteral("Lote sem protocolo gravado"));
    EXPECT_EQ(int(TitulosDosLotes().size()), int(v[0].valores.size()));
}

TEST(PaineisDoLote, EmpresaEFilialOuAsQuatroPrimeirasColunas)
{
    TTabelaLote vazia;
    EXPECT_TRUE(PaineisDoLote(vazia, true).isEmpty());
    TTabelaLote t;
    for (const char* c : {"ID_R2010", "ID_EMPRESA", "ID_FILIAL", "PERAPUR", "CNPJPRESTADOR"})
        t.AdicionarColuna({QLatin1String(c), QStringLiteral("string"), 20});
    for (int i = 0; i < 2; ++i) {
        const int l = t.AdicionarLinha();
        t.SetValor(l, QStringLiteral("ID_R2010"), QString::number(10 + i));
        t.SetValor(l, QStringLiteral("ID_EMPRESA"), QStringLiteral("1"));
        t.SetValor(l, QStringLiteral("ID_FILIAL"), QString::number(2 + i));
        t.SetValor(l, QStringLiteral("PERAPUR"), QStringLiteral("2024-03"));
    }
    EXPECT_EQ(PaineisDoLote(t, true), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    EXPECT_EQ(PaineisDoLote(t, false), (QStringList{QStringLiteral("11"), QStringLiteral("1"), QStringLiteral("3"),
                                                   QStringLiteral("2024-03")}));
}

}  // namespace

