// The registry listings (fiscal codes, companies, persons, fiscal details)
// and the federal tax listings (the quarterly statement with the Lucro Real
// purchase figures, the withholding check listings and their text layout)
// over tests/data/desktop/books/cadastros_federais.sql, and the text layout's
// golden dumps.

#include "books/listings/cadastros.h"
#include "books/listings/cadastros_form.h"
#include "books/listings/conferencia_texto.h"
#include "books/listings/impostos_federais.h"
#include "books/listings/impostos_federais_form.h"
#include "listing_test_support.h"
#include "report/text_printer.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

namespace fiscal::books {
namespace {

using report_tests::linhaCom;
using test::money;

// ---- Plain rules -------------------------------------------------------------

TEST(CadastrosListagem, CodeFiltersAndClassAndSituationNames)
{
    struct Caso {
        const char* codigo;
        bool antigo, atual;
    };
    // The length of the trimmed code decides its group: "1.12" has four characters and is old,
    // "1.102" has five and is current. The padded " 1.12 " has six as stored, so counting before
    // trimming would put it in the wrong group.
    for (const Caso& c : {Caso{"1.12", true, false}, Caso{"1.102", false, true}, Caso{" 1.12 ", true, false},
                          Caso{"5.1020", false, true}}) {
        EXPECT_EQ(CodigoNoFiltro(QString::fromLatin1(c.codigo), FiltroCodigo::Antigo), c.antigo) << c.codigo;
        EXPECT_EQ(CodigoNoFiltro(QString::fromLatin1(c.codigo), FiltroCodigo::Atual), c.atual) << c.codigo;
        EXPECT_TRUE(CodigoNoFiltro(QString::fromLatin1(c.codigo), FiltroCodigo::Todos));
    }
    // The position in this array is the class code, so the order matters: 0 is COMPRA/VENDA and 11
    // is OUTROS.
    const char* const classes[] = {"COMPRA/VENDA",     "COMPRA/VENDA IMOB", "AQUIS. MAT. USO CONSUMO",
                                   "TRANSFERÊNCIA",    "TRANSF. IMOB",      "TRANSF. MAT. USO CONSUMO",
                                   "DEVOLUÇÃO",        "TRANSPORTE",        "ENERGIA ELÉTRICA",
                                   "COMUNICAÇÃO",      "ENTRADA/SAÍDA INSUMOS", "OUTROS"};
    // Each code is tried as two-digit text ("00" to "11") and as a plain integer, and both must
    // give the same name.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(NomeClasseFiscal(db::Value(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')))), QString::fromUtf8(classes[i]));
        EXPECT_EQ(NomeClasseFiscal(db::Value(i)), QString::fromUtf8(classes[i]));
    }
    // 12 is the first code past the table. It, a negative code, a null and a text that is no
    // number all give an empty name, with no fallback to OUTROS.
    for (const db::Value& v : {db::Value(QStringLiteral("12")), db::Value(-1), db::Value(), db::Value(QStringLiteral("X"))})
        EXPECT_EQ(NomeClasseFiscal(v), QString());
    EXPECT_EQ(NomeSituacaoFilial(db::Value(QStringLiteral("0"))), QStringLiteral("Ativa"));
    EXPECT_EQ(NomeSituacaoFilial(db::Value(QStringLiteral("1"))), QStringLiteral("Inativa"));
    EXPECT_EQ(NomeSituacaoFilial(db::Value(QStringLiteral("2"))), QStringLiteral("Extinta"));
    EXPECT_EQ(NomeSituacaoFilial(db::Value(QStringLiteral("3"))), QString());
    // The printed number is the initial page plus the report page less one, padded to four digits:
    // 15 with page 2 gives 15 + 2 - 1 = 16, printed as "0016".
    EXPECT_EQ(PaginaPessoas(15, 1), QStringLiteral("0015"));
    EXPECT_EQ(PaginaPessoas(15, 2), QStringLiteral("0016"));
    EXPECT_EQ(PaginaPessoas(1, 1), QStringLiteral("0001"));
}

TEST(CadastrosListagem, CheckedPairsAndPersonsAreBoundNeverWritten)
{
    FiltroEmpresas f;
    f.exercicio = QDate(2024, 1, 1);
    f.filiais = {{63, 1}, {7, 2}};
    f.situacao = 1;
    const conferencia::Consulta q = MontaConsultaEmpresas(f);
    // Each company stays tied to its own branch. Two separate lists, one of companies and one of
    // branches, would also let in 63/2 and 7/1, which nobody ticked.
    EXPECT_TRUE(q.sql.contains(QStringLiteral("((F.RID_EMPRESA = :EMPRESA_1 AND F.RID_FILIAL = :FILIAL_1) OR "
                                              "(F.RID_EMPRESA = :EMPRESA_2 AND F.RID_FILIAL = :FILIAL_2))")))
        << q.sql.toStdString();
    // The ids may appear in the parameters only, so the company number must not be found in the
    // statement's text.
    EXPECT_FALSE(q.sql.contains(QStringLiteral("63")));
    EXPECT_EQ(q.params.size(), 6u);  // the month, four ids, the situation

    FiltroPessoas p;
    p.empresa = 63;
    // This key would close a list and start a second statement if it were pasted into the SQL. As
    // a bound parameter it is just a person that matches nothing, and no part of it shows up in
    // the text.
    p.pessoas = {QStringLiteral("1); DELETE FROM REPRESENTANTE; --")};
    const conferencia::Consulta qp = MontaConsultaPessoas(p);
    EXPECT_FALSE(qp.sql.contains(QStringLiteral("DELETE")));
    FiltroRetencao r;
    r.pessoas = {QStringLiteral("9")};
    r.estados = {QStringLiteral("BA' OR '1'='1")};
    const conferencia::Consulta qr = MontaConsultaRetencao(r);
    EXPECT_FALSE(qr.sql.contains(QStringLiteral("'1'='1")));
    // The state list gets one numbered placeholder for each value, so a single state gives :UF_1
    // alone, whatever characters the value holds.
    EXPECT_TRUE(qr.sql.contains(QStringLiteral("M.ID_UF IN (:UF_1)")));
}

TEST(ImpostosFederais, QuarterOfTheWorkingMonthAndTheRegimes)
{
    // The table gives the quarter of the month before the working month. January falls back to
    // December's quarter, 4; February to April look at January to March, so 1; November looks at
    // October, so 4.
    const int esperado[] = {4, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    for (int mes = 1; mes <= 12; ++mes) EXPECT_EQ(TrimestreInicial(mes), esperado[mes - 1]) << mes;
    // Both Lucro regimes share the type "08", so the type alone can't tell them apart; the
    // template chosen below does.
    EXPECT_EQ(TipoImpostoFederal(RegimeFederal::Simples), QStringLiteral("05"));
    EXPECT_EQ(TipoImpostoFederal(RegimeFederal::LucroPresumido), QStringLiteral("08"));
    EXPECT_EQ(TipoImpostoFederal(RegimeFederal::LucroReal), QStringLiteral("08"));
    EXPECT_EQ(ModeloImpostosFederais(RegimeFederal::LucroPresumido), QStringLiteral("RegImpostosFederaisNormal.rtm"));
    EXPECT_EQ(ModeloImpostosFederais(RegimeFederal::Simples), QStringLiteral("RegImpostosFederaisSimples.rtm"));
    EXPECT_EQ(ModeloImpostosFederais(RegimeFederal::LucroReal), QStringLiteral("RegImpostosFederais.rtm"));
    // Quarters count from 1 here, while the list of months is indexed from 0: value(2) of quarter
    // 1 is March.
    EXPECT_EQ(MesesTrimestre(4), (QStringList{QStringLiteral("Outubro"), QStringLiteral("Novembro"),
                                              QStringLiteral("Dezembro")}));
    EXPECT_EQ(MesesTrimestre(1).value(2), QStringLiteral("Março"));
    // 87 columns: 25 figures of three months and the twelve balances.
    EXPECT_EQ(ColunasImpostosFederais().size(), 25 * 3 + 12);
    // Positions matter as well as names. Up to position 11 the sequence ends on a month 03, then
    // RLUCRO01 starts at 12. RALSIMP01 follows only two places later, so from there the three
    // months of a figure no longer stand side by side.
    EXPECT_EQ(ColunasImpostosFederais().value(0), QStringLiteral("RRECSERV01"));
    EXPECT_EQ(ColunasImpostosFederais().value(11), QStringLiteral("RVALORIMB03"));
    EXPECT_EQ(ColunasImpostosFederais().value(12), QStringLiteral("RLUCRO01"));
    EXPECT_EQ(ColunasImpostosFederais().value(14), QStringLiteral("RALSIMP01"));
    EXPECT_EQ(ColunasImpostosFederais().last(), QStringLiteral("RIRSALDO3"));
}

// Checks the arithmetic alone, with no database: three months go in, and each figure comes out
// with indexes 0 to 2 for the months and 3 for the quarter.
TEST(ImpostosFederais, PercentagesOnlyOfAPositiveBase)
{
    CompraMes meses[3];
    // The first month is the plain case: 7.6% of 1000 is 76 for COFINS and 1.65% of 1000 is 16.50
    // for PIS.
    meses[0].compras = money("1000");
    // A negative month yields no tax, yet it still enters the quarter's purchases: 1000 - 50 + 0 =
    // 950.
    meses[1].compras = money("-50");
    meses[1].basePis = money("150");
    meses[2].baseCofins = money("200");
    const ComprasLucroReal f = FigurasLucroReal(meses);
    EXPECT_EQ(f.cofinsCompras[0], money("76"));
    EXPECT_EQ(f.pisCompras[0], money("16.5"));
    EXPECT_EQ(f.cofinsCompras[1], Currency());
    EXPECT_EQ(f.compras[3], money("950"));
    // The credits use the same rates on bases of their own: 1.65% of 150 is 2.475 and 7.6% of 200
    // is 15.20. The figure keeps its third decimal; rounding waits for the label.
    EXPECT_EQ(f.pisCreditos[1], money("2.475"));
    EXPECT_EQ(f.cofinsCreditos[2], money("15.2"));
    // The quarter's tax is the sum of the monthly taxes, 76 + 0 + 0. Taking 7.6% of the quarter's
    // 950 would give 72.20 and let the negative month lower the tax.
    EXPECT_EQ(f.cofinsCompras[3], money("76"));
    const auto rotulos = RotulosLucroReal(f);
    // The size is checked on the list before it goes into a hash, where two labels with the same
    // name would collapse into one unnoticed.
    ASSERT_EQ(rotulos.size(), 28u);
    const QHash<QString, QString> h(rotulos.begin(), rotulos.end());
    EXPECT_EQ(h.value(QStringLiteral("ppLabel51")), QStringLiteral("76,00"));
    EXPECT_EQ(h.value(QStringLiteral("ppLabel54")), QStringLiteral("16,50"));
    EXPECT_EQ(h.value(QStringLiteral("ppLabel48")), QStringLiteral("950,00"));
    // The label rounds to two decimals with a comma, so 2.475 is printed as 2,48.
    EXPECT_EQ(h.value(QStringLiteral("ppLabel76")), QStringLiteral("2,48"));
    EXPECT_EQ(h.value(QStringLiteral("ppLabel73")), QStringLiteral("15,20"));
}

// ---- The withholding text layout ----------------------------------------------

const QStringList kColunasRetencao = {"ID_REPRESENTANTE", "RE_RAZAO_SOCIAL", "IM_DESCRICAO", "IT_ALIQUOTA",
                                      "BASE", "VALOR"};

// Builds one row shaped like the withholding query's result. The rate is 1 in all of them because
// the text layout has no column for it: its rows hold the tax, the base and the amount.
db::Row retencao(int pessoa, const char* nome, const char* imposto, const char* base, const char* valor)
{
    return db::Row(kColunasRetencao, {pessoa, QString::fromUtf8(nome), QString::fromUtf8(imposto), money("1"),
                                      money(base), money(valor)});
}

// Prints the rows through the real layout and returns the dump for the golden comparison. The
// printer belongs to the caller, so its pages can still be examined afterwards. `tomados` picks
// the layout for services taken.
QString imprimeRetencao(const std::vector<db::Row>& linhas, report::TextPrinter& tp, bool tomados = false)
{
    const conferencia::LayoutConferencia& l = conferencia::layoutRetencao(tomados);
    // The page takes its lines and columns from the layout, and this is done before the printer is
    // opened.
    tp.setPageSize(l.linhas, l.colunas);
    tp.open();
    // The header is filled with constants, so the dump doesn't depend on the working company or on
    // the current date.
    conferencia::CabecalhoConferencia c;
    c.livro.empresa = 63;
    c.livro.razaoSocial = QStringLiteral("ACME SERVICOS LTDA");
    c.livro.filial = 1;
    c.livro.nomeFilial = QStringLiteral("MATRIZ ACME");
    c.livro.cnpj = QStringLiteral("11222333000181");
    c.livro.inscricaoEstadual = QStringLiteral("012345678");
    c.mes = QDate(2024, 1, 1);
    c.inicio = QDate(2024, 1, 1);
    c.fim = QDate(2024, 1, 31);
    conferencia::Dados d;
    d.documentos = linhas;
    conferencia::ImprimeConferencia(tp, l, c, d);
    return tp.segmentDump();
}

QString texto(const report::TextPrinter& tp, int pagina, int linha, int coluna)
{
    const report::TextPage& p = tp.pages().at(pagina - 1);
    if (linha > p.lines.size()) return QStringLiteral("<none>");
    for (const report::TextSegment& s : p.lines[linha - 1])
        if (s.column == coluna) return s.text;
    return QStringLiteral("<none>");
}

TEST(RetencaoTexto, TwoPersonsOfThreeLinesEach)
{
    // The rows arrive already grouped by person, and BETA's second row has zeros to show how an
    // empty amount prints.
    const std::vector<db::Row> linhas = {
        retencao(1, "ALFA CONSULTORIA", "COFINS RETIDO", "1000", "30"),
        retencao(1, "ALFA CONSULTORIA", "IRRF RETIDO", "1000", "15"),
        retencao(1, "ALFA CONSULTORIA", "PIS RETIDO", "1000", "6.5"),
        retencao(2, "BETA SERVIÇOS", "COFINS RETIDO", "2000", "60"),
        retencao(2, "BETA SERVIÇOS", "IRRF RETIDO", "0", "0"),
        retencao(2, "BETA SERVIÇOS", "PIS RETIDO", "2000", "13")};
    report::TextPrinter tp;
    // The call inside the argument is what fills the printer, so the checks on its pages have to
    // come after this line.
    test::expectGolden(imprimeRetencao(linhas, tp).toUtf8(), QStringLiteral("desktop/books/retencao_texto_duas.dump"));
    ASSERT_EQ(tp.pages().size(), 1);
    EXPECT_EQ(texto(tp, 1, 2, 25), QStringLiteral("CONFERENCIA DE RETENCAO DOS IMPOSTOS FEDERAIS"));
    // The folio starts at 0000 on the first page; the second page of a longer listing shows 0001.
    EXPECT_EQ(texto(tp, 1, 4, 60), QStringLiteral("    FOLHA/LIVRO :0000/0000"));
    EXPECT_TRUE(texto(tp, 1, 7, 2).contains(QStringLiteral("Periodo de:01/01/2024 à 31/01/2024")));
    EXPECT_EQ(texto(tp, 1, 7, 2).size(), 133);
    // Each person: its header two lines down, the column header, its rows.
    for (const auto& [linha, nome] : {std::pair{9, "ALFA CONSULTORIA"}, std::pair{16, "BETA SERVIÇOS"}}) {
        const QString cab = texto(tp, 1, linha, 1);
        EXPECT_EQ(cab, QStringLiteral("CLIENTE: ") + QString::fromUtf8(nome).leftJustified(137));
        const QString colunas = texto(tp, 1, linha + 1, 1);
        EXPECT_EQ(colunas.size(), 137);
        EXPECT_EQ(colunas.indexOf(QStringLiteral("IMPOSTO")), 4);
        // The titles BASE and VALOR must start where their values do: the tax takes 68 characters
        // and the base 37, so the amount starts at 68 + 37 = 105.
        EXPECT_EQ(colunas.indexOf(QStringLiteral("BASE")), 68);
        EXPECT_EQ(colunas.indexOf(QStringLiteral("VALOR")), 105);
        for (int k = 2; k <= 4; ++k) EXPECT_NE(texto(tp, 1, linha + k, 1), QStringLiteral("<none>")) << linha + k;
    }
    EXPECT_EQ(texto(tp, 1, 11, 1), QStringLiteral("COFINS RETIDO").leftJustified(68) +
                                       QStringLiteral("1.000,00").leftJustified(37) +
                                       QStringLiteral("30,00").leftJustified(14));
    // A zero amount is blank.
    EXPECT_EQ(texto(tp, 1, 19, 1).mid(68), QString(51, u' '));
    // The line after a person's last row stays empty; there is no subtotal under the rows.
    EXPECT_EQ(texto(tp, 1, 14, 1), QStringLiteral("<none>"));
}

TEST(RetencaoTexto, RowsPastLine54GoOnUnderANewPageHeader)
{
    std::vector<db::Row> linhas;
    // Fifty rows are more than one page holds, and the two-digit number in the name shows where
    // each row landed. The temporary bytes behind constData() live until the push_back statement
    // ends, by which time the row has its own string.
    for (int i = 1; i <= 50; ++i)
        linhas.push_back(retencao(1, "ALFA CONSULTORIA", QStringLiteral("IMPOSTO %1").arg(i, 2, 10, QLatin1Char('0')).toUtf8().constData(),
                                  "100", "1"));
    // A second person with one row shows that the normal spacing between persons resumes after the
    // page break.
    linhas.push_back(retencao(2, "BETA SERVICOS", "IRRF RETIDO", "10", "1"));
    report::TextPrinter tp;
    test::expectGolden(imprimeRetencao(linhas, tp, true).toUtf8(),
                       QStringLiteral("desktop/books/retencao_texto_quebra.dump"));
    ASSERT_EQ(tp.pages().size(), 2);
    // Page 1: header at 9, rows from 11 to 55 (the row that passed 54).
    EXPECT_TRUE(texto(tp, 1, 55, 1).startsWith(QStringLiteral("IMPOSTO 45")));
    EXPECT_EQ(texto(tp, 1, 56, 1), QStringLiteral("<none>"));
    // Page 2: the page header again, then the same person's header (line 7
    // holds the period) and its rows from line 11.
    EXPECT_EQ(texto(tp, 2, 2, 25), QStringLiteral("CONFERENCIA DE RETENCAO DOS IMPOSTOS FEDERAIS TOMADOS"));
    EXPECT_EQ(texto(tp, 2, 4, 60), QStringLiteral("    FOLHA/LIVRO :0001/0000"));
    EXPECT_EQ(texto(tp, 2, 7, 1), QStringLiteral("|"));
    EXPECT_TRUE(texto(tp, 2, 9, 1).startsWith(QStringLiteral("CLIENTE: ALFA CONSULTORIA")));
    EXPECT_TRUE(texto(tp, 2, 11, 1).startsWith(QStringLiteral("IMPOSTO 46")));
    EXPECT_TRUE(texto(tp, 2, 15, 1).startsWith(QStringLiteral("IMPOSTO 50")));
    EXPECT_TRUE(texto(tp, 2, 18, 1).startsWith(QStringLiteral("CLIENTE: BETA SERVICOS")));
    EXPECT_TRUE(texto(tp, 2, 20, 1).startsWith(QStringLiteral("IRRF RETIDO")));
}

// ---- Over the database -----------------------------------------------------------

class CadastrosFederais : public report_tests::ListingFormTest {
protected:
    void SetUp() override
    {
        // The working user is set before the database is opened and the forms are built.
        control.user = 963;
        abre(63, 1, {"cadastros_federais.sql"});
        // The templates are copied to where the forms look for them, since the tests below compare
        // the path in RptName with the reports folder and print from it.
        copiaModelos(REGISTRY_LISTING_TEMPLATES,
                     {"CodigoFiscal.rtm", "Empresa.rtm", "Representante.rtm", "DetalheFiscal.rtm",
                      "RegImpostosFederaisNormal.rtm", "RegImpostosFederaisSimples.rtm", "RegImpostosFederais.rtm",
                      "ConfRetencaoImposto.rtm", "ConfRetencaoImpostoTomado.rtm"});
        // The selections of persons and states outlive the forms that made them. They are emptied
        // here, under a company that none of the tests use, so that a choice made in one test
        // can't filter the listing of the next.
        PessoasRetencao(false).guarda(-1, {});
        PessoasRetencao(true).guarda(-1, {});
        EstadosRetencao().guarda(-1, {});
    }

    // Reads one column from top to bottom, trimmed. Comparing the whole list checks the order and
    // the number of rows along with the values.
    static QStringList coluna(const report::DataSet& ds, const char* nome)
    {
        QStringList v;
        for (int i = 0; i < ds.rowCount(); ++i) v << ds.value(i, QString::fromLatin1(nome)).toString().trimmed();
        return v;
    }
};

TEST_F(CadastrosFederais, OldCodesAndTheBlankClassOutsideTheNames)
{
    const std::vector<db::Row> antigos = CodigosFiscais(data.database(), FiltroCodigo::Antigo);
    QStringList codigos;
    for (const db::Row& r : antigos) codigos << r.value(QStringLiteral("ID_CODIGO_FISCAL")).toString().trimmed();
    EXPECT_TRUE(codigos.contains(QStringLiteral("1.12")));
    EXPECT_FALSE(codigos.contains(QStringLiteral("1.102")));
    for (const QString& c : codigos) EXPECT_LT(c.size(), 5) << c.toStdString();
    const std::vector<db::Row> atuais = CodigosFiscais(data.database(), FiltroCodigo::Atual);
    // Old and current together must make up the full list, so that no code falls between the two
    // filters or is counted in both.
    EXPECT_EQ(antigos.size() + atuais.size(), CodigosFiscais(data.database(), FiltroCodigo::Todos).size());

    TRpt_CodigoFiscal form(control, fm);
    // The form isn't shown in these tests, and isVisible() would be false for all its children.
    // isVisibleTo() tells whether the child would appear if the form did.
    EXPECT_FALSE(form.def_GroupBoxMes->isVisibleTo(&form));
    EXPECT_FALSE(form.rgTipoRel->isVisibleTo(&form));
    EXPECT_EQ(form.Rcod_fiscalItens->checkedId(), 2);
    // The listing starts on "all", id 2; button 0 switches it to the old codes before the export.
    form.Rcod_fiscalItens->button(0)->click();
    const QString texto = exportaPdf(form, QStringLiteral("codigos.pdf"));
    EXPECT_EQ(coluna(form.codigos(), "ID_CODIGO_FISCAL"), codigos);
    EXPECT_TRUE(linhaCom(texto, {QStringLiteral("1.12"), QStringLiteral("COMPRA ANTIGA"), QStringLiteral("DEVOLUÇÃO")}))
        << texto.toStdString();
    // Class 12: the row prints, its class label blank (not the previous row's).
    EXPECT_TRUE(linhaCom(texto, {QStringLiteral("9.99"), QStringLiteral("CLASSE FORA")}));
    // Finding the row proves only that it was printed. This loop looks at the same line for a
    // class name that should not be there.
    for (const QString& l : texto.split(u'\n'))
        if (l.contains(QStringLiteral("CLASSE FORA"))) {
            EXPECT_FALSE(l.contains(QStringLiteral("DEVOLU"))) << l.toStdString();
        }
    EXPECT_FALSE(texto.contains(QStringLiteral("1.102")));
}

TEST_F(CadastrosFederais, CompaniesByTheCheckedPairsAndTheSituation)
{
    FiltroEmpresas f;
    f.exercicio = QDate(2024, 1, 1);
    // Both branches are ticked but only branch 2 has situation 1, so the two conditions must be
    // joined: one row is left.
    f.filiais = {{63, 1}, {63, 2}};
    f.situacao = 1;
    std::vector<db::Row> r = Empresas(data.database(), f);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].value(QStringLiteral("RID_FILIAL")).toInt(), 2);
    EXPECT_EQ(r[0].value(QStringLiteral("RE_DESCRICAO")).toString(), QStringLiteral("LUCRO REAL"));

    TRpt_Empresa form(control, fm);
    EXPECT_EQ(form.RptName->text(), control.reportsFolder + QStringLiteral("Empresa.rtm"));
    EXPECT_EQ(form.RdSituacaoItens->checkedId(), 0);
    // Opened, every tick taken off: every branch.
    form.mostraSelecao = [](declarations::TsysDlgSelManyEmp& d) {
        // Unticking the top node clears the branches below it, as ExisteSelecao() then confirms.
        // An empty selection means no filter on branches, not an empty listing.
        d.EmpList()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    };
    form.btnEmpresaClick();
    ASSERT_NE(form.selecao(), nullptr);
    EXPECT_FALSE(form.selecao()->ExisteSelecao());
    // Button 3 lifts the filter on the situation, so active, inactive and closed branches are
    // printed together.
    form.RdSituacaoItens->button(3)->click();
    const QString todas = exportaPdf(form, QStringLiteral("empresas.pdf"));
    EXPECT_EQ(coluna(form.empresas(), "RFL_NOME"),
              (QStringList{"MATRIZ ACME", "LOJA ACME", "DEPOSITO ACME", "MATRIZ BETA"}));
    EXPECT_TRUE(linhaCom(todas, {QStringLiteral("BETA COMERCIO LTDA"), QStringLiteral("SEM ICMS"),
                                 QStringLiteral("Extinta")}))
        << todas.toStdString();
    EXPECT_TRUE(linhaCom(todas, {QStringLiteral("11.222.333/0002-62"), QStringLiteral("Inativa")}));
    EXPECT_TRUE(linhaCom(todas, {QStringLiteral("11.222.333/0001-81"), QStringLiteral("Ativa")}));

    // Two branches ticked, "Inativa": the one of the two in situation "1".
    form.mostraSelecao = [](declarations::TsysDlgSelManyEmp& d) {
        // Not all nodes have a record behind them, so a null record is skipped. The others are set
        // explicitly to ticked or unticked, whatever the dialog opened with.
        for (int i = 0; i < d.model().count(); ++i)
            if (const declarations::TRecordEmp* r = d.model().record(i))
                d.node(i)->setCheckState(0, r->id_empresa == 63 && r->id_filial <= 2 ? Qt::Checked : Qt::Unchecked);
    };
    form.btnEmpresaClick();
    form.RdSituacaoItens->button(1)->click();
    // PrepareReport() runs the query and fills the data set without exporting, which is enough to
    // examine the rows.
    form.PrepareReport();
    EXPECT_EQ(coluna(form.empresas(), "RFL_NOME"), QStringList{QStringLiteral("LOJA ACME")});
    // "Razão Social" orders by the company's name.
    form.RdSituacaoItens->button(3)->click();
    // The two ticked branches are still in force, so BETA and the DEPOSITO branch stay out
    // although the situation filter is lifted again.
    form.rgbOrdemItens->button(1)->click();
    form.PrepareReport();
    EXPECT_EQ(coluna(form.empresas(), "RFL_NOME"), (QStringList{"MATRIZ ACME", "LOJA ACME"}));
}

TEST_F(CadastrosFederais, PersonsByKindSelectionAndPurchasesWithTheirPageNumbers)
{
    const auto nomes = [&](const FiltroPessoas& f) {
        QStringList n;
        for (const db::Row& r : Pessoas(data.database(), f)) n << r.value(QStringLiteral("RE_RAZAO_SOCIAL")).toString();
        return n;
    };
    FiltroPessoas f;
    f.empresa = 63;
    EXPECT_EQ(nomes(f), (QStringList{"ALFA CONSULTORIA", "BETA SERVICOS", "GAMA LTDA"}));
    // GAMA LTDA belongs to both kinds, so it appears under 1 and under 2, while ALFA and BETA each
    // appear under one only. Kind 0 lists all three, GAMA once.
    f.tipo = 1;
    EXPECT_EQ(nomes(f), (QStringList{"BETA SERVICOS", "GAMA LTDA"}));
    f.tipo = 2;
    EXPECT_EQ(nomes(f), (QStringList{"ALFA CONSULTORIA", "GAMA LTDA"}));
    f.tipo = 0;
    // Now only persons with purchases or sales in the period are kept, which drops GAMA.
    f.compraVenda = true;
    f.inicio = QDate(2024, 1, 1);
    f.fim = QDate(2024, 1, 31);
    EXPECT_EQ(nomes(f), (QStringList{"ALFA CONSULTORIA", "BETA SERVICOS"}));
    // Ending the period on the 9th loses ALFA but not BETA, so the end date really limits the
    // movement searched.
    f.fim = QDate(2024, 1, 9);
    EXPECT_EQ(nomes(f), QStringList{QStringLiteral("BETA SERVICOS")});

    TRpt_Representante form(control, fm);
    EXPECT_FALSE(form.GbPeriodo->isEnabled());
    // The period can be edited only while this box is ticked. It is unticked again so that the
    // export below ignores the movement; otherwise GAMA would be missing there.
    form.ckbCheckCompraVenda->setChecked(true);
    EXPECT_TRUE(form.GbPeriodo->isEnabled());
    form.ckbCheckCompraVenda->setChecked(false);
    EXPECT_EQ(form.per_Inicial->date(), QDate(2024, 1, 1));
    EXPECT_EQ(form.per_Final->date(), QDate(2024, 1, 31));
    EXPECT_EQ(form.editPagina->minimum(), 1);
    EXPECT_EQ(form.editPagina->maximum(), 9999);
    form.editPagina->setValue(15);
    // The button hands its dialog to this hook, which ticks the persons in place of a user. BETA
    // is the one left unticked.
    form.mostraSelecao = [](core::SelManyDialog& d) {
        QTreeWidgetItem* todos = d.selectAllNode();
        for (int i = 0; i < todos->childCount(); ++i)
            if (!todos->child(i)->text(0).contains(QStringLiteral("BETA"))) todos->child(i)->setCheckState(0, Qt::Checked);
    };
    form.btnRepresentanteClick();
    form.cboOrdem->setCurrentIndex(1);
    const QString texto = exportaPdf(form, QStringLiteral("pessoas.pdf"));
    EXPECT_EQ(coluna(form.pessoas(), "RE_RAZAO_SOCIAL"), (QStringList{"ALFA CONSULTORIA", "GAMA LTDA"}));
    EXPECT_TRUE(linhaCom(texto, {QStringLiteral("Folha:"), QStringLiteral("0015")})) << texto.toStdString();
    EXPECT_EQ(form.ppVarPaginaGetText(2), QStringLiteral("0016"));
    // Each print starts again at "Página Inicial".
    form.editPagina->setValue(7);
    // The initial page is read again when the report is prepared, so changing the field alone
    // would not alter the numbers.
    form.PrepareReport();
    EXPECT_EQ(form.ppVarPaginaGetText(1), QStringLiteral("0007"));
}

TEST_F(CadastrosFederais, FiscalDetailsWithTheirEntryAndExitTotals)
{
    const std::vector<db::Row> saidas = TotaisDetalhe(data.database(), true, 63, 1, 961, QDate(2024, 1, 1),
                                                      QDate(2024, 1, 31));
    ASSERT_EQ(saidas.size(), 1u);
    // The columns must carry exactly the names the listing declares, in the same order.
    EXPECT_EQ(saidas[0].names(), ColunasTotaisDetalhe());
    EXPECT_EQ(saidas[0].value(QStringLiteral("TOTAL_BASE")).toCurrency(), money("500"));
    EXPECT_EQ(saidas[0].value(QStringLiteral("ID_UF")).toString(), QStringLiteral("BA"));

    TRpt_Detalhe_Fiscal form(control, fm);
    EXPECT_TRUE(form.def_GroupBoxMes->isVisibleTo(&form));
    EXPECT_FALSE(form.rgTipoRel->isVisibleTo(&form));
    const QString texto = exportaPdf(form, QStringLiteral("detalhes.pdf"));
    EXPECT_EQ(coluna(form.detalhes(), "DE_DESCRICAO"), (QStringList{"ENERGIA", "MERCADORIAS"}));
    EXPECT_TRUE(linhaCom(texto, {QStringLiteral("1.102"), QStringLiteral("1.000,00"), QStringLiteral("180,00")}))
        << texto.toStdString();
    // The 500,00 at the end of this line is the same TOTAL_BASE that the direct query returned
    // above.
    EXPECT_TRUE(linhaCom(texto, {QStringLiteral("5.102"), QStringLiteral("400,00"), QStringLiteral("72,00"),
                                 QStringLiteral("500,00")}));
    // The totals follow each detail: ENERGIA has none.
    EXPECT_LT(texto.indexOf(QStringLiteral("ENERGIA")), texto.indexOf(QStringLiteral("MERCADORIAS")));
    EXPECT_GT(texto.indexOf(QStringLiteral("5.102")), texto.indexOf(QStringLiteral("MERCADORIAS")));
}

TEST_F(CadastrosFederais, QuarterlyStatementByRegime)
{
    TRpt_ListImpostoFed form(control, fm);
    EXPECT_EQ(form.cboAno->currentText(), QStringLiteral("2024"));
    EXPECT_EQ(form.cboAno->itemText(0), QStringLiteral("1990"));
    // January: the 4th quarter.
    EXPECT_EQ(form.cboTrimestre->currentText(), QStringLiteral("4 trimestre"));
    // The list of quarters is indexed from 0, so index 0 is the first quarter and index 3 the
    // fourth.
    form.cboTrimestre->setCurrentIndex(0);
    EXPECT_EQ(form.GroupImpostoItens->checkedId(), 0);
    const QString presumido = exportaPdf(form, QStringLiteral("federais_presumido.pdf"));
    // The figures are read after the export because printing is what runs the query for the chosen
    // year, quarter and regime.
    EXPECT_EQ(form.impostos().value(0, QStringLiteral("RIRPAG01")).value<Currency>(), money("111"));
    EXPECT_TRUE(linhaCom(presumido, {QStringLiteral("IRPJ a pagar"), QStringLiteral("111,00")})) << presumido.toStdString();
    EXPECT_TRUE(linhaCom(presumido, {QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QStringLiteral("Março")}));
    EXPECT_TRUE(presumido.contains(QStringLiteral("Ano: 2024")));
    EXPECT_TRUE(presumido.contains(QStringLiteral("Lucro Presumido")));
    // "Simples": the procedure with "05", whose IRPJ is tax 15.
    form.GroupImpostoItens->button(1)->click();
    const QString simples = exportaPdf(form, QStringLiteral("federais_simples.pdf"));
    EXPECT_EQ(form.impostos().value(0, QStringLiteral("RIRPAG01")).value<Currency>(), money("222"));
    EXPECT_TRUE(linhaCom(simples, {QStringLiteral("IRPJ a pagar"), QStringLiteral("222,00")}));
    EXPECT_TRUE(simples.contains(QStringLiteral("Alíquota do Simples")));
}

TEST_F(CadastrosFederais, LucroRealPurchasesOfTheFirstMonthOnly)
{
    TRpt_ListImpostoFed form(control, fm);
    form.GroupImpostoItens->button(2)->click();
    // An earlier print with other values: October 2023 bought 5000.00.
    form.cboAno->setCurrentText(QStringLiteral("2023"));
    form.cboTrimestre->setCurrentIndex(3);
    exportaPdf(form, QStringLiteral("federais_real_2023.pdf"));
    // 7.6% of 5000 is 380. These values stay in the form, so anything the second print failed to
    // renew would show up there as a leftover of 2023.
    EXPECT_EQ(form.figuras().cofinsCompras[0], money("380"));
    EXPECT_EQ(form.rotulos().value(QStringLiteral("ppLabel51")), QStringLiteral("380,00"));

    form.cboAno->setCurrentText(QStringLiteral("2024"));
    form.cboTrimestre->setCurrentIndex(0);
    const QString texto = exportaPdf(form, QStringLiteral("federais_real.pdf"));
    const ComprasLucroReal& f = form.figuras();
    EXPECT_EQ(f.compras[0], money("1000"));
    EXPECT_EQ(f.cofinsCompras[0], money("76"));
    EXPECT_EQ(f.pisCompras[0], money("16.5"));
    // Purchases are filled for the first month only: the other two stay at zero, and so do the
    // taxes on them. The other credits are separate and do reach February.
    for (int m = 1; m <= 2; ++m) {
        EXPECT_EQ(f.compras[m], Currency()) << m;
        EXPECT_EQ(f.cofinsCompras[m], Currency()) << m;
        EXPECT_EQ(f.pisCompras[m], Currency()) << m;
    }
    // February's other credits: PIS 150.00, COFINS 200.00.
    EXPECT_EQ(f.basePis[1], money("150"));
    // 7.6% of February's 200 is 15.20, on a base that doesn't depend on the purchases, which are
    // zero in that month.
    EXPECT_EQ(f.cofinsCreditos[1], money("15.2"));
    const QHash<QString, QString>& r = form.rotulos();
    EXPECT_EQ(r.value(QStringLiteral("ppLabel51")), QStringLiteral("76,00"));
    EXPECT_EQ(r.value(QStringLiteral("ppLabel52")), QStringLiteral("0,00"));
    EXPECT_EQ(r.value(QStringLiteral("ppLabel54")), QStringLiteral("16,50"));
    EXPECT_EQ(r.value(QStringLiteral("ppLabel57")), QStringLiteral("76,00"));
    EXPECT_TRUE(linhaCom(texto, {QStringLiteral("COFINS sobre compras"), QStringLiteral("76,00"),
                                 QStringLiteral("0,00")}))
        << texto.toStdString();
    EXPECT_TRUE(linhaCom(texto, {QStringLiteral("PIS sobre compras"), QStringLiteral("16,50")}));
    EXPECT_TRUE(linhaCom(texto, {QStringLiteral("COFINS sobre créditos"), QStringLiteral("15,20")}));
}

TEST_F(CadastrosFederais, LucroRealWithoutAnIcmsNormalTaxPrintsNothing)
{
    control.company = 64;
    control.branch = 1;
    // The regime was loaded for company 63 in SetUp, so it is loaded again after the change of
    // company and before the form is built.
    fm.LoadCurrentRegime();
    TRpt_ListImpostoFed form(control, fm);
    form.GroupImpostoItens->button(2)->click();
    // Without the tax the print stops with a message, so this is the one export that returns no
    // text and leaves no file.
    const QString texto = exportaPdf(form, QStringLiteral("federais_sem_icms.pdf"), false);
    EXPECT_TRUE(texto.isEmpty());
    EXPECT_FALSE(QFile::exists(test::tempDir() + QStringLiteral("/federais_sem_icms.pdf")));
    // Exactly one message is expected; the assertion also keeps front() from being called on an
    // empty list.
    ASSERT_EQ(mensagens.shown().size(), 1u);
    EXPECT_EQ(mensagens.shown().front().text, QStringLiteral("ICMS NORMAL não encontrado !"));
}

TEST_F(CadastrosFederais, WithholdingsByPersonTaxAndRate)
{
    TRpt_RegistroConfImposto form(control, fm);
    EXPECT_TRUE(form.chkModoTexto->isVisibleTo(&form));
    EXPECT_FALSE(form.def_GroupBoxMes->isVisibleTo(&form));
    EXPECT_FALSE(form.rgTipoRel->isVisibleTo(&form));
    EXPECT_TRUE(form.BtnUF->isVisibleTo(&form));
    EXPECT_EQ(form.RptName->text(), control.reportsFolder + QStringLiteral("ConfRetencaoImposto.rtm"));
    const QString texto = exportaPdf(form, QStringLiteral("retencoes.pdf"));
    EXPECT_EQ(coluna(form.retencoes(), "RE_RAZAO_SOCIAL"),
              (QStringList{"ALFA CONSULTORIA", "ALFA CONSULTORIA", "ALFA CONSULTORIA", "BETA SERVICOS",
                           "BETA SERVICOS", "BETA SERVICOS"}));
    EXPECT_EQ(coluna(form.retencoes(), "ID_UF"), (QStringList{"BA", "BA", "BA", "SP", "SP", "SP"}));
    // The row shows the rate, the base and the amount: 1.5% of 1000 is 15.
    EXPECT_TRUE(linhaCom(texto, {QStringLiteral("IRRF RETIDO"), QStringLiteral("1,50"), QStringLiteral("1.000,00"),
                                 QStringLiteral("15,00")}))
        << texto.toStdString();
    EXPECT_TRUE(linhaCom(texto, {QStringLiteral("TOTAL GERAL"), QStringLiteral("9.000,00"), QStringLiteral("154,50")}));

    // States: SP keeps BETA only.
    form.mostraSelecao = [](core::SelManyDialog& d) {
        QTreeWidgetItem* todos = d.selectAllNode();
        // The state is matched by its full name in the list, not by the two-letter code that the
        // rows carry.
        for (int i = 0; i < todos->childCount(); ++i)
            if (todos->child(i)->text(0) == QStringLiteral("SAO PAULO")) todos->child(i)->setCheckState(0, Qt::Checked);
    };
    form.BtnUFClick();
    form.PrepareReport();
    EXPECT_EQ(coluna(form.retencoes(), "RE_RAZAO_SOCIAL"), (QStringList{"BETA SERVICOS", "BETA SERVICOS", "BETA SERVICOS"}));
}

TEST_F(CadastrosFederais, ServicesTakenWithPersonsSelectedKeepOnlyTheirDocuments)
{
    // Ticks ALFA and unticks the others, so the result doesn't depend on what was ticked when the
    // dialog opened.
    const auto escolheAlfa = [](core::SelManyDialog& d) {
        QTreeWidgetItem* todos = d.selectAllNode();
        for (int i = 0; i < todos->childCount(); ++i)
            todos->child(i)->setCheckState(0, todos->child(i)->text(0).contains(QStringLiteral("ALFA")) ? Qt::Checked
                                                                                                      : Qt::Unchecked);
    };
    {
        // The inner block destroys this form before the next one is built. What the later form
        // finds can therefore come only from the stored selection, not from the widgets.
        TRpt_RegistroConfImpostoTomado form(control, fm);
        EXPECT_FALSE(form.BtnUF->isVisibleTo(&form));
        EXPECT_EQ(form.RptName->text(), control.reportsFolder + QStringLiteral("ConfRetencaoImpostoTomado.rtm"));
        form.PrepareReport();
        // Before any selection both providers are listed, which shows that GAMA's absence further
        // down comes from the choice and not from the data.
        EXPECT_EQ(coluna(form.retencoes(), "RE_RAZAO_SOCIAL"), (QStringList{"ALFA CONSULTORIA", "GAMA LTDA"}));
        form.mostraSelecao = escolheAlfa;
        form.btnRepresentanteClick();
        const QString texto = exportaPdf(form, QStringLiteral("tomados.pdf"));
        EXPECT_EQ(coluna(form.retencoes(), "RE_RAZAO_SOCIAL"), QStringList{QStringLiteral("ALFA CONSULTORIA")});
        EXPECT_TRUE(linhaCom(texto, {QStringLiteral("PRESTADOR:"), QStringLiteral("ALFA CONSULTORIA")}))
            << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("GAMA")));
    }
    // A later instance of the form keeps the selection, ticked in its dialog.
    {
        TRpt_RegistroConfImpostoTomado form(control, fm);
        form.PrepareReport();
        EXPECT_EQ(coluna(form.retencoes(), "RE_RAZAO_SOCIAL"), QStringList{QStringLiteral("ALFA CONSULTORIA")});
        QStringList marcadas;
        // This hook only reads the ticks and changes nothing, so the dialog must have come up with
        // the stored person already marked.
        form.mostraSelecao = [&marcadas](core::SelManyDialog& d) { marcadas = d.model().selectedKeys(); };
        form.btnRepresentanteClick();
        EXPECT_EQ(marcadas, QStringList{QStringLiteral("1")});
        // The provided services' listing has a selection of its own.
        TRpt_RegistroConfImposto prestados(control, fm);
        EXPECT_TRUE(prestados.filtro().pessoas.isEmpty());
    }
    // Another working company: its person 1 is another person; the
    // selection is dropped, and it stays dropped on coming back.
    control.company = 64;
    {
        // Building the form under the other company is enough to drop the selection; no dialog is
        // opened and nothing is printed.
        TRpt_RegistroConfImpostoTomado form(control, fm);
        EXPECT_TRUE(form.filtro().pessoas.isEmpty());
    }
    control.company = 63;
    TRpt_RegistroConfImpostoTomado form(control, fm);
    // Back in company 63 both providers are listed again: the old choice is not restored.
    form.PrepareReport();
    EXPECT_EQ(coluna(form.retencoes(), "RE_RAZAO_SOCIAL"), (QStringList{"ALFA CONSULTORIA", "GAMA LTDA"}));
}

TEST_F(CadastrosFederais, WithholdingsInTextMode)
{
    TRpt_RegistroConfImposto form(control, fm);
    form.chkModoTexto->setChecked(true);
    // The menu picks the printer as the destination; with text mode on, the print button then goes
    // through def_TextPrint and not through the template.
    form.mnuPrinter->trigger();
    const QString arquivo = test::tempDir() + QStringLiteral("/retencoes.prn");
    // A file left by an earlier run would satisfy the check for existence below, so it is removed
    // first.
    QFile::remove(arquivo);
    // The output is sent to a file, so the test needs no printer.
    form.def_TextPrint.setOutputFile(arquivo);
    form.def_btnPrinter->click();
    // Any message shown during the print is reported as a failure with its own text, which says
    // more than a missing file would.
    for (const auto& s : mensagens.shown()) ADD_FAILURE() << s.text.toStdString();
    EXPECT_TRUE(QFile::exists(arquivo));
    const report::TextPrinter& tp = form.def_TextPrint;
    ASSERT_EQ(tp.pages().size(), 1);
    EXPECT_EQ(texto(tp, 1, 4, 1), QStringLiteral("|         EMPRESA:063 - ACME SERVICOS LTDA"));
    EXPECT_EQ(texto(tp, 1, 5, 60), QStringLiteral("        MES/ANO :janeiro/2024"));
    EXPECT_EQ(texto(tp, 1, 9, 1), QStringLiteral("CLIENTE: ") + QStringLiteral("ALFA CONSULTORIA").leftJustified(137));
    EXPECT_EQ(texto(tp, 1, 16, 1), QStringLiteral("CLIENTE: ") + QStringLiteral("BETA SERVICOS").leftJustified(137));
    EXPECT_TRUE(texto(tp, 1, 12, 1).startsWith(QStringLiteral("IRRF RETIDO")));
}

}  // namespace
}  // namespace fiscal::books
