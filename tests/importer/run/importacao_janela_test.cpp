// Trindle's window driving the real import run, offscreen, on an
// installation over a copy of the seeded fiscal database: the choices made
// in the window, the bar rising note by note, the button refused while the
// run goes on, the viewer filled with the log at the end.

#include "db/database.h"
#include "dialogs/message_boxes.h"
#include "frm_menu.h"
#include "import_seed.h"
#include "run/importacao_janela.h"
#include "testsupport.h"
#include "trindle_installation.h"
#include "vrk_controls.h"

#include <QFileSystemModel>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::trindle;
namespace seed = fiscal::test::seed;
using fiscal::test::importer::Installation;
using fiscal::test::importer::readFile;

namespace {

template <typename W>
W* child(QWidget& w, const char* name)
{
    W* c = w.findChild<W*>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

int contar(const db::Coordinates& banco, const QString& sql)
{
    db::Connection c;
    c.open(banco);
    return c.selectOne(sql).at(0).toInt();
}

TEST(TrindleWindowImport, ChoicesMadeInTheWindowImportTheCheckedFileWithTheBarAndTheViewer)
{
    Installation inst;
    const db::Coordinates banco = test::seededFiscalDatabase();
    {
        db::Connection c;
        c.open(banco);
        test::runFixture(c, QStringLiteral("import/ibge_parcial.sql"));
    }
    const QString pasta = test::tempDir() + QStringLiteral("/notas");
    QDir().mkpath(pasta);
    ASSERT_TRUE(QFile::copy(test::testDataPath(QStringLiteral("import/trindle_tres_notas.xml")),
                            pasta + QStringLiteral("/tres_notas.xml")));
    ASSERT_TRUE(QFile::copy(test::testDataPath(QStringLiteral("import/trindle_segundo_arquivo.xml")),
                            pasta + QStringLiteral("/outra.xml")));
    inst.fiscalSettings(banco.database, seed::kCompany, seed::kBranch);
    core::ScriptedMessages messages;
    core::ScopedMessagePresenter scoped{messages};
    // The folder of the programs and shared libraries may be closed to those
    // who import: nothing of the run is written there.
    const QFile::Permissions open = QFile::permissions(inst.program);
    ASSERT_TRUE(QFile::setPermissions(inst.program, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                        QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    struct Reopen {
        QString folder;
        QFile::Permissions mode;
        ~Reopen() { QFile::setPermissions(folder, mode); }
    } reopen{inst.program, open};

    TFrmMenu w(inst.program, inst.working, {QStringLiteral("trindle")});
    w.janela().definirImportacao(std::make_unique<ImportacaoJanela>());
    w.show();

    // Company, branch, default service, tab and folder, one file checked.
    child<TVrkCombobox>(w, "cb_empresa")->setCurrentIndex(0);
    child<TVrkCombobox>(w, "cb_filial")->setCurrentIndex(0);
    child<TVrkCombobox>(w, "cb_produto")->setCurrentIndex(0);
    child<QTabWidget>(w, "rzPageNotas")->setCurrentIndex(abaServicoTomado);
    auto* arvore = child<QTreeView>(w, "rzDir_ServicoTomados");
    auto* modelo = qobject_cast<QFileSystemModel*>(arvore->model());
    ASSERT_NE(modelo, nullptr);
    arvore->setCurrentIndex(modelo->index(pasta));
    auto* lista = child<QListWidget>(w, "rzLst_NFSe_Tomadas");
    ASSERT_EQ(lista->count(), 2);
    ASSERT_EQ(lista->item(1)->text(), QStringLiteral("tres_notas.xml"));
    lista->item(1)->setCheckState(Qt::Checked);

    auto* botao = child<QPushButton>(w, "btn_importar");
    auto* barra = child<QProgressBar>(w, "rsBarra_Processo");
    auto* nome = child<QLabel>(w, "lb_nome_xml");
    QList<int> valores;
    QStringList nomes;
    QList<bool> botaoHabilitado;
    QObject::connect(barra, &QProgressBar::valueChanged, &w, [&](int v) {
        valores << v;
        nomes << nome->text();
        botaoHabilitado << botao->isEnabled();
        // A second press while the run lets the window's events through.
        if (v > 0) botao->click();
    });
    botao->click();

    // The bar stays full after the run.
    EXPECT_EQ(valores, (QList<int>{33, 67, 100}));
    EXPECT_EQ(barra->value(), 100);
    EXPECT_EQ(nomes.value(0), QStringLiteral("tres_notas.xml"));
    // Refused while the run goes on.
    EXPECT_EQ(botaoHabilitado, (QList<bool>{false, false, false}));
    EXPECT_TRUE(botao->isEnabled());
    EXPECT_EQ(nome->text(), QString());
    EXPECT_FALSE(w.janela().importando());
    // Imported once; 503's provider came without its municipality, which
    // the log tells.
    EXPECT_EQ(contar(banco, QStringLiteral("select count(*) from lancamento_servico_ent where la_chave_nfe in "
                                           "('T501', 'T502', 'T503')")),
              3);
    // The log's notice, then what the run did.
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[0].text, mensagemErrosProcessamento());
    EXPECT_EQ(messages.shown()[1].text,
              QStringLiteral("Importação concluída.\nArquivos lidos: 1\nNotas lidas: 3\nNotas gravadas: 3"));

    // The viewer holds the log of the run.
    const QString log = QString::fromUtf8(readFile(inst.errorLog()));
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(child<QLabel>(w, "lb_arquivo_log")->text(), inst.errorLog());  // the viewer says where it lies
    EXPECT_TRUE(log.contains(QStringLiteral("Representantes Faltando Municipios")));
    auto* memo = child<QPlainTextEdit>(w, "memo_log_erros");
    EXPECT_EQ(memo->toPlainText() + u'\n', log);
    child<QPushButton>(w, "RzBitBtn1")->click();
    EXPECT_TRUE(child<QWidget>(w, "pn_log_erros")->isVisible());

    // The complete run wrote the folder, the tab and the layout.
    const QString ini = QString::fromUtf8(readFile(inst.trindleIni()));
    EXPECT_TRUE(ini.contains(QStringLiteral("DiretorioNFe=") + pasta)) << ini.toStdString();
    EXPECT_TRUE(ini.contains(QStringLiteral("AbaAtiva_Entrada_Saida=0"))) << ini.toStdString();
    EXPECT_EQ(QDir(inst.program).entryList(QDir::Files), QStringList());
}

TEST(TrindleWindowImport, NFComChosenOnTheProvidedTabIsPostedAsAnExit)
{
    Installation inst;
    const db::Coordinates banco = test::seededFiscalDatabase();
    {
        db::Connection c;
        c.open(banco);
        test::runFixture(c, QStringLiteral("import/ibge_parcial.sql"));
        test::runFixture(c, QStringLiteral("import/nfcom_configuracao.sql"));
    }
    const QString pasta = test::tempDir() + QStringLiteral("/nfcom");
    QDir().mkpath(pasta);
    ASSERT_TRUE(QFile::copy(test::testDataPath(QStringLiteral("nfcom/c12_filial_emitente.xml")),
                            pasta + QStringLiteral("/c1.xml")));
    inst.fiscalSettings(banco.database, seed::kCompany, seed::kBranch);
    core::ScriptedMessages messages;
    core::ScopedMessagePresenter scoped{messages};

    TFrmMenu w(inst.program, inst.working, {QStringLiteral("trindle")});
    w.janela().definirImportacao(std::make_unique<ImportacaoJanela>());
    w.show();
    child<TVrkCombobox>(w, "cb_empresa")->setCurrentIndex(0);
    child<TVrkCombobox>(w, "cb_filial")->setCurrentIndex(0);
    // "Importar [NFS-e Modelo 62]" (which loads the default services anew),
    // a service, then the provided tab and its folder.
    child<TRadioGroup>(w, "rdgTipoXML_Fiscal")->botao(3)->click();
    child<TVrkCombobox>(w, "cb_produto")->setCurrentIndex(0);
    child<QTabWidget>(w, "rzPageNotas")->setCurrentIndex(abaServicoPrestado);
    auto* arvore = child<QTreeView>(w, "rzDir_ServicoPrestados");
    auto* modelo = qobject_cast<QFileSystemModel*>(arvore->model());
    ASSERT_NE(modelo, nullptr);
    arvore->setCurrentIndex(modelo->index(pasta));
    auto* lista = child<QListWidget>(w, "rzLst_NFSe_Prestadas");
    ASSERT_EQ(lista->count(), 1);
    lista->item(0)->setCheckState(Qt::Checked);
    child<QPushButton>(w, "btn_importar")->click();

    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text,
              QStringLiteral("Importação concluída.\nArquivos lidos: 1\nNotas lidas: 1\nNotas gravadas: 1"));
    EXPECT_EQ(contar(banco, QStringLiteral("select count(*) from lancamento_saida where la_especie = 'NFC' and la_tipo = '0' "
                                           "and la_chave_nfe = '29240112345678000195620010000012341012345678'")),
              1);
    EXPECT_EQ(contar(banco, QStringLiteral("select count(*) from item_lancamento_saida where id_imposto = 5 "
                                           "and it_sub_ipi = 'S' and id_codigo_fiscal = '5.307'")),
              1);
    EXPECT_EQ(contar(banco, QStringLiteral("select count(*) from lancamento_servico")), 0);
}

TEST(TrindleWindowImport, DatabaseWithoutIbgeGetsTheTableAndTheWindowStaysWithItsChoices)
{
    Installation inst;
    const db::Coordinates banco = test::seededFiscalDatabase();
    inst.fiscalSettings(banco.database, seed::kCompany, seed::kBranch);
    core::ScriptedMessages messages;
    core::ScopedMessagePresenter scoped{messages};
    TFrmMenu w(inst.program, inst.working, {QStringLiteral("trindle")});
    w.janela().definirImportacao(std::make_unique<ImportacaoJanela>());
    w.show();
    child<TVrkCombobox>(w, "cb_produto")->setCurrentIndex(0);
    child<QPushButton>(w, "btn_importar")->click();
    // Nothing was checked: the box says so, and that the table was made.
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text,
              QStringLiteral("Nenhum arquivo marcado: marque na lista os arquivos a importar (ou \"Todas\") e clique em "
                             "\"Importar Notas\" de novo.\nA tabela de municípios do IBGE foi criada neste banco de dados."));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(child<TVrkCombobox>(w, "cb_produto")->currentIndex(), 0);
    EXPECT_EQ(contar(banco, QStringLiteral("select count(*) from ibge")), 5571);
}

}  // namespace
