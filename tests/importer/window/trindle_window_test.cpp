// Trindle's window, offscreen, on an installation over the seeded fiscal
// and Brovik databases: the lists of the start, the folder lists, "Todas",
// the kind choices with their tabs and reconnections, the error viewer, the
// import seam, and the start without the fiscal settings.

#include "app/trindle_janela.h"
#include "db/database.h"
#include "dialogs/message_boxes.h"
#include "frm_menu.h"
#include "import_seed.h"
#include "testsupport.h"
#include "trindle_installation.h"
#include "sped_pagina.h"
#include "vrk_controls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::trindle;
namespace seed = fiscal::test::seed;
using fiscal::test::importer::Installation;
using fiscal::test::importer::writeFile;

namespace {

// Finds a control by its object name and type at any depth. EXPECT does not stop the test, so a
// wrong name is reported and a null pointer returned, which the caller then dereferences. The
// printed name tells which control was missing.
template <typename W>
W* child(QWidget& w, const char* name)
{
    W* c = w.findChild<W*>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

QStringList texts(const QListWidget* list)
{
    QStringList result;
    for (int i = 0; i < list->count(); ++i) result << list->item(i)->text();
    return result;
}

// A half-checked row counts as not checked.
QList<bool> checks(const QListWidget* list)
{
    QList<bool> result;
    for (int i = 0; i < list->count(); ++i) result << (list->item(i)->checkState() == Qt::Checked);
    return result;
}

// Keeps only the texts, in the order shown. Whether a message was an error or an information has
// to be checked on messages.shown() itself.
QStringList shownTexts(const core::ScriptedMessages& messages)
{
    QStringList result;
    for (const auto& m : messages.shown()) result << m.text;
    return result;
}

// Chooses a folder in a tree as a click on it does.
void chooseFolder(QWidget& w, const char* tree, const QString& folder)
{
    // Setting the current index makes the view report the change as it would for a click. The
    // ASSERTs leave only this helper, so after a failure the calling test goes on and its next
    // expectations fail too.
    auto* view = child<QTreeView>(w, tree);
    auto* model = qobject_cast<QFileSystemModel*>(view->model());
    ASSERT_NE(model, nullptr);
    const QModelIndex index = model->index(folder);
    ASSERT_TRUE(index.isValid()) << folder.toStdString();
    view->setCurrentIndex(index);
}

// Goes through the button's own click, so the group's handlers run as for a user. A disabled
// button ignores click(), so an item of a locked group stays as it was.
void clickItem(QWidget& w, const char* group, int item)
{
    auto* radio = child<TRadioGroup>(w, group);
    ASSERT_NE(radio->botao(item), nullptr);
    radio->botao(item)->click();
}

// Each test gets its own installation and its own seeded databases, so rows it inserts or posts do
// not reach the next one. Messages go to a recorder, since a real dialog would wait for a click
// that never comes.
struct TrindleWindow : ::testing::Test {
    Installation inst;
    db::Coordinates fiscal = test::seededFiscalDatabase();
    db::Coordinates brovik = test::seededBrovikDatabase();
    core::ScriptedMessages messages;
    // Declared after messages because it refers to them: members are destroyed in reverse order,
    // so the presenter is gone before the recorder it writes to.
    core::ScopedMessagePresenter scoped{messages};

    // The settings files must be written before this call, as the lists are filled from them while
    // the window is built and shown. Without arguments of its own a test passes just the program
    // name.
    std::unique_ptr<TFrmMenu> start(QStringList arguments = {QStringLiteral("trindle")})
    {
        auto w = std::make_unique<TFrmMenu>(inst.program, inst.working, std::move(arguments));
        w->show();
        return w;
    }
};

TEST_F(TrindleWindow, StartFillsTheListsOfTheSettingsCompany)
{
    inst.fiscalSettings(fiscal.database, seed::kCompany, seed::kBranch);
    auto w = start();
    // Checked first, with the texts in the output, because a failed connection would otherwise
    // appear only as a row of empty lists below.
    EXPECT_TRUE(messages.shown().empty()) << shownTexts(messages).join(u'\n').toStdString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Tarvel Zorezovo - Importação de NFS-e"));
    EXPECT_EQ(w->size(), QSize(918, 652));
    EXPECT_EQ(child<QLabel>(*w, "LB")->text(), QStringLiteral("Versão : 3.47"));

    EXPECT_EQ(child<QLineEdit>(*w, "edt_diretorio_db")->text(), fiscal.database);
    auto* empresa = child<TVrkCombobox>(*w, "cb_empresa");
    EXPECT_EQ(empresa->Items(), QStringList{QStringLiteral("COMERCIO EXEMPLO LTDA")});
    // A combobox holds three things for each row: the caption in Items, the key in Values and an
    // extra text in Dados. The key is what names the company, not the position.
    EXPECT_EQ(empresa->selectedValue(), QStringLiteral("2"));
    auto* filial = child<TVrkCombobox>(*w, "cb_filial");
    EXPECT_EQ(filial->selectedValue(), QStringLiteral("1"));
    EXPECT_EQ(filial->currentText(), QStringLiteral("EXEMPLO MATRIZ"));
    // For a branch the extra text is its CNPJ.
    EXPECT_EQ(filial->selectedDados(), QString::fromLatin1(seed::kBranchCnpj));
    auto* produto = child<TVrkCombobox>(*w, "cb_produto");
    EXPECT_EQ(produto->Values(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(child<QLabel>(*w, "lb_Produtos_Servicos")->text(), QStringLiteral("Serviço padrão (Tomados ou Prestados)"));
    // The cost centres come when the window is shown, none chosen.
    auto* centro = child<TVrkCombobox>(*w, "cb_centro_custo");
    EXPECT_EQ(centro->Items(), QStringList{QStringLiteral("GERAL")});
    EXPECT_EQ(centro->currentIndex(), -1);
    // The manufacturers belong to the NF-e of the Automação page and stay locked on the fiscal
    // side.
    EXPECT_FALSE(child<TVrkCombobox>(*w, "cb_Fabricante")->isEnabled());

    // The Delete key gives up the chosen cost centre.
    centro->setCurrentIndex(0);
    // The choice lives twice, in the control and in the session's list, and the import rules see
    // the session's. Every way of choosing or clearing has to move both, so both are checked after
    // the key as well.
    EXPECT_EQ(w->janela().sessao().centrosCusto.selectedValue(), QStringLiteral("1"));
    QTest::keyClick(centro, Qt::Key_Delete);
    EXPECT_EQ(centro->currentIndex(), -1);
    EXPECT_EQ(w->janela().sessao().centrosCusto.ItemIndex, -1);
}

// The captions are compared letter by letter, with their tab, double spaces and trailing blanks. A
// change of wording therefore fails here first.
TEST_F(TrindleWindow, ControlsHaveTheirCaptionsAndFirstItems)
{
    inst.fiscalSettings(fiscal.database, seed::kCompany, seed::kBranch);
    auto w = start();

    auto* layout = child<TRadioGroup>(*w, "rzRD_LayoutXML");
    EXPECT_EQ(layout->title(), QStringLiteral("Layout dos Municipios"));
    // The order counts as much as the names, since items are picked by position: botao(4) is Lauro
    // de Freitas only while four municipalities stand before it.
    QStringList municipios;
    for (int i = 0; i < layout->count(); ++i) municipios << layout->itemText(i);
    EXPECT_EQ(municipios, (QStringList{QStringLiteral("Salvador"), QStringLiteral("Feira de Santana"),
                                       QStringLiteral("Simões Filho"), QStringLiteral("Vitória da Conquista"),
                                       QStringLiteral("Lauro de Freitas"), QStringLiteral("Belo Horizonte"),
                                       QStringLiteral("Pojuca"), QStringLiteral("Conde")}));
    EXPECT_EQ(layout->itemIndex(), 0);
    EXPECT_TRUE(layout->isEnabled());

    auto* sistema = child<QTabWidget>(*w, "rzPageRozudova");
    EXPECT_EQ(sistema->tabText(0), QStringLiteral("Automação"));
    EXPECT_EQ(sistema->tabText(1), QStringLiteral("Fiscal"));
    EXPECT_EQ(sistema->tabText(2), QStringLiteral("Sped"));
    EXPECT_EQ(sistema->currentIndex(), 1);
    auto* fiscalGroup = child<TRadioGroup>(*w, "rdgTipoXML_Fiscal");
    // Item 3 is the choice that gives tpNFSeMod62, so its place in the group matters as well as
    // its text.
    EXPECT_EQ(fiscalGroup->itemText(3), QStringLiteral("Importar [NFS-e Modelo 62]"));
    EXPECT_EQ(fiscalGroup->itemIndex(), 0);
    EXPECT_EQ(child<TRadioGroup>(*w, "rdgTipoXML_Brovik")->count(), 3);
    EXPECT_EQ(child<TRadioGroup>(*w, "rdgTipoXML_Brovik")->itemText(0), QStringLiteral("Importar [ NFS-e ]"));
    EXPECT_EQ(child<TRadioGroup>(*w, "Rdg_Sped")->itemText(0), QStringLiteral("Sped  Fiscal"));
    // Nothing is chosen here at the start, unlike the fiscal group, which begins on item 0.
    EXPECT_EQ(child<TRadioGroup>(*w, "Rdg_Sped")->itemIndex(), -1);

    auto* notas = child<QTabWidget>(*w, "rzPageNotas");
    // The lines below ask for pages by number, and widget() gives a null pointer for a page that
    // is not there.
    ASSERT_EQ(notas->count(), 6);
    EXPECT_EQ(notas->tabText(0), QStringLiteral("NFS-e Serviço Tomado \t| NFCom [ Nota de Entrada ]"));
    EXPECT_EQ(notas->tabText(1), QStringLiteral("NFS-e Serviço Prestado | NFCom [ Nota de Saida   ]"));
    EXPECT_EQ(notas->tabText(2), QStringLiteral("Sped Fiscal"));
    EXPECT_TRUE(notas->isTabEnabled(2));
    EXPECT_EQ(notas->tabText(3), QStringLiteral("NF-e | CT-e"));
    EXPECT_EQ(notas->tabText(4), QStringLiteral(" XML On-Line ( NF-e )"));
    EXPECT_EQ(notas->tabText(5), QStringLiteral("Config. Impostos"));
    EXPECT_EQ(notas->currentIndex(), 0);
    // The inert pages hold nothing to use.
    for (int page : {3, 4}) EXPECT_TRUE(notas->widget(page)->findChildren<QWidget*>().isEmpty()) << page;

    EXPECT_EQ(child<QLineEdit>(*w, "edt_IRRF_Aliq")->text(), QStringLiteral("1,50"));
    EXPECT_EQ(child<QLineEdit>(*w, "edt_CS_Aliq")->text(), QStringLiteral("1,00"));
    auto* simples = child<TVrkCombobox>(*w, "cb_opt_simplesnacinal");
    EXPECT_EQ(simples->Items(), (QStringList{QStringLiteral("SIM"), QStringLiteral("NÃO")}));
    EXPECT_EQ(simples->currentText(), QStringLiteral("NÃO"));
    // The key is not the position: "NÃO" is row 1 and carries the value 2.
    EXPECT_EQ(simples->selectedValue(), QStringLiteral("2"));
    EXPECT_TRUE(child<QCheckBox>(*w, "chk_aliquotas_pis_cofins")->isChecked());
    EXPECT_EQ(child<QCheckBox>(*w, "chk_aliquotas_pis_cofins")->text(), QStringLiteral("Incluir Aliquota ( Pis e Cofins ) "));
    EXPECT_FALSE(child<QCheckBox>(*w, "rz_ck_todas_entradas")->isChecked());
    EXPECT_EQ(child<QLabel>(*w, "lb_status")->text(), QStringLiteral("  Status Processo . . ."));
    EXPECT_EQ(child<QLabel>(*w, "lb_nome_xml")->text(), QString());
    EXPECT_EQ(child<QProgressBar>(*w, "rsBarra_Processo")->value(), 0);
    EXPECT_EQ(child<QPushButton>(*w, "btn_importar")->toolTip(), QStringLiteral("Importar Notas Eletônicas ( NFS-e, NF-e )"));
    EXPECT_EQ(child<QPushButton>(*w, "RzBitBtn1")->text(), QStringLiteral("Visualizar Erros"));
    EXPECT_EQ(child<QPushButton>(*w, "RzBitBtn1")->toolTip(), QStringLiteral("Log de erros no processamento das notas"));
    // isVisible is false for any control of a window not yet shown, so this says something about
    // the panel only because start() has shown the window.
    EXPECT_FALSE(child<QWidget>(*w, "pn_log_erros")->isVisible());
    EXPECT_EQ(child<QTabWidget>(*w, "rzPagDetalheNota")->currentIndex(), 0);

    // "Data Entrada" unlocks the entry date while it is checked; the edit
    // stays disabled.
    auto* data = child<QLineEdit>(*w, "MaskEdit1");
    // Read-only and disabled are two separate states. The box changes only the first, so the
    // colour is the one sign of it that a user sees.
    EXPECT_TRUE(data->isReadOnly());
    EXPECT_FALSE(data->isEnabled());
    // The colour is asked of the Disabled group of the palette, the one a disabled edit is drawn
    // with. Checking the Active group would miss the change.
    EXPECT_EQ(data->palette().color(QPalette::Disabled, QPalette::Text), QColor(0x37, 0x37, 0x37));
    child<QCheckBox>(*w, "ckData_Entrada")->click();
    EXPECT_FALSE(data->isReadOnly());
    EXPECT_FALSE(data->isEnabled());
    EXPECT_NE(data->palette().color(QPalette::Disabled, QPalette::Text), QColor(0x37, 0x37, 0x37));
    child<QCheckBox>(*w, "ckData_Entrada")->click();
    EXPECT_TRUE(data->isReadOnly());
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(TrindleWindow, FoldersListTheirXmlFilesAndTodasChecksThem)
{
    inst.fiscalSettings(fiscal.database, seed::kCompany, seed::kBranch);
    auto w = start();
    auto* tomadas = child<QListWidget>(*w, "rzLst_NFSe_Tomadas");
    auto* prestadas = child<QListWidget>(*w, "rzLst_NFSe_Prestadas");
    auto* total = child<QLabel>(*w, "lb_TotalEntrada");

    // Only the files named *.xml, whatever their case; not the folder
    // named so, nor the files of a subfolder.
    chooseFolder(*w, "rzDir_ServicoTomados", test::testDataPath(QStringLiteral("trindle/notas")));
    // The order ignores case as well: a plain comparison of characters would put NOTA2.XML before
    // nota1.xml, because capitals come first.
    EXPECT_EQ(texts(tomadas), (QStringList{QStringLiteral("nota1.xml"), QStringLiteral("NOTA2.XML")}));
    EXPECT_EQ(checks(tomadas), (QList<bool>{false, false}));
    // One label serves both lists and shows the count of the folder chosen last. It goes from 2 to
    // 1 below, and not to 3.
    EXPECT_EQ(total->text(), QStringLiteral("Total Arquivos : 2"));

    chooseFolder(*w, "rzDir_ServicoPrestados", test::testDataPath(QStringLiteral("trindle/notas/sub")));
    EXPECT_EQ(texts(prestadas), QStringList{QStringLiteral("nota3.xml")});
    EXPECT_EQ(total->text(), QStringLiteral("Total Arquivos : 1"));

    // On the taken tab "Todas" checks both lists.
    auto* todas = child<QCheckBox>(*w, "rz_ck_todas_entradas");
    todas->click();
    EXPECT_EQ(checks(tomadas), (QList<bool>{true, true}));
    EXPECT_EQ(checks(prestadas), QList<bool>{true});
    todas->click();
    EXPECT_EQ(checks(tomadas), (QList<bool>{false, false}));
    EXPECT_EQ(checks(prestadas), QList<bool>{false});

    // On the provided tab only the provided list.
    child<QTabWidget>(*w, "rzPageNotas")->setCurrentIndex(abaServicoPrestado);
    todas->click();
    // The box was off after the second click, so this third click turns it on. The taken list was
    // left unchecked before, so any check in it would come from this click.
    EXPECT_EQ(checks(tomadas), (QList<bool>{false, false}));
    EXPECT_EQ(checks(prestadas), QList<bool>{true});

    // A file checked by hand is what the rules hold.
    tomadas->item(1)->setCheckState(Qt::Checked);
    // The mark has to reach the list of TrindleJanela, since the import takes its files from there
    // and not from the control. It gives back the file names without their folder.
    EXPECT_EQ(w->janela().tomadas.marcadosNomes(), QStringList{QStringLiteral("NOTA2.XML")});

    // A folder without XML files: none, and no message.
    chooseFolder(*w, "rzDir_ServicoTomados", test::testDataPath(QStringLiteral("trindle/sem_xml")));
    // The new folder replaces the list, so the file that was checked by hand is gone with the
    // others.
    EXPECT_EQ(tomadas->count(), 0);
    EXPECT_EQ(total->text(), QStringLiteral("Total Arquivos : 0"));
    EXPECT_TRUE(messages.shown().empty()) << shownTexts(messages).join(u'\n').toStdString();
}

TEST_F(TrindleWindow, CTeShowsItsMessageAndOnlyATabChangeGivesTheDocumentKind)
{
    inst.fiscalSettings(fiscal.database, seed::kCompany, seed::kBranch);
    auto w = start();
    auto* notas = child<QTabWidget>(*w, "rzPageNotas");
    TrindleJanela& j = w->janela();

    // The choice of a kind changes captions and locks at once, but vTipoAba_Ativa is worked out
    // only when the tab changes, from the tab and the kind together. The steps below depend on
    // that order.
    clickItem(*w, "rdgTipoXML_Fiscal", kItemCTe);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, core::MessageKind::Information);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Modelo de Importação em Desenvolimento, Aguarde conclusão..."));
    EXPECT_EQ(notas->tabText(0), QStringLiteral("CT-e Conhecimento e Transporte"));
    // The tab is hidden and not removed, so the pages after it keep their numbers and abaAliquotas
    // still finds its page.
    EXPECT_FALSE(notas->isTabVisible(abaServicoPrestado));
    EXPECT_FALSE(child<TRadioGroup>(*w, "rzRD_LayoutXML")->isEnabled());
    // The choice itself leaves the kind as it was.
    EXPECT_EQ(j.vTipoAba_Ativa, TTipoImportacao::tpTomadorServico);

    notas->setCurrentIndex(abaAliquotas);
    // The page of abaAliquotas counts as the exit side, so an import started from it would take
    // the provided list.
    EXPECT_EQ(j.vTipoAba_Ativa, TTipoImportacao::tpNotasSaida);
    // Compared by address: it must be the very list the window fills, as a copy would miss later
    // marks.
    EXPECT_EQ(&j.listaDaImportacao(), &j.prestadas);
    notas->setCurrentIndex(abaServicoTomado);
    // The same tab gave tpTomadorServico at the start. With CT-e chosen, coming back to it gives
    // tpNotasEntrada.
    EXPECT_EQ(j.vTipoAba_Ativa, TTipoImportacao::tpNotasEntrada);

    // NFS-e again: the provided tab is back with its caption.
    messages.clear();
    clickItem(*w, "rdgTipoXML_Fiscal", 0);
    EXPECT_TRUE(messages.shown().empty()) << shownTexts(messages).join(u'\n').toStdString();
    EXPECT_TRUE(notas->isTabVisible(abaServicoPrestado));
    // The caption is shorter than the one of the start, which also named NFCom. That longer text
    // returns only when item 3 is chosen.
    EXPECT_EQ(notas->tabText(0), QStringLiteral("NFS-e Serviço Tomado"));
    EXPECT_EQ(notas->tabText(1), QStringLiteral("NFS-e Serviço Prestado"));
    EXPECT_TRUE(child<TRadioGroup>(*w, "rzRD_LayoutXML")->isEnabled());
    // Still the value of the CT-e step, because no tab has changed since. The move on the next
    // line brings it up to date.
    EXPECT_EQ(j.vTipoAba_Ativa, TTipoImportacao::tpNotasEntrada);
    notas->setCurrentIndex(abaServicoPrestado);
    EXPECT_EQ(j.vTipoAba_Ativa, TTipoImportacao::tpPrestadorServico);

    // NFCom: its captions, the layout back on Salvador and locked.
    child<TRadioGroup>(*w, "rzRD_LayoutXML")->botao(4)->click();
    clickItem(*w, "rdgTipoXML_Fiscal", 3);
    EXPECT_EQ(notas->tabText(1), QStringLiteral("NFS-e Serviço Prestado | NFCom [ Nota de Saida   ]"));
    EXPECT_EQ(child<TRadioGroup>(*w, "rzRD_LayoutXML")->itemIndex(), 0);
    EXPECT_FALSE(child<TRadioGroup>(*w, "rzRD_LayoutXML")->isEnabled());
    // tipoXML follows the choice at once, without waiting for a change of tab.
    EXPECT_EQ(j.tipoXML, TTipoXML::tpNFSeMod62);

    // NF-e: its captions.
    clickItem(*w, "rdgTipoXML_Fiscal", 1);
    EXPECT_EQ(notas->tabText(0), QStringLiteral("NF-e Nota de Entrada"));
    EXPECT_EQ(notas->tabText(1), QStringLiteral("NF-e Nota de Saída"));
    EXPECT_TRUE(messages.shown().empty()) << shownTexts(messages).join(u'\n').toStdString();
}

// The session has one connection, which is moved between the two databases. Each move has to bring
// the path, the company and all dependent lists along, or a list would show keys of the other
// database.
TEST_F(TrindleWindow, AutomacaoPageReconnectsToBrovikAndFiscalPageBack)
{
    inst.fiscalSettings(fiscal.database, seed::kCompany, seed::kBranch);
    inst.automacaoSettings(brovik.database, seed::kCompany);
    auto w = start();
    TrindleSession& s = w->janela().sessao();

    child<QTabWidget>(*w, "rzPageRozudova")->setCurrentIndex(0);
    clickItem(*w, "rdgTipoXML_Brovik", 0);
    EXPECT_TRUE(messages.shown().empty()) << shownTexts(messages).join(u'\n').toStdString();
    EXPECT_EQ(s.sistemaConectado(), TTipoSystema::tpAutomacao);
    // The path of the open connection is checked besides the system, since the flag alone could
    // change while the old database stays open.
    EXPECT_EQ(s.conexao().coordinates().database, brovik.database);
    EXPECT_EQ(child<QLineEdit>(*w, "edt_diretorio_db")->text(), brovik.database);
    EXPECT_EQ(child<TVrkCombobox>(*w, "cb_empresa")->selectedValue(), QStringLiteral("2"));
    // The company is 2 in both databases and proves little by itself. The products do: one here
    // against two on the fiscal side.
    EXPECT_EQ(child<TVrkCombobox>(*w, "cb_produto")->Values(), QStringList{QStringLiteral("1")});
    EXPECT_EQ(child<TVrkCombobox>(*w, "cb_centro_custo")->Items(),
              (QStringList{QStringLiteral("MIGRACAO"), QStringLiteral("VENDAS")}));

    // NF-e of the Automação page: the products with their references, and
    // the manufacturers.
    clickItem(*w, "rdgTipoXML_Brovik", 1);
    EXPECT_EQ(child<QLabel>(*w, "lb_Produtos_Servicos")->text(), QStringLiteral("Produto / Serviço"));
    // The kind decides what the same combobox holds: one service for NFS-e, three products for
    // NF-e, with the reference of each as its extra text.
    EXPECT_EQ(child<TVrkCombobox>(*w, "cb_produto")->Dados(),
              (QStringList{QStringLiteral("MER-A"), QStringLiteral("MER-ST"), QStringLiteral("SRV-1")}));
    EXPECT_TRUE(child<TVrkCombobox>(*w, "cb_Fabricante")->isEnabled());
    EXPECT_EQ(child<QTabWidget>(*w, "rzPageNotas")->tabText(1), QStringLiteral("NF-e Nota de Saída"));

    // Back on the fiscal page: the fiscal database again.
    child<QTabWidget>(*w, "rzPageRozudova")->setCurrentIndex(1);
    clickItem(*w, "rdgTipoXML_Fiscal", 0);
    EXPECT_TRUE(messages.shown().empty()) << shownTexts(messages).join(u'\n').toStdString();
    EXPECT_EQ(s.sistemaConectado(), TTipoSystema::tpFiscal);
    EXPECT_EQ(s.conexao().coordinates().database, fiscal.database);
    EXPECT_EQ(child<QLineEdit>(*w, "edt_diretorio_db")->text(), fiscal.database);
    EXPECT_EQ(child<TVrkCombobox>(*w, "cb_produto")->Values(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(child<QLabel>(*w, "lb_Produtos_Servicos")->text(), QStringLiteral("Serviço padrão (Tomados ou Prestados)"));
    // The lock returns with the fiscal kind, so the manufacturers of the other database cannot be
    // chosen from here.
    EXPECT_FALSE(child<TVrkCombobox>(*w, "cb_Fabricante")->isEnabled());
    EXPECT_EQ(child<TVrkCombobox>(*w, "cb_centro_custo")->Items(), QStringList{QStringLiteral("GERAL")});

    // CT-e on either page shows only its message, but never leaves the
    // connection of the other target behind.
    child<QTabWidget>(*w, "rzPageRozudova")->setCurrentIndex(0);
    clickItem(*w, "rdgTipoXML_Brovik", kItemCTe);
    EXPECT_EQ(s.sistemaConectado(), TTipoSystema::tpAutomacao);
    // The settings in use and the open connection are separate values and must name the same
    // system, also when the kind only shows a message.
    EXPECT_EQ(s.configuracao().fSystema, TTipoSystema::tpAutomacao);
    child<QTabWidget>(*w, "rzPageRozudova")->setCurrentIndex(1);
    clickItem(*w, "rdgTipoXML_Fiscal", kItemCTe);
    EXPECT_EQ(s.sistemaConectado(), TTipoSystema::tpFiscal);
    EXPECT_EQ(child<QLineEdit>(*w, "edt_diretorio_db")->text(), fiscal.database);
    // Two equal texts, one for each CT-e click. A third message would mean that one of the
    // reconnections had failed.
    EXPECT_EQ(shownTexts(messages), QStringList(2, TrindleJanela::mensagemCTe()));
    messages.clear();
    clickItem(*w, "rdgTipoXML_Fiscal", 0);

    // The "Sped" page's item runs the fiscal choice: still the fiscal side.
    child<QTabWidget>(*w, "rzPageRozudova")->setCurrentIndex(2);
    clickItem(*w, "Rdg_Sped", 0);
    EXPECT_EQ(s.sistemaConectado(), TTipoSystema::tpFiscal);
    EXPECT_EQ(child<TRadioGroup>(*w, "Rdg_Sped")->itemIndex(), 0);
}

// Only the fiscal settings are written, so the Automação choice finds no database to open.
TEST_F(TrindleWindow, AutomacaoWithoutItsSettingsSaysSoAndKeepsTheWindowUsable)
{
    inst.fiscalSettings(fiscal.database, seed::kCompany, seed::kBranch);
    auto w = start();
    child<QTabWidget>(*w, "rzPageRozudova")->setCurrentIndex(0);
    clickItem(*w, "rdgTipoXML_Brovik", 0);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, core::MessageKind::Error);
    // Only the beginning is compared, because the reason after it depends on what failed.
    EXPECT_TRUE(messages.shown()[0].text.startsWith(QStringLiteral("Erro ao acessar o banco de dados : ")));
    // The fiscal connection is not kept when the other one fails. Otherwise the Automação page
    // would work on the fiscal database.
    EXPECT_FALSE(w->janela().sessao().conectado());

    // The fiscal page connects again.
    messages.clear();
    child<QTabWidget>(*w, "rzPageRozudova")->setCurrentIndex(1);
    clickItem(*w, "rdgTipoXML_Fiscal", 0);
    EXPECT_TRUE(messages.shown().empty()) << shownTexts(messages).join(u'\n').toStdString();
    EXPECT_EQ(w->janela().sessao().sistemaConectado(), TTipoSystema::tpFiscal);
    EXPECT_EQ(child<TVrkCombobox>(*w, "cb_empresa")->selectedValue(), QStringLiteral("2"));
}

TEST_F(TrindleWindow, ListThatCannotLoadShowsTheDatabaseError)
{
    {
        // The inner block closes this connection before the window opens its own, so the new
        // company is there when the lists are first read.
        db::Connection connection;
        connection.open(fiscal);
        connection.execute(QStringLiteral("insert into EMPRESA (ID_EMPRESA, EM_NOMERAZAO, EM_FANTASIA, ID_USUARIO, "
                                          "DT_UPDATE) values (3, 'ZZZ OUTRA', 'ZZZ', 6, "
                                          "timestamp '2026-01-02 08:00:00')"));
    }
    inst.fiscalSettings(fiscal.database, seed::kCompany, seed::kBranch);
    auto w = start();
    auto* empresa = child<TVrkCombobox>(*w, "cb_empresa");
    // Two companies are needed: setting the index a combobox already has reports no change, and
    // then nothing would be reloaded.
    ASSERT_EQ(empresa->count(), 2);
    // Closing the connection behind the window's back makes the next query fail while the lists on
    // screen are still filled.
    w->janela().sessao().conexao().close();
    empresa->setCurrentIndex(1);
    // A single message for the change of company, not one for each list that hangs on it.
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, core::MessageKind::Error);
    EXPECT_TRUE(messages.shown()[0].text.startsWith(QStringLiteral("Erro ao acessar o banco de dados : ")))
        << messages.shown()[0].text.toStdString();
    // Some text must follow the prefix, so that the user learns the reason and not only that there
    // was an error.
    EXPECT_GT(messages.shown()[0].text.size(), QStringLiteral("Erro ao acessar o banco de dados : ").size());
}

TEST_F(TrindleWindow, ChangingTheCompanyReloadsItsCostCentres)
{
    {
        db::Connection connection;
        connection.open(fiscal);
        connection.execute(QStringLiteral("insert into EMPRESA (ID_EMPRESA, EM_NOMERAZAO, EM_FANTASIA, ID_USUARIO, "
                                          "DT_UPDATE) values (3, 'ZZZ OUTRA', 'ZZZ', 6, "
                                          "timestamp '2026-01-02 08:00:00')"));
        // The cost centre has key 7 and belongs to company 3 only, so it can appear in the list
        // only if the query goes by company.
        connection.execute(QStringLiteral("insert into CENTRO_CUSTO (ID_EMPRESA, ID_CUSTO, CU_DESCRICAO, ID_USUARIO, "
                                          "DT_UPDATE, ID_CUSTO_CONTABIL) values (3, 7, 'OBRAS', 6, "
                                          "timestamp '2026-01-02 08:00:00', 1)"));
    }
    inst.fiscalSettings(fiscal.database, seed::kCompany, seed::kBranch);
    auto w = start();
    auto* empresa = child<TVrkCombobox>(*w, "cb_empresa");
    auto* centro = child<TVrkCombobox>(*w, "cb_centro_custo");
    ASSERT_EQ(empresa->count(), 2);
    // A cost centre is chosen beforehand, otherwise the -1 expected below would hold even without
    // a reset.
    centro->setCurrentIndex(0);
    ASSERT_EQ(w->janela().sessao().centrosCusto.selectedValue(), QStringLiteral("1"));

    // The other company: its own cost centres, none chosen.
    empresa->setCurrentIndex(1);
    EXPECT_TRUE(messages.shown().empty()) << shownTexts(messages).join(u'\n').toStdString();
    EXPECT_EQ(centro->Items(), QStringList{QStringLiteral("OBRAS")});
    EXPECT_EQ(centro->currentIndex(), -1);
    // If the session kept its old position 0, it would now point to OBRAS, a cost centre nobody
    // chose, while the control showed none.
    EXPECT_EQ(w->janela().sessao().centrosCusto.ItemIndex, -1);
    empresa->setCurrentIndex(0);
    EXPECT_EQ(centro->Items(), QStringList{QStringLiteral("GERAL")});
}

TEST_F(TrindleWindow, CompanyOfTheSettingsMissingAndAKindChosenAsksForACompany)
{
    // The seeded databases have no company 9. The connection itself works, which sets this case
    // apart from the ones with a database error.
    inst.fiscalSettings(fiscal.database, 9, seed::kBranch);
    auto w = start();
    // The start says so once; showing the window adds nothing.
    EXPECT_EQ(shownTexts(messages),
              QStringList{QStringLiteral("Empresa Gravada no Fiscal.ini ou Brovik.ini não encontrada na base de dados")});
    EXPECT_EQ(child<TVrkCombobox>(*w, "cb_empresa")->currentIndex(), -1);
    // Cost centres hang on the company, so without one the list stays empty instead of showing
    // those of all companies.
    EXPECT_EQ(child<TVrkCombobox>(*w, "cb_centro_custo")->count(), 0);

    messages.clear();
    clickItem(*w, "rdgTipoXML_Fiscal", 1);
    ASSERT_EQ(messages.shown().size(), 1u);
    // An information and not an error: the database is open and only a choice of the user is
    // wanting.
    EXPECT_EQ(messages.shown()[0].kind, core::MessageKind::Information);
    EXPECT_EQ(messages.shown()[0].text, TrindleJanela::semEmpresa());

    // Choosing the company fills its lists.
    messages.clear();
    // The list of companies was filled even though none was selected, so the user can go on from
    // here without a restart.
    child<TVrkCombobox>(*w, "cb_empresa")->setCurrentIndex(0);
    EXPECT_TRUE(messages.shown().empty()) << shownTexts(messages).join(u'\n').toStdString();
    EXPECT_EQ(child<TVrkCombobox>(*w, "cb_filial")->selectedDados(), QString::fromLatin1(seed::kBranchCnpj));
}

TEST_F(TrindleWindow, WithoutFiscalSettingsOpensWithEmptyLists)
{
    // The settings of the other system exist but do not stand in for the fiscal ones: the window
    // starts without a connection.
    inst.automacaoSettings(brovik.database, seed::kCompany);
    // After the program name come the host, the database and 2, the company found selected once
    // the connection is made. The start itself does not connect with them.
    auto w = start({QStringLiteral("trindle"), QStringLiteral("localhost"), fiscal.database, QStringLiteral("2")});
    EXPECT_TRUE(messages.shown().empty()) << shownTexts(messages).join(u'\n').toStdString();
    EXPECT_FALSE(w->janela().sessao().conectado());
    EXPECT_EQ(child<QLineEdit>(*w, "edt_diretorio_db")->text(), QString());
    for (const char* combo : {"cb_empresa", "cb_filial", "cb_produto", "cb_centro_custo", "cb_Fabricante"})
        EXPECT_EQ(child<TVrkCombobox>(*w, combo)->count(), 0) << combo;
    // The program's own settings file is there after the start, even though no connection was
    // made.
    EXPECT_TRUE(QFileInfo::exists(inst.trindleIni()));
    EXPECT_TRUE(w->isVisible());

    // A fiscal kind chosen then connects to the database Kelvane named.
    clickItem(*w, "rdgTipoXML_Fiscal", 0);
    EXPECT_TRUE(messages.shown().empty()) << shownTexts(messages).join(u'\n').toStdString();
    EXPECT_EQ(w->janela().sessao().conexao().coordinates().database, fiscal.database);
    EXPECT_EQ(child<TVrkCombobox>(*w, "cb_empresa")->selectedValue(), QStringLiteral("2"));
    EXPECT_EQ(child<TVrkCombobox>(*w, "cb_centro_custo")->Items(), QStringList{QStringLiteral("GERAL")});
}

TEST_F(TrindleWindow, WithoutAnyDatabaseAFiscalKindSaysSo)
{
    // Neither settings nor arguments name a database. The start passes in silence, and the lack is
    // told only when a kind needs the connection.
    auto w = start();
    EXPECT_TRUE(messages.shown().empty()) << shownTexts(messages).join(u'\n').toStdString();
    clickItem(*w, "rdgTipoXML_Fiscal", 0);
    EXPECT_EQ(shownTexts(messages),
              QStringList{QStringLiteral("Erro ao acessar o banco de dados : Banco de dados não informado")});
    EXPECT_FALSE(w->janela().sessao().conectado());
    EXPECT_EQ(child<TVrkCombobox>(*w, "cb_empresa")->count(), 0);
}

// A stand-in for the run: what it was given, and the errors it leaves.
struct RecordingRun : TImportacaoNotas {
    QStringList files;
    int runs = 0;
    // Not owned. While it is null the run clicks nothing; a test that sets it makes the run try to
    // start itself again.
    QPushButton* button = nullptr;
    void importar(TrindleJanela& janela) override {
        ++runs;
        // Takes the names at the moment of the run. Which of the two lists they come from depends
        // on the active tab, through listaDaImportacao.
        files = janela.listaDaImportacao().marcadosNomes();
        // value(0) gives an empty text when no file is checked, where an index would read past the
        // end.
        janela.nomeXml = files.value(0);
        janela.progresso = 50;
        janela.mostrarProgresso();
        // A click while the run lets the window's events through.
        if (button) button->click();
        // The name and the progress are put back before the end, so the window has nothing left of
        // them to show when the run returns.
        janela.nomeXml.clear();
        janela.progresso = 0;
        janela.ListaErros = {QStringLiteral("===< Erro >==="), QStringLiteral("Numero NFSe : 12")};
    }
};

TEST_F(TrindleWindow, ImportButtonHandsTheActiveListToTheRunOnceAtATime)
{
    inst.fiscalSettings(fiscal.database, seed::kCompany, seed::kBranch);
    auto w = start();
    auto* importar = child<QPushButton>(*w, "btn_importar");
    auto* erros = child<QPushButton>(*w, "RzBitBtn1");
    auto* painel = child<QWidget>(*w, "pn_log_erros");

    // Nothing to view yet.
    erros->click();
    // With no errors in ListaErros the click leaves the panel closed.
    EXPECT_FALSE(painel->isVisible());
    // No run installed: said, nothing done.
    importar->click();
    EXPECT_EQ(shownTexts(messages), QStringList{TrindleJanela::semImportacao()});

    chooseFolder(*w, "rzDir_ServicoTomados", test::testDataPath(QStringLiteral("trindle/notas")));
    child<QListWidget>(*w, "rzLst_NFSe_Tomadas")->item(0)->setCheckState(Qt::Checked);
    auto run = std::make_unique<RecordingRun>();
    // The window takes over the run, so this pointer is kept to look at it afterwards. It is good
    // only while the window lives and no other run is installed.
    RecordingRun* seen = run.get();
    // The button the run will click is the one that started it. If the window let that click
    // through, each run would start another without end.
    seen->button = importar;
    w->janela().definirImportacao(std::move(run));
    importar->click();
    // One run for two clicks: the one made from inside importar was ignored, not kept for later.
    EXPECT_EQ(seen->runs, 1);
    EXPECT_EQ(seen->files, QStringList{QStringLiteral("nota1.xml")});
    EXPECT_EQ(child<QLabel>(*w, "lb_nome_xml")->text(), QString());
    // The mark that a run is on has to be taken back when it ends, or the button would stay dead
    // for the rest of the session.
    EXPECT_FALSE(w->janela().importando());

    // The viewer shows the run's errors at its place, and "X" hides it.
    erros->click();
    EXPECT_TRUE(painel->isVisible());
    // The panel is moved as well as shown, and "X" puts it back at 848, 277. Both places are
    // checked, since hiding alone would leave it at 20, 182.
    EXPECT_EQ(painel->pos(), QPoint(20, 182));
    EXPECT_EQ(child<QPlainTextEdit>(*w, "memo_log_erros")->toPlainText(),
              QStringLiteral("===< Erro >===\nNumero NFSe : 12"));
    child<QPushButton>(*w, "bt_fechar_log")->click();
    EXPECT_FALSE(painel->isVisible());
    EXPECT_EQ(painel->pos(), QPoint(848, 277));
}

TEST_F(TrindleWindow, SpedPageImportsTheFileListsWhatItDidNotAndCopiesAKey)
{
    inst.fiscalSettings(fiscal.database, seed::kCompany, seed::kBranch);
    auto w = start();
    auto* notas = child<QTabWidget>(*w, "rzPageNotas");
    notas->setCurrentIndex(2);
    ASSERT_EQ(notas->currentIndex(), 2);
    auto* pagina = child<TSpedPagina>(*w, "Tab_Sped");
    int escolhas = 0;
    // Takes the place of the file dialog, which would wait for a user, and counts how often the
    // page asks for a file.
    pagina->escolherArquivo = [&] {
        ++escolhas;
        return test::testDataPath(QStringLiteral("sped/efd_icms_ipi.txt"));
    };
    auto* botao = child<QPushButton>(*w, "Button3");
    EXPECT_EQ(botao->text(), QStringLiteral("Arquivo Sped"));
    auto* paginas = child<QTabWidget>(*w, "pg_sped");
    EXPECT_EQ(paginas->tabText(0), QStringLiteral("Arquivo Sped "));
    EXPECT_EQ(paginas->tabText(1), QStringLiteral("NF-e do Sped"));
    EXPECT_EQ(paginas->tabText(2), QStringLiteral("Notas Não Importadas"));
    auto* total = child<QLabel>(*w, "lb_total_notas");
    EXPECT_EQ(total->text(), QStringLiteral("Total Notas : 0"));

    // Without a cost centre nothing is read.
    botao->click();
    // The cost centre is checked before the file is asked for, so the user does not choose a file
    // in vain.
    EXPECT_EQ(escolhas, 0);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(messages.shown()[0].text.startsWith(QStringLiteral("Centro de Custo não informado")));
    messages.clear();

    child<TVrkCombobox>(*w, "cb_centro_custo")->setCurrentIndex(0);
    botao->click();
    EXPECT_EQ(escolhas, 1);
    // One message for the whole file, however many documents were left out. The documents
    // themselves are in the list of the third tab.
    EXPECT_EQ(shownTexts(messages), QStringList{QStringLiteral("Erro ao importar algumas notas, verifique...")});
    EXPECT_EQ(total->text(), QStringLiteral("Total Notas : [ 5 ]"));
    EXPECT_TRUE(child<QPlainTextEdit>(*w, "memo_sped")->toPlainText().contains(QStringLiteral("Distribuidora São João")));
    // The bar is back at 0 after the import, ready for the next one.
    EXPECT_EQ(child<QProgressBar>(*w, "rsBarra_Processo")->value(), 0);

    auto* documentos = child<QTableView>(*w, "DBg_NFe_Sped");
    ASSERT_EQ(documentos->model()->rowCount(), 5);
    EXPECT_EQ(documentos->model()->index(0, 1).data().toInt(), 4521);
    EXPECT_EQ(documentos->model()->index(0, 2).data().toString(), QStringLiteral("ENTRADA"));

    auto* erros = child<QTableView>(*w, "DBg_Notas_Sped");
    EXPECT_EQ(erros->toolTip(), QStringLiteral("Duplo click na linha copia a chave da NF-e"));
    QAbstractItemModel* m = erros->model();
    // The file has six documents: one entry and one exit are posted, as the counts at the end
    // show, and the other four are listed here. 4600 and 4601 are among them.
    ASSERT_EQ(m->rowCount(), 4);
    const int esperadas[] = {891, 890, 4600, 4601};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m->index(i, 1).data().toInt(), esperadas[i]);
        // Red without a participant, green with one.
        EXPECT_EQ(m->index(i, 0).data(Qt::ForegroundRole).value<QColor>(),
                  i == 0 ? QColor(0xFF, 0x00, 0x00) : QColor(0x00, 0x80, 0x00));
    }
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Cod Part"));
    EXPECT_EQ(m->index(0, 2).data().toString(), QStringLiteral("SAÍDA"));

    // The import has moved to the third tab by itself. The clicks below depend on it, as a table
    // on a hidden page may have no laid-out cells to aim at.
    ASSERT_EQ(paginas->currentIndex(), 2);
    // A known text goes in first and is read back. This shows that the clipboard works offscreen
    // and that the key found later was put there by the double click.
    QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
    ASSERT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("antes"));
    // Row 2 is document 4600 and the cell is the one with its number, yet the key is what gets
    // copied: the row counts, not the cell.
    const QRect celula = erros->visualRect(m->index(2, 1));
    // The view takes a double click only for the cell pressed before it, so a plain click on the
    // same cell comes first.
    QTest::mouseClick(erros->viewport(), Qt::LeftButton, {}, celula.center());
    QTest::mouseDClick(erros->viewport(), Qt::LeftButton, {}, celula.center());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("29260333000167000101550010000046001000046000"));

    // The same file again posts nothing more; the earlier rows stay listed.
    messages.clear();
    botao->click();
    // Four rows of the first import and four of the second. The two documents already posted add
    // none, so a repeat is not listed as a failure.
    EXPECT_EQ(m->rowCount(), 8);
    // Counted through a connection of its own, which sees what was really committed and not what
    // the window's connection may still hold open.
    db::Connection c;
    c.open(fiscal);
    EXPECT_EQ(c.selectOne(QStringLiteral("select count(*) from lancamento_entrada")).at(0).toInt(), 1);
    EXPECT_EQ(c.selectOne(QStringLiteral("select count(*) from lancamento_saida")).at(0).toInt(), 1);
}

}  // namespace
