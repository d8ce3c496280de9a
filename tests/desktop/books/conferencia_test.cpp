// The check listings: the queries built for a table of selections (golden
// texts with their parameters), the click handlers' rules and the choice of
// the template, the listings read back from seeded postings (documents,
// lines, totals, cost centres, payments, the day table), the template
// handlers' sums, and every template laid out through the form, the entries
// exported to PDF and read back.

#include "books/listings/conferencia.h"
#include "books/listings/conferencia_form.h"
#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "report/preview_window.h"
#include "report/text_preview.h"
#include "report/text_printer.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace fiscal::books {
namespace {

using conferencia::Escolhas;
using conferencia::Membro;
using conferencia::Selecao;
using test::money;

// The same pair that SetUp puts in control.company and control.branch. The queries built here and
// the forms built from control only reach the same seeded rows while the two agree, so change them
// together.
const conferencia::Contexto kContexto{71, 1};

// The starting point of the tests that need no form: one member, the whole of March 2024 and
// nothing checked. The period matches the year and month SetUp gives to control. The folder need
// not exist where only names are compared; its closing slash lets the expected template paths be
// written out exactly.
Escolhas escolhasDe(Membro m)
{
    Escolhas e(conferencia::membro(m), QStringLiteral("/modelos/"));
    e.inicio = QDate(2024, 3, 1);
    e.fim = QDate(2024, 3, 31);
    return e;
}

// Writes the parameters in the order the container yields them, one per line and with the value as
// text, so a changed name, value or order shows up as a difference in the golden file.
QString parametros(const db::Params& p)
{
    QString s;
    for (const auto& [nome, valor] : p) s += QStringLiteral("  :%1 = %2\n").arg(nome, valor.toString());
    return s;
}

// Puts a member's queries into one comparable text. The totals section is left out when its SQL is
// empty, so a member without totals gives two sections instead of a third blank one.
QString texto(const conferencia::Consultas& q)
{
    QString s = QStringLiteral("-- documentos\n") + q.documentos.sql + u'\n' + parametros(q.documentos.params) +
                QStringLiteral("-- itens\n") + q.itens.sql + u'\n' + parametros(q.itens.params);
    if (!q.totais.sql.isEmpty()) s += QStringLiteral("-- totais\n") + q.totais.sql + u'\n' + parametros(q.totais.params);
    return s;
}

// The selections of the golden table, by name.
struct Caso {
    // Heads the case's section in the golden file and names the case in the trace of a failing
    // schema test, so renaming a case changes the golden text.
    const char* nome;
    Membro membro;
    // Applied on top of escolhasDe(membro), so a case states only what differs from a listing with
    // nothing checked.
    std::function<void(Escolhas&)> escolhe;
};

// The order counts. The golden file follows it, and tests pick cases by position: casos()[1] is
// the selection left unchecked and casos()[2] is persons A and B in municipality M. Add new cases
// at the end, or correct those indexes as well.
std::vector<Caso> casos()
{
    // Shared by two cases. The second captures it by value because the returned vector outlives
    // this local; a reference would dangle by the time the case runs.
    const auto pessoasNoMunicipio = [](Escolhas& e) {
        e.selecoes.define(Selecao::Pessoa, {QStringLiteral("11"), QStringLiteral("12")});
        e.selecoes.define(Selecao::Municipio, {QStringLiteral("97101")});
    };
    return {
        {"entradas: nenhuma selecao", Membro::Entrada, [](Escolhas&) {}},
        {"entradas: selecao aberta e deixada sem marca", Membro::Entrada,
         [](Escolhas& e) {
             // Defines the selections with empty lists, the state left by a dialog that was opened
             // and closed with nothing checked. It must restrict nothing, which is not the same as
             // restricting to no key.
             for (Selecao s : {Selecao::Imposto, Selecao::Pessoa, Selecao::CodigoFiscal, Selecao::Municipio})
                 e.selecoes.define(s, {});
         }},
        {"entradas: pessoas A e B no municipio M", Membro::Entrada, pessoasNoMunicipio},
        {"entradas: o mesmo com um imposto, por estado", Membro::Entrada,
         [pessoasNoMunicipio](Escolhas& e) {
             pessoasNoMunicipio(e);
             e.selecoes.define(Selecao::Imposto, {QStringLiteral("9701")});
             e.selecoes.define(Selecao::CodigoFiscal, {QStringLiteral("1.102")});
             e.agrupaEstado = true;
         }},
        {"saidas: por especie, agrupadas por municipio", Membro::Saida,
         [](Escolhas& e) {
             // Orders by kind instead of by date, and groups by municipality in the same case, so
             // the golden text holds both clauses together.
             e.ordemPorData = false;
             e.agrupaMunicipio = true;
         }},
        {"servicos: centro de custo e estado", Membro::Servico,
         [](Escolhas& e) {
             e.selecoes.define(Selecao::CentroCusto, {QStringLiteral("1")});
             e.selecoes.define(Selecao::Estado, {QStringLiteral("BA")});
             e.selecoes.define(Selecao::Imposto, {QStringLiteral("9712")});
         }},
        {"servicos tomados: estado e pessoa", Membro::ServicoTomado,
         [](Escolhas& e) {
             e.selecoes.define(Selecao::Estado, {QStringLiteral("BA")});
             e.selecoes.define(Selecao::Pessoa, {QStringLiteral("12")});
         }},
        {"pagamentos: pessoa", Membro::PagServicos,
         [](Escolhas& e) { e.selecoes.define(Selecao::Pessoa, {QStringLiteral("11")}); }},
    };
}

// Compares text only, without a database. All cases go into one string before the single
// comparison, so one differing query fails the whole file, and the section headings tell which
// case it was.
TEST(ConferenciaConsultas, GoldenTextsWithTheirParametersForATableOfSelections)
{
    QString golden;
    for (const Caso& c : casos()) {
        Escolhas e = escolhasDe(c.membro);
        c.escolhe(e);
        golden += QStringLiteral("==== %1\n").arg(QString::fromUtf8(c.nome)) + texto(MontaConsultas(e, kContexto));
    }
    test::expectGolden(golden.toUtf8(), QStringLiteral("desktop/books/conferencia_consultas.txt"));

    // A selection opened and left unchecked is one never opened.
    Escolhas nunca = escolhasDe(Membro::Entrada);
    Escolhas aberta = escolhasDe(Membro::Entrada);
    casos()[1].escolhe(aberta);
    EXPECT_EQ(texto(MontaConsultas(nunca, kContexto)), texto(MontaConsultas(aberta, kContexto)));
}

// Feeds keys that would change the statement if they were pasted into it. No quote at all may
// appear in the three statements, which also rules out quoted constants written by the builder for
// these choices. The municipality key has no quote of its own, so it is looked for by its digits.
TEST(ConferenciaConsultas, CheckedKeysAreParametersNeverText)
{
    Escolhas e = escolhasDe(Membro::Saida);
    const QString uf = QStringLiteral("BA') OR ('1'='1");
    const QString cfop = QStringLiteral("5.102' --");
    e.selecoes.define(Selecao::Estado, {uf});
    e.selecoes.define(Selecao::CodigoFiscal, {cfop});
    e.selecoes.define(Selecao::Municipio, {QStringLiteral("97101")});
    const conferencia::Consultas q = MontaConsultas(e, kContexto);
    for (const conferencia::Consulta* c : {&q.documentos, &q.itens, &q.totais}) {
        EXPECT_FALSE(c->sql.contains(u'\'')) << c->sql.toStdString();
        EXPECT_FALSE(c->sql.contains(QStringLiteral("97101")));
    }
    // Absence from the SQL is not enough, since a dropped key would pass too. The checked code has
    // to arrive unaltered as the parameter CFOP_1, quote and dashes included.
    bool achou = false;
    for (const auto& [nome, valor] : q.itens.params)
        if (nome == QLatin1String("CFOP_1")) achou = valor.toString() == cfop;
    EXPECT_TRUE(achou);
}

// One object goes through the clicks in sequence, so each step starts from the state the previous
// one left. Moving or removing a step can change what the later expectations see.
TEST(ConferenciaEscolhas, TheHandlersRules)
{
    Escolhas e = escolhasDe(Membro::Entrada);
    EXPECT_EQ(e.RptName, QStringLiteral("/modelos/ConfEntrada.rtm"));
    e.rgTpRelatorioClick(true);
    EXPECT_EQ(e.RptName, QStringLiteral("/modelos/ConfEntrada2.rtm"));
    e.rgTpRelatorioClick(false);

    // States chosen, municipalities chosen, then the states again: the
    // municipality choice is dropped.
    e.estadosEscolhidos({QStringLiteral("BA")});
    EXPECT_TRUE(e.controles.Btmunicipio && e.controles.CkMunicipio && e.controles.CkEstado);
    e.selecoes.define(Selecao::Municipio, {QStringLiteral("97101")});
    // The list is the same as before, and the municipalities are still dropped: confirming the
    // states is what clears them, not a change in the states.
    e.estadosEscolhidos({QStringLiteral("BA")});
    EXPECT_FALSE(e.selecoes.restringe(Selecao::Municipio));
    EXPECT_FALSE(MontaConsultas(e, kContexto).documentos.sql.contains(QStringLiteral("ID_MUNICIPIO IN")));
    e.estadosEscolhidos({});
    EXPECT_FALSE(e.controles.Btmunicipio || e.controles.CkMunicipio || e.controles.CkEstado);

    // "Agrupar por Estado" checked, then unchecked: by municipality.
    e.CkEstadoClick(true);
    // modeloEscolhido() gives the template that will be used, while RptName keeps the ungrouped
    // one. A grouping flag wins over RptName, as the check with both flags cleared shows further
    // down.
    EXPECT_EQ(e.modeloEscolhido(), QStringLiteral("/modelos/ConfEntrada_agrupado_uf.rtm"));
    e.CkEstadoClick(false);
    EXPECT_TRUE(e.agrupaMunicipio);
    EXPECT_EQ(e.modeloEscolhido(), QStringLiteral("/modelos/ConfEntrada_agrupado.rtm"));
    // Once either box was clicked one of them stays checked.
    e.CkMunicipioClick(false);
    EXPECT_TRUE(e.agrupaEstado);
    // The handlers do not lead back to a state with both boxes off, as the click above has just
    // shown, so the flags are cleared directly to reach the fallback to RptName.
    e.agrupaEstado = e.agrupaMunicipio = false;
    EXPECT_EQ(e.modeloEscolhido(), e.RptName);

    // The day listing: the three buttons off, "Ordenação" hidden, the day
    // template; unchecked, all back.
    e.CheckAgrupaClick(true);
    // The day listing takes over three things at once: the controls, the pipeline and the
    // template. Unchecking must restore all of them, hence the mirrored expectations after
    // CheckAgrupaClick(false).
    EXPECT_FALSE(e.controles.btnImposto || e.controles.btnRepresentante || e.controles.btnCodFiscal);
    EXPECT_FALSE(e.controles.rgOrdemVisivel);
    EXPECT_TRUE(e.controles.rgAgrupamentoVisivel);
    EXPECT_EQ(e.pipeline, QStringLiteral("plTotalEntradaporDia"));
    EXPECT_EQ(e.modeloEscolhido(), QStringLiteral("/modelos/ConfEntradaTotDia.rtm"));
    e.CheckAgrupaClick(false);
    EXPECT_TRUE(e.controles.btnImposto && e.controles.btnRepresentante && e.controles.btnCodFiscal);
    EXPECT_TRUE(e.controles.rgOrdemVisivel);
    EXPECT_EQ(e.pipeline, QStringLiteral("plEntrada"));
    EXPECT_EQ(e.RptName, QStringLiteral("/modelos/ConfEntrada.rtm"));

    // Services: cost centres pick their template, and back.
    Escolhas s = escolhasDe(Membro::Servico);
    s.centrosEscolhidos({QStringLiteral("1")});
    EXPECT_EQ(s.modeloEscolhido(), QStringLiteral("/modelos/ConfServicoCentroCusto.rtm"));
    // Cost centre 1 is still chosen here, so this fixes the precedence: grouping by municipality
    // wins over the cost centre template.
    s.CkMunicipioClick(true);
    EXPECT_EQ(s.modeloEscolhido(), QStringLiteral("/modelos/ConfServico_agrupado.rtm"));
    // Unlike the entries above, no state template takes over when the municipality box is cleared.
    // With the centres emptied too, the plain services template comes back.
    s.CkMunicipioClick(false);
    s.centrosEscolhidos({});
    EXPECT_EQ(s.modeloEscolhido(), QStringLiteral("/modelos/ConfServico.rtm"));
    // Services taken: the states enable nothing.
    Escolhas t = escolhasDe(Membro::ServicoTomado);
    t.estadosEscolhidos({QStringLiteral("BA")});
    EXPECT_FALSE(t.controles.Btmunicipio);
    EXPECT_TRUE(t.selecoes.restringe(Selecao::Estado));

    // One path rule for every template.
    EXPECT_EQ(conferencia::juntaCaminho(QStringLiteral("C:\\Rel"), QStringLiteral("a.rtm")), QStringLiteral("C:\\Rel/a.rtm"));
    EXPECT_EQ(conferencia::juntaCaminho(QStringLiteral("/r/"), QStringLiteral("a.rtm")), QStringLiteral("/r/a.rtm"));
    EXPECT_EQ(conferencia::juntaCaminho(QStringLiteral("C:\\Rel\\"), QStringLiteral("a.rtm")), QStringLiteral("C:\\Rel\\a.rtm"));
}

// The codes are compared as text, leading zero included. A code outside the known ones gives an
// empty label, so an unexpected value in a row prints as blank instead of failing the listing.
TEST(ConferenciaRotulos, PaymentNoteKindAndSituation)
{
    EXPECT_EQ(conferencia::tipoPagamento(QStringLiteral("0")), QStringLiteral("À Vista"));
    EXPECT_EQ(conferencia::tipoPagamento(QStringLiteral("1")), QStringLiteral("À Prazo"));
    EXPECT_EQ(conferencia::tipoPagamento(QStringLiteral("2")), QString());
    EXPECT_EQ(conferencia::tipoNota(QStringLiteral("03")), QStringLiteral("Simplificada de Prestação de Serviços"));
    EXPECT_EQ(conferencia::tipoNota(QStringLiteral("06")), QStringLiteral("Recibo (Somente alíquota fixa)"));
    EXPECT_EQ(conferencia::tipoNota(QStringLiteral("07")), QString());
    EXPECT_EQ(conferencia::situacao(QStringLiteral("R")), QStringLiteral("ISS Retido por Terceiro"));
    EXPECT_EQ(conferencia::situacao(QStringLiteral("X")), QString());
}

// Gives each test a freshly opened schema with the seeded postings, the settings and a recorder
// for message boxes. Tests work on it at two levels: carrega() runs the built queries directly,
// and the forms are constructed from control and fm.
class ConferenciaDatabase : public ::testing::Test {
protected:
    // Company, branch and period are set before the connection is opened. The general book rows
    // are seeded before those of the listings, and LoadCurrentRegime comes last, when both the
    // settings and the rows are in place.
    void SetUp() override
    {
        control.company = 71;
        control.branch = 1;
        control.year = 2024;
        control.month = 3;
        data.TarvelServer().connection().open(test::schemaDatabase());
        test::runFixture(conn(), QStringLiteral("desktop/books/books.sql"));
        test::runFixture(conn(), QStringLiteral("desktop/books/conferencia.sql"));
        fm.LoadCurrentRegime();
    }

    db::Connection& conn() { return data.database(); }

    conferencia::Dados carrega(const Escolhas& e) { return conferencia::Carrega(conn(), MontaConsultas(e, kContexto)); }

    // Keeps the order and the repeats of the loaded rows, so comparing with a list checks the
    // sorting and the number of rows as well as which postings were found.
    static QList<int> ids(const conferencia::Dados& d)
    {
        QList<int> l;
        for (const db::Row& r : d.documentos) l << r.value(QStringLiteral("ID_LANCAMENTO")).toInt();
        return l;
    }
    // An empty totals row reads as zero. An expected amount other than zero therefore fails
    // cleanly when no totals were loaded, while an expected zero would not tell the two apart; use
    // totais.isEmpty() for that.
    static Currency total(const conferencia::Dados& d, const char* coluna)
    {
        return d.totais.isEmpty() ? Currency() : d.totais.value(QString::fromLatin1(coluna)).toCurrency();
    }

    // Copies the templates into the reports folder of the settings.
    void instalaModelos()
    {
        // Called before a form is built, since the forms take their templates from
        // control.reportsFolder, which is set only after every copy has succeeded.
        const QString reports = test::tempDir() + QStringLiteral("/ZoltuFiscal/Reports/");
        QDir().mkpath(reports);
        for (const QString& f : QDir(QStringLiteral(LISTING_TEMPLATES)).entryList({QStringLiteral("*.rtm")})) {
            // QFile::copy does not overwrite, so a template left by an earlier test in the same
            // folder has to go first or the copy would fail.
            QFile::remove(reports + f);
            ASSERT_TRUE(QFile::copy(QStringLiteral(LISTING_TEMPLATES "/") + f, reports + f));
        }
        control.reportsFolder = reports;
    }

    // The declaration order matters: data is built from control, and fm from both. Destruction
    // runs in reverse, so nothing outlives what it was given.
    core::TsysControl control{test::tempDir()};
    core::TsysDataModules data{control};
    core::TsysDataModules_Fiscal fm{data, control};
    core::ScriptedMessages mensagens;
    // Declared after mensagens so that it is destroyed first and the presenter does not outlast
    // the object it refers to. Tests read mensagens.shown() to find boxes raised along the way.
    core::ScopedMessagePresenter presenter{mensagens};
};

// The golden texts show what is asked; this shows that the database accepts it. Rows are not
// looked at, so a case may well find none.
TEST_F(ConferenciaDatabase, EveryMembersQueriesRunOnTheSchema)
{
    for (const Caso& c : casos()) {
        SCOPED_TRACE(c.nome);
        Escolhas e = escolhasDe(c.membro);
        c.escolhe(e);
        EXPECT_NO_THROW(carrega(e));
        if (*e.m.eventoGrupoMunicipio) {
            EXPECT_NO_THROW(conferencia::CarregaSomaGrupos(conn(), MontaSomaGrupos(e, kContexto, true)));
        }
    }
}

TEST_F(ConferenciaDatabase, PersonsAAndBInMunicipalityMWithAllTheirLinesAndTheirTotals)
{
    Escolhas todas = escolhasDe(Membro::Entrada);
    const conferencia::Dados tudo = carrega(todas);
    // D has no municipality; April's entry is outside the period.
    EXPECT_EQ(ids(tudo), (QList<int>{1, 2, 3, 6}));
    // Seven lines spread over the four documents. The narrower selections below are to be read
    // against this count and the 3400 total.
    EXPECT_EQ(tudo.linhas, 7);
    EXPECT_EQ(total(tudo, "SUM"), money("3400"));

    Escolhas e = escolhasDe(Membro::Entrada);
    // Case 2 checks persons 11 and 12 and municipality 97101, which leaves postings 1 and 6 with
    // three lines and one line.
    casos()[2].escolhe(e);
    const conferencia::Dados d = carrega(e);
    EXPECT_EQ(ids(d), (QList<int>{1, 6}));
    ASSERT_EQ(d.itensDe(1).size(), 3u);
    EXPECT_EQ(d.itensDe(6).size(), 1u);
    EXPECT_EQ(d.itensDe(1)[2].value(QStringLiteral("ID_CODIGO_FISCAL")).toString().trimmed(), QStringLiteral("1.556"));
    EXPECT_EQ(d.itensDe(1)[0].value(QStringLiteral("IM_TITULO")).toString(), QStringLiteral("ICMS"));
    EXPECT_EQ(total(d, "SUM"), money("2100"));
    EXPECT_EQ(total(d, "SUM_1"), money("290"));
    EXPECT_EQ(total(d, "SUM_2"), money("34.56"));
    EXPECT_EQ(total(d, "SUM_3"), money("200"));

    // A tax checked as well: the same documents, only that tax's lines.
    e.selecoes.define(Selecao::Imposto, {QStringLiteral("9701")});
    const conferencia::Dados i = carrega(e);
    EXPECT_EQ(ids(i), (QList<int>{1, 6}));
    EXPECT_EQ(i.itensDe(1).size(), 2u);
    EXPECT_TRUE(i.itensDe(6).empty());
    // The totals follow the filtered lines, not the documents: with only tax 9701 the first sum
    // falls from 2100 to 1000 and the second from 290 to 180. Posting 6 stays in the list although
    // none of its lines remain.
    EXPECT_EQ(total(i, "SUM"), money("1000"));
    EXPECT_EQ(total(i, "SUM_1"), money("180"));
    EXPECT_EQ(total(i, "SUM_2"), money("34.56"));

    // Ordered by kind, series and number instead of the date first.
    todas.ordemPorData = false;
    EXPECT_EQ(ids(carrega(todas)), (QList<int>{3, 2, 1, 6}));

    // The summary sums every entry line of the period, whatever was checked.
    EXPECT_EQ(conferencia::TotalEntradas(conn(), kContexto, e.inicio, e.fim), money("3684.56"));
}

TEST_F(ConferenciaDatabase, ServicesWithoutCostCentreOrMunicipalityAreLeftOutAndPaymentsRepeat)
{
    const conferencia::Dados s = carrega(escolhasDe(Membro::Servico));
    EXPECT_EQ(ids(s), (QList<int>{1}));
    EXPECT_EQ(s.documentos[0].value(QStringLiteral("CU_DESCRICAO")).toString(), QStringLiteral("GERAL"));

    const conferencia::Dados p = carrega(escolhasDe(Membro::PagServicos));
    // Posting 1 has two payments and so comes back as two document rows. ASSERT guards the
    // indexing of documentos below.
    ASSERT_EQ(ids(p), (QList<int>{1, 1}));
    EXPECT_EQ(p.documentos[0].value(QStringLiteral("PR_PAGAMENTO")).toDate(), QDate(2024, 3, 10));
    EXPECT_EQ(p.documentos[1].value(QStringLiteral("PR_VALOR")).toCurrency(), money("600"));
    EXPECT_EQ(p.itensDe(1).size(), 1u);  // the lines once per document
    EXPECT_TRUE(p.totais.isEmpty());

    Escolhas t = escolhasDe(Membro::ServicoTomado);
    EXPECT_EQ(ids(carrega(t)), (QList<int>{1}));
    t.selecoes.define(Selecao::Estado, {QStringLiteral("SP")});
    // A restriction that matches nothing yields an empty listing, not an error.
    EXPECT_TRUE(carrega(t).documentos.empty());
}

// Loads the day table twice over, first in its default layout and then by fiscal code, and checks
// that the code selection narrows the second.
TEST_F(ConferenciaDatabase, DayRowsCarryRunningTotalsAndWholeSpeciesAndCodes)
{
    Escolhas e = escolhasDe(Membro::Entrada);
    e.CheckAgrupaClick(true);
    const std::vector<db::Row> dia = conferencia::CarregaDia(conn(), e, kContexto);
    ASSERT_GE(dia.size(), 4u);
    EXPECT_EQ(dia[0].value(QStringLiteral("ESPECIE")).toString(), QStringLiteral("NFE"));
    EXPECT_EQ(dia[0].names(), conferencia::colunasDia(e.m));
    Currency contabil;
    // The running column has to equal the sum of the rows up to and including its own: amounts of
    // 100 and then 50 would have to carry 100 and then 150. This holds only in the order the rows
    // are returned, so the loop must not sort them.
    for (const db::Row& r : dia) {
        contabil += r.value(QStringLiteral("VAL_CONTABIL")).toCurrency();
        EXPECT_EQ(r.value(QStringLiteral("TOT_VAL_CONTABIL")).toCurrency(), contabil);
    }
    EXPECT_EQ(contabil, money("2194.56"));

    // The per-code day rows keep the five characters of the code.
    e.opcaoDia = conferencia::OpcaoDia::CodigoFiscal;
    const std::vector<db::Row> cf = conferencia::CarregaDia(conn(), e, kContexto);
    ASSERT_FALSE(cf.empty());
    EXPECT_EQ(cf[0].value(QStringLiteral("ID_CODIGO_FISCAL")).toString(), QStringLiteral("1.102"));
    e.selecoes.define(Selecao::CodigoFiscal, {QStringLiteral("1.556")});
    const std::vector<db::Row> so = conferencia::CarregaDia(conn(), e, kContexto);
    ASSERT_EQ(so.size(), 1u);
    EXPECT_EQ(so[0].value(QStringLiteral("ID_CODIGO_FISCAL")).toString(), QStringLiteral("1.556"));
}

// Checks the keys given in a selection dialog as a user would.
std::function<void(core::SelManyDialog&)> marca(QStringList chaves)
{
    // The closure owns its copy of the keys because the form stores it and calls it later, when
    // the button is clicked.
    return [chaves](core::SelManyDialog& d) {
        QTreeWidgetItem* todos = d.selectAllNode();
        // The records hang below the select-all node; without that node the loop does not run and
        // nothing is checked.
        for (int i = 0; todos && i < todos->childCount(); ++i) {
            QTreeWidgetItem* item = todos->child(i);
            // Each tree item carries its record's index in Qt::UserRole. Items without a record
            // are skipped, and the key is trimmed so that padded database keys match the plain
            // ones given by the test.
            const core::RecordSelect* r = d.model().record(item->data(0, Qt::UserRole).toInt());
            if (r && chaves.contains(r->key.trimmed())) item->setCheckState(0, Qt::Checked);
        }
    };
}

TEST_F(ConferenciaDatabase, TheFormsControlsAndTheirHandlers)
{
    TRpt_ConfEntrada form(control, fm);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Conferência de Entradas"));
    EXPECT_EQ(form.per_Inicial->date(), QDate(2024, 3, 1));
    EXPECT_EQ(form.per_Final->date(), QDate(2024, 3, 31));
    EXPECT_FALSE(form.Btmunicipio->isEnabled());
    EXPECT_FALSE(form.CkMunicipio->isEnabled());
    EXPECT_TRUE(form.CkEstado->isEnabled());
    // The form is not shown in this test, so isVisible() would be false for every control.
    // isHidden() tells whether the control itself was hidden, and works without opening a window.
    EXPECT_TRUE(form.rgAgrupamento->isHidden());
    EXPECT_FALSE(form.rgAgrupamento->isEnabled());
    EXPECT_TRUE(form.RptName->text().endsWith(QStringLiteral("/ConfEntrada.rtm")));

    // Stands in for the user at the selection dialog. It must be set before the click, which is
    // when it gets called.
    form.mostraSelecao = marca({QStringLiteral("BA")});
    form.BtnUF->click();
    EXPECT_TRUE(form.Btmunicipio->isEnabled());
    EXPECT_TRUE(form.CkMunicipio->isEnabled());
    form.mostraSelecao = marca({QStringLiteral("97101")});
    form.Btmunicipio->click();
    // An assertion that stops the test, because the next lines dereference the dialog.
    ASSERT_TRUE(form.selecao(Selecao::Municipio));
    // Only the checked states' municipalities are offered.
    QStringList oferecidos;
    const core::SelManyModel& municipios = form.selecao(Selecao::Municipio)->model();
    // The model begins with kHeadingNodes entries that are headings, so the records start after
    // them.
    for (int i = core::SelManyModel::kHeadingNodes; i < municipios.nodeCount(); ++i) oferecidos << municipios.record(i)->key;
    EXPECT_TRUE(oferecidos.contains(QStringLiteral("97103")));
    EXPECT_FALSE(oferecidos.contains(QStringLiteral("97102")));
    EXPECT_EQ(form.escolhas().selecoes.chaves(Selecao::Municipio), QStringList{QStringLiteral("97101")});
    // Confirms the states without touching the dialog. The municipality dialog is still discarded
    // along with its keys, so the next opening is built anew for the states then checked.
    form.mostraSelecao = [](core::SelManyDialog&) {};
    form.BtnUF->click();
    EXPECT_EQ(form.selecao(Selecao::Municipio), nullptr);
    EXPECT_FALSE(form.escolhas().selecoes.restringe(Selecao::Municipio));

    // The two grouping boxes exclude each other, and unchecking one checks the other, the same
    // rule tested above on Escolhas, here seen through the real check boxes.
    form.CkEstado->click();
    EXPECT_TRUE(form.CkEstado->isChecked());
    EXPECT_FALSE(form.CkMunicipio->isChecked());
    form.CkEstado->click();
    EXPECT_TRUE(form.CkMunicipio->isChecked());

    form.CheckAgrupa->click();
    EXPECT_FALSE(form.btnImposto->isEnabled());
    EXPECT_FALSE(form.btnRepresentante->isEnabled());
    EXPECT_FALSE(form.btnCodFiscal->isEnabled());
    EXPECT_TRUE(form.rgOrdem->isHidden());
    EXPECT_FALSE(form.rgAgrupamento->isHidden());
    EXPECT_TRUE(form.RptName->text().endsWith(QStringLiteral("/ConfEntradaTotDia.rtm")));
    form.CheckAgrupa->click();
    EXPECT_TRUE(form.btnImposto->isEnabled());
    EXPECT_FALSE(form.rgOrdem->isHidden());

    TRpt_ConfPagServicos pagamentos(control, fm);
    EXPECT_TRUE(pagamentos.btnImposto->isHidden());
    EXPECT_FALSE(pagamentos.btnRepresentante->isHidden());
    EXPECT_TRUE(pagamentos.rgTipoRel->isHidden());
    EXPECT_TRUE(pagamentos.chkModoTexto->isHidden());
    EXPECT_TRUE(pagamentos.CheckAgrupa->isHidden());
    TRpt_ConfServicoTomado tomados(control, fm);
    EXPECT_EQ(tomados.windowTitle(), QStringLiteral("Conferência de Serviços Tomados"));
    EXPECT_TRUE(tomados.btnCodFiscal->isHidden());
    EXPECT_FALSE(tomados.BtCentroCusto->isHidden());
    EXPECT_TRUE(tomados.CkEstado->isHidden());
}

// Every template of the reports folder laid out through its form, over the
// fixture: documents, groups, cost centres, the day table and payments.
TEST_F(ConferenciaDatabase, EveryTemplateLaysOutThroughItsForm)
{
    // Must come before the forms are built in the loop, because it sets the folder they look in.
    instalaModelos();
    struct Modelo {
        Membro membro;
        std::function<void(TRpt_Conferencia&)> escolhe;
        const char* arquivo;
        std::vector<const char*> textos;
    };
    // Button 0 leads to the plain template and button 1 to the one whose name ends in 2, as the
    // table below pairs them.
    const auto tipo = [](int t) { return [t](TRpt_Conferencia& f) { f.rgTipoRelItens->button(t)->click(); }; };
    const auto dia = [](TRpt_Conferencia& f) { f.CheckAgrupa->click(); };
    const auto estado = [](TRpt_Conferencia& f) {
        f.mostraSelecao = marca({QStringLiteral("BA")});
        f.BtnUF->click();
        // click() does nothing on a disabled button, so the box is enabled first to make sure that
        // the grouping is really chosen.
        f.CkEstado->setEnabled(true);
        f.CkEstado->click();
    };
    const auto municipio = [](TRpt_Conferencia& f) {
        f.mostraSelecao = marca({QStringLiteral("BA")});
        // The states come first because CkMunicipio stays disabled until at least one is chosen.
        f.BtnUF->click();
        f.CkMunicipio->click();
    };
    const auto centro = [](TRpt_Conferencia& f) {
        f.mostraSelecao = marca({QStringLiteral("1"), QStringLiteral("2")});
        f.BtCentroCusto->click();
    };
    // One row per template, with the choice that leads to it and texts that must appear somewhere
    // in the layout. Group sums are printed without a thousands separator, document totals with
    // one, so 3400,00 and 3.400,00 are both intended. The two municipality groups, 1000,00 and
    // 2400,00, add up to the state's 3400,00.
    const std::vector<Modelo> modelos = {
        {Membro::Entrada, tipo(0), "ConfEntrada.rtm", {"000123", "1.234,56", "À Vista", "IPI DESTACADO", "3.400,00", "3.684,56"}},
        {Membro::Entrada, tipo(1), "ConfEntrada2.rtm", {"SALVADOR", "FEIRA DE SANTANA", "ICMS MENSAL", "À Prazo"}},
        {Membro::Entrada, dia, "ConfEntradaTotDia.rtm", {"NFE", "2.194,56"}},
        {Membro::Entrada, estado, "ConfEntrada_agrupado_uf.rtm", {"TOTAL DO ESTADO", "3400,00", "3.684,56"}},
        {Membro::Entrada, municipio, "ConfEntrada_agrupado.rtm", {"FEIRA DE SANTANA", "1000,00", "2400,00"}},
        {Membro::Saida, tipo(0), "ConfSaida.rtm", {"000501", "000503", "900,00"}},
        {Membro::Saida, tipo(1), "ConfSaida2.rtm", {"ICMS MENSAL"}},
        {Membro::Saida, dia, "ConfSAIDATotDia.rtm", {"900,00"}},
        {Membro::Saida, estado, "ConfSaida_agrupado_uf.rtm", {"TOTAL DO ESTADO", "900,00"}},
        {Membro::Saida, municipio, "ConfSaida_agrupado.rtm", {"TOTAL DO MUNICÍPIO", "900,00"}},
        // The services' totals are the period's lines, the hidden services' too.
        {Membro::Servico, tipo(0), "ConfServico.rtm",
         {"Prestação de Serviços", "ISS Próprio", "À Prazo", "ISS DO MES", "TOTAIS DOS LANÇAMENTOS DO PERÍODO", "1.500,00"}},
        {Membro::Servico, tipo(1), "ConfServico2.rtm", {"GERAL"}},
        {Membro::Servico, dia, "ConfServicoTotDia.rtm", {"1.500,00"}},
        {Membro::Servico, centro, "ConfServicoCentroCusto.rtm", {"CENTRO DE CUSTO:", "GERAL"}},
        {Membro::Servico, municipio, "ConfServico_agrupado.rtm", {"SALVADOR", "1200,00"}},
        {Membro::ServicoTomado, tipo(0), "ConfServicoTomado.rtm", {"PESSOA B", "Fatura Prestação Serviço", "800,00"}},
        {Membro::ServicoTomado, tipo(1), "ConfServicoTomado2.rtm", {"OBRAS"}},
        {Membro::ServicoTomado, dia, "ConfServicoTomadoTotDia.rtm", {"800,00"}},
        {Membro::ServicoTomado, centro, "ConfServicoTomadoCentroCusto.rtm", {"OBRAS"}},
        {Membro::PagServicos, [](TRpt_Conferencia&) {}, "ConfServicoPag.rtm", {"10/03/2024", "20/03/2024", "1.000,00"}},
    };
    // Keeps the table complete: a template added to the folder without a row here, or a row
    // without a file, makes the counts differ.
    EXPECT_EQ(QDir(control.reportsFolder).entryList({QStringLiteral("*.rtm")}).size(), int(modelos.size()));
    for (const Modelo& m : modelos) {
        SCOPED_TRACE(m.arquivo);
        std::unique_ptr<TRpt_Conferencia> form;
        switch (m.membro) {
        case Membro::Entrada: form = std::make_unique<TRpt_ConfEntrada>(control, fm); break;
        case Membro::Saida: form = std::make_unique<TRpt_ConfSaida>(control, fm); break;
        case Membro::Servico: form = std::make_unique<TRpt_ConfServico>(control, fm); break;
        case Membro::ServicoTomado: form = std::make_unique<TRpt_ConfServicoTomado>(control, fm); break;
        case Membro::PagServicos: form = std::make_unique<TRpt_ConfPagServicos>(control, fm); break;
        }
        // The choices are made before PrepareReport, so that the template checked next is the one
        // they lead to.
        m.escolhe(*form);
        form->PrepareReport();
        EXPECT_TRUE(form->ppReport1().templateFile().endsWith(QString::fromLatin1(m.arquivo)))
            << form->ppReport1().templateFile().toStdString();
        const report::Document doc = form->ppReport1().generate();
        // A line break follows each drawn text, so an expected text cannot be matched by accident
        // across two neighbouring fields.
        QString tudo;
        for (const report::Page& p : doc.pages)
            for (const report::DrawOp& op : p.ops) tudo += op.text + u'\n';
        for (const char* t : m.textos) EXPECT_TRUE(tudo.contains(QString::fromUtf8(t))) << t;
        // A second layout shows the same summary.
        const report::Document outra = form->ppReport1().generate();
        QString denovo;
        for (const report::Page& p : outra.pages)
            for (const report::DrawOp& op : p.ops) denovo += op.text + u'\n';
        // The template handlers add up sums while the pages are laid out. If they did not start
        // again from zero, a total of 3.400,00 would read 6.800,00 the second time.
        EXPECT_EQ(tudo, denovo);
    }
    for (const auto& s : mensagens.shown()) ADD_FAILURE() << s.text.toStdString();
}

TEST_F(ConferenciaDatabase, TheEntriesExportedToPdfShowADocumentItsLinesAndTheSummary)
{
    instalaModelos();
    TRpt_ConfEntrada form(control, fm);
    const QString pdf = test::tempDir() + QStringLiteral("/conferencia.pdf");
    form.ExportFileName = pdf;
    form.mnuPDF->trigger();
    form.ExportFileName = pdf;
    // The chooser is replaced through a free function, not on the form, so it is put back after
    // the click; otherwise later tests would be handed this path too.
    core::setExportFileChooser([pdf](QWidget*, const QString&, const QString&) { return pdf; });
    form.def_btnPrinter->click();
    core::setExportFileChooser({});
    // The notice that the file was written is expected here. Other messages mean that the export
    // complained, and fail the test.
    for (const auto& s : mensagens.shown())
        if (!s.text.startsWith(QStringLiteral("Arquivo gravado em"))) ADD_FAILURE() << s.text.toStdString();
    QProcess p;
    // Needs the pdftotext tool on the machine. The layout option keeps fields printed side by side
    // on one text line, which the checks below rely on, and the final dash sends the text to
    // standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texto.contains(QStringLiteral("CONFERÊNCIA DOS LANÇAMENTOS DE ENTRADA")));
    // Each flag needs all its fragments on the same line, so it proves that the values stand
    // together in one printed row and not merely somewhere in the file.
    bool documento = false, linha = false, resumo = false;
    for (const QString& l : texto.split(u'\n')) {
        documento |= l.contains(QStringLiteral("000123")) && l.contains(QStringLiteral("PESSOA A")) &&
                     l.contains(QStringLiteral("1.234,56"));
        linha |= l.contains(QStringLiteral("IPI")) && l.contains(QStringLiteral("1.102")) &&
                 l.contains(QStringLiteral("100,00")) && l.contains(QStringLiteral("IPI DESTACADO"));
        resumo |= l.contains(QStringLiteral("TOTAL DAS ENTRADAS DO PERÍODO")) && l.contains(QStringLiteral("3.684,56"));
    }
    EXPECT_TRUE(documento && linha && resumo) << texto.toStdString();
}

// Text mode from the form to the preview: the documents printed, also with
// "Agrupar por dia" checked; the payments listing has none.
TEST_F(ConferenciaDatabase, TheFormsPrintTheirTextToThePreview)
{
    TRpt_ConfEntrada form(control, fm);
    EXPECT_FALSE(form.chkModoTexto->isHidden());
    form.chkModoTexto->setChecked(true);
    form.mnuScreen->trigger();
    // Text mode has no day listing, so the documents must still be printed with this box checked.
    // It stays checked for both rounds.
    form.CheckAgrupa->click();
    for (int tipo : {0, 1}) {
        form.rgTipoRelItens->button(tipo)->click();
        form.def_btnPrinter->click();
        for (const auto& m : mensagens.shown()) ADD_FAILURE() << m.text.toStdString();
        QPointer<report::TextPreviewWindow> preview = form.def_TextPrint.lastPreview();
        ASSERT_TRUE(preview);
        const QString dump = form.def_TextPrint.segmentDump();
        // The text listing is written in capitals without accents, unlike the title of the same
        // report in the PDF.
        EXPECT_TRUE(dump.contains(QStringLiteral("CONFERENCIA DOS LANCAMENTOS DE ENTRADA")));
        EXPECT_TRUE(dump.contains(QStringLiteral("000123")));
        EXPECT_TRUE(dump.contains(QStringLiteral("IPI DESTACADO")));
        EXPECT_TRUE(dump.contains(QStringLiteral("PERIODO DE: 01/03/2024 A 31/03/2024")));
        // The report type also sets the paper width: type 0 prints in 80 columns and type 1 in
        // 132.
        EXPECT_EQ(form.def_TextPrint.columns(), tipo ? 132 : 80);
        // Closes this round's window, so the next round's check on lastPreview() needs a newly
        // opened one.
        delete preview.data();
    }
    TRpt_ConfPagServicos pagamentos(control, fm);
    EXPECT_TRUE(pagamentos.chkModoTexto->isHidden());
}


}  // namespace
}  // namespace fiscal::books
