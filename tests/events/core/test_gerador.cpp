// The XML field writer: how each kind of value is spelled, which fields are
// left out, the alerts, the text filter, the groups' path and the file.
#include "fis_gerador.h"
#include "fis_quillon_exception.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace fiscal;
using namespace fiscal::events;
using T = TFisTipoCampo;

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// One row of the field table: antes prepares the writer, then a single wCampo call is made from
// the remaining members. The xml and alertas columns hold only what that call adds, not what antes
// wrote. The attribute comes last with a default, so rows without one can leave it out.
struct Campo {
    const char* caso;
    std::function<void(TGerador&)> antes;  // options and open groups
    T tipo;
    const char* tag;
    int min;
    int max;
    int ocorrencias;
    TFisValor valor;
    QString xml;             // what the field appends to the document
    QStringList alertas;     // whole alert lines
    QString atributo = QString();
};

void nada(TGerador&) {}
// Each of these changes one option on a new writer, so a row shows the effect of that option
// alone. With SomenteValidar the field is still checked and still alerts, but nothing reaches the
// document.
void suprimir(TGerador& g) { g.Opcoes.SuprimirDecimais = true; }
void virgula(TGerador& g) { g.Opcoes.DecimalChar = u','; }
void longo(TGerador& g) { g.Opcoes.TagVaziaNoFormatoResumido = false; }
void soValidar(TGerador& g) { g.Opcoes.SomenteValidar = true; }
// Two open groups with indentation on: the rows that use this expect six blanks before the field
// and a CR LF after it.
void doisGruposIdentados(TGerador& g)
{
    g.Opcoes.IdentarXML = true;
    g.wGrupo(QStringLiteral("evtInfo Id=\"ID1\""));
    g.wGrupo(QStringLiteral("ideEvento"));
}
void ideEmpregador(TGerador& g)
{
    g.wGrupo(QStringLiteral("ideEvento"));
    g.wGrupo(QStringLiteral("ideEmpregador"));
}

// Builds the line the default pattern gives for a field without reference code or description, so
// alerta("vr", "X") is "TAG: ID:/vr() - X." with the dot added here. The three values go in
// through one arg call, so a percent sign inside a value is not taken for a placeholder.
QString alerta(const QString& tag, const QString& msg, const QString& caminho = QString())
{
    return QStringLiteral("TAG:%1 ID:/%2() - %3.").arg(caminho, tag, msg);
}

}  // namespace

TEST(Gerador, SpellsEachFieldAsTheLayoutsWant)
{
    // The 750 milliseconds are there to be dropped: the rows expect 08:05:09, where rounding would
    // give 08:05:10. One moment feeds the date, hour and combined kinds, which each take their own
    // part of it.
    const QDateTime momento(QDate(2024, 1, 31), QTime(8, 5, 9, 750));
    const QString semValor = QStringLiteral("Nenhum valor informado");
    // An occurrence of 1 makes the field required, 0 lets an empty or zero value be left out, and
    // -1 skips the call before the value is looked at. For decimals the minimum counts without the
    // separator: 1.5 with minimum 5 becomes 001.50, and -1.5 becomes -01.50 because the sign takes
    // one place. The double 2.675 is stored slightly below that value, yet must round to 2.68.
    // 5000000000 does not fit in 32 bits, so tcInt writes 0 while tcInt64 writes it whole. A size
    // error alerts but does not shorten the value.
    const Campo casos[] = {
        {"decimal with two places", nada, T::tcDe2, "vr", 1, 14, 1, 1234.5, "<vr>1234.50</vr>", {}},
        {"whole value without decimals", suprimir, T::tcDe2, "vr", 1, 14, 1, 1234.0, "<vr>1234</vr>", {}},
        {"fraction keeps its decimals", suprimir, T::tcDe2, "vr", 1, 14, 1, 1234.5, "<vr>1234.50</vr>", {}},
        {"double half rounds up", nada, T::tcDe2, "vr", 1, 14, 1, 2.675, "<vr>2.68</vr>", {}},
        {"double sum carries no binary noise", nada, T::tcDe2, "vr", 1, 14, 1, 0.1 + 0.2, "<vr>0.30</vr>", {}},
        {"money half away from zero", nada, T::tcDe2, "vr", 1, 14, 1, test::money("-2.675"), "<vr>-2.68</vr>", {}},
        {"money rounding carries", nada, T::tcDe1, "vr", 1, 14, 1, test::money("99.95"), "<vr>100.0</vr>", {}},
        {"ten places", nada, T::tcDe10, "aliq", 1, 14, 1, test::money("1.5"), "<aliq>1.5000000000</aliq>", {}},
        {"decimal padded to min plus separator", nada, T::tcDe2, "vr", 5, 14, 1, 1.5, "<vr>001.50</vr>", {}},
        {"negative padded after its sign", nada, T::tcDe2, "vr", 5, 14, 1, -1.5, "<vr>-01.50</vr>", {}},
        {"optional zero decimal left out", nada, T::tcDe2, "vr", 1, 14, 0, 0.0, "", {}},
        {"required zero decimal", nada, T::tcDe2, "vr", 1, 14, 1, 0, "<vr>0.00</vr>", {}},
        {"text for a decimal is zero", nada, T::tcDe2, "vr", 1, 14, 1, "abc", "<vr>0.00</vr>", {}},
        {"optional text for a decimal left out", nada, T::tcDe2, "vr", 1, 14, 0, "abc", "", {}},
        {"decimal comma", virgula, T::tcDe2, "vr", 1, 14, 1, 1234.5, "<vr>1234,50</vr>", {}},
        {"decimal over its size", nada, T::tcDe2, "vr", 1, 4, 1, 123456.0, "<vr>123456.00</vr>",
         {alerta("vr", "Tamanho maior que o máximo permitido [123456]")}},
        {"integer padded", nada, T::tcInt, "n", 3, 5, 1, 7, "<n>007</n>", {}},
        {"optional zero integer left out", nada, T::tcInt, "n", 3, 5, 0, 0, "", {}},
        {"required zero integer padded", nada, T::tcInt, "n", 2, 5, 1, 0, "<n>00</n>", {}},
        {"text for an integer", nada, T::tcInt, "n", 1, 5, 1, "abc", "<n>0</n>", {}},
        {"beyond 32 bits", nada, T::tcInt, "n", 1, 12, 1, 5000000000LL, "<n>0</n>", {}},
        {"64-bit integer", nada, T::tcInt64, "n", 1, 12, 1, 5000000000LL, "<n>5000000000</n>", {}},
        {"empty required text", nada, T::tcStr, "nmEmit", 1, 60, 1, "", "<nmEmit/>", {alerta("nmEmit", semValor)}},
        {"empty required text, min 0", nada, T::tcStr, "nmEmit", 0, 60, 1, "  ", "<nmEmit/>", {}},
        {"empty optional text", nada, T::tcStr, "nmEmit", 1, 60, 0, "", "", {}},
        {"empty tag, long form", longo, T::tcStr, "nmEmit", 0, 60, 1, "", "<nmEmit></nmEmit>", {}},
        {"text below min", nada, T::tcStr, "nmEmit", 4, 60, 1, "abc", "<nmEmit>abc</nmEmit>",
         {alerta("nmEmit", "Tamanho menor que o mínimo permitido [abc]")}},
        {"text above max written whole", nada, T::tcStr, "nmEmit", 1, 3, 1, " abcdef ", "<nmEmit>abcdef</nmEmit>",
         {alerta("nmEmit", "Tamanho maior que o máximo permitido [ abcdef ]")}},
        {"text filtered", nada, T::tcStr, "t", 1, 60, 1, "A  &  B", "<t>A &amp; B</t>", {}},
        {"accents taken off", nada, T::tcStr, "t", 1, 60, 1, "ação", "<t>acao</t>", {}},
        {"line break removed", nada, T::tcStr, "t", 1, 60, 1, "linha 1\r\nlinha 2", "<t>linha 1linha 2</t>", {}},
        {"required zero date", nada, T::tcDat, "dtTerm", 10, 10, 1, QDate(), "<dtTerm/>", {alerta("dtTerm", semValor)}},
        {"optional zero date", nada, T::tcDat, "dtTerm", 10, 10, 0, QDate(1899, 12, 30), "", {}},
        {"date", nada, T::tcDat, "dtTerm", 10, 10, 1, QDate(2024, 2, 9), "<dtTerm>2024-02-09</dtTerm>", {}},
        {"date-time in whole seconds", nada, T::tcDatHor, "dh", 19, 19, 1, momento, "<dh>2024-01-31T08:05:09</dh>", {}},
        {"hour", nada, T::tcHor, "h", 8, 8, 1, QTime(7, 3, 0), "<h>07:03:00</h>", {}},
        {"optional midnight left out", nada, T::tcHor, "h", 8, 8, 0, QTime(0, 0), "", {}},
        {"compact date", nada, T::tcDatCFe, "d", 8, 8, 1, momento, "<d>20240131</d>", {}},
        {"compact hour", nada, T::tcHorCFe, "h", 6, 6, 1, momento, "<h>080509</h>", {}},
        {"due date", nada, T::tcDatVcto, "d", 10, 10, 1, momento, "<d>31/01/2024</d>", {}},
        {"compact date-time", nada, T::tcDatHorCFe, "d", 14, 14, 1, momento, "<d>20240131080509</d>", {}},
        {"boolean text", nada, T::tcBoolStr, "b", 4, 5, 1, false, "<b>false</b>", {}},
        {"no spelling, optional", nada, T::tcBool, "b", 1, 1, 0, true, "<b></b>", {}},
        {"digits only", nada, T::tcEsp, "nrRecibo", 0, 10, 1, "0123", "<nrRecibo>0123</nrRecibo>", {}},
        {"not only digits", nada, T::tcEsp, "nrRecibo", 0, 10, 1, "12a", "<nrRecibo>12a</nrRecibo>",
         {alerta("nrRecibo", "Conteúdo inválido [12a]")}},
        {"empty is no digit", nada, T::tcEsp, "nrRecibo", 0, 10, 0, "", "", {alerta("nrRecibo", "Conteúdo inválido")}},
        {"number text padded", nada, T::tcNumStr, "cod", 5, 5, 1, " 12 ", "<cod>00012</cod>", {}},
        {"original text untrimmed", nada, T::tcStrOrig, "t", 1, 10, 1, "x", "<t>x</t>", {}},
        {"two groups indented", doisGruposIdentados, T::tcInt, "tpAmb", 1, 1, 1, 1, "      <tpAmb>1</tpAmb>\r\n", {}},
        {"indented empty drops attribute", doisGruposIdentados, T::tcStr, "x", 0, 1, 1, "", "      <x/>\r\n", {},
         QStringLiteral("a=\"1\"")},
        {"empty keeps attribute", nada, T::tcStr, "x", 0, 1, 1, "", "<x a=\"1\"/>", {}, QStringLiteral(" a=\"1\" ")},
        {"value with attribute", nada, T::tcStr, "x", 0, 1, 1, "v", "<x a=\"1\">v</x>", {}, QStringLiteral("a=\"1\"")},
        {"alert path", ideEmpregador, T::tcStr, "nrInsc", 8, 14, 1, "", "<nrInsc/>",
         {QStringLiteral("TAG:<ideEvento><ideEmpregador> ID:/nrInsc() - Nenhum valor informado.")}},
        {"validation only", soValidar, T::tcStr, "nmEmit", 4, 60, 1, "abc", "",
         {alerta("nmEmit", "Tamanho menor que o mínimo permitido [abc]")}},
        {"skipped call", nada, T::tcDat, "dtTerm", 10, 10, -1, "abc", "", {}},
    };
    for (const Campo& c : casos) {
        SCOPED_TRACE(c.caso);
        TGerador g;
        c.antes(g);
        // Measured after antes has run, so the groups it opened are not compared with the row's
        // expected text.
        const qsizetype antes = g.ArquivoFormatoXML.size();
        const QStringList alertasAntes = g.ListaDeAlertas;
        // The arguments before the attribute have to be spelled out, as it is the last one. The
        // reference code and the description are empty, which is why the expected alerts show
        // nothing before the slash and nothing between the parentheses.
        g.wCampo(c.tipo, QString(), QString::fromUtf8(c.tag), c.min, c.max, c.ocorrencias, c.valor, QString(), true, c.atributo);
        EXPECT_EQ(g.ArquivoFormatoXML.mid(antes), c.xml);
        EXPECT_EQ(g.ListaDeAlertas.mid(alertasAntes.size()), c.alertas);
    }
}

// Number fields turn a text such as "abc" into zero, but date, hour and boolean fields refuse a
// value of another kind. An integer that looks like a compact date, 20240131, is refused as well,
// and so are an empty text for an hour and "S" for a boolean. The message ends with the offending
// value, so for the empty text it ends after the colon and blank.
TEST(Gerador, ADateOrBooleanFieldGivenAnotherKindRaisesAndWritesNothing)
{
    struct Caso {
        T tipo;
        const char* tag;
        TFisValor valor;
        QString mensagem;
    } casos[] = {
        {T::tcDatHor, "dtTerm", "abc", QStringLiteral("Valor inválido para a tag dtTerm: abc")},
        {T::tcDat, "dtAdm", 20240131, QStringLiteral("Valor inválido para a tag dtAdm: 20240131")},
        {T::tcHor, "hrEntr", "", QStringLiteral("Valor inválido para a tag hrEntr: ")},
        {T::tcBoolStr, "indRetif", "S", QStringLiteral("Valor inválido para a tag indRetif: S")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tag);
        TGerador g;
        // A group is opened first so that the checks after the error have something to compare:
        // what was written before must stand, with no half-written field behind it and no alert
        // added.
        g.wGrupo(QStringLiteral("ideEvento"));
        try {
            g.wCampo(c.tipo, QString(), QString::fromUtf8(c.tag), 1, 19, 1, c.valor);
            // Reached only when wCampo did not raise. It records a failure without throwing, so
            // the checks below the catch still run for this row.
            ADD_FAILURE() << "no error";
        } catch (const EFisException& e) {
            EXPECT_EQ(e.message(), c.mensagem);
        }
        EXPECT_EQ(g.ArquivoFormatoXML, QStringLiteral("<ideEvento>"));
        EXPECT_TRUE(g.ListaDeAlertas.isEmpty());
    }
}

// Covers the text filter by itself, outside any field. With accents taken off, the tab and the
// euro sign become blanks and the runs of blanks then shrink to one, so "R$\t10 €  ok" ends as "R$
// 10 ok". With accents kept the euro sign stays, and a letter the code page lacks, such as the
// omega, becomes a question mark. CR LF counts as one break: " a\rb\r\nc\nd " has three breaks,
// not four. The replacement &#10; must go in unescaped, or its ampersand would turn into &amp;.
TEST(Gerador, FiltersTextContent)
{
    struct Caso {
        const char* caso;
        QString texto;
        bool retirarAcentos;
        QString quebraLinha;
        QString esperado;
    } casos[] = {
        {"escapes", QStringLiteral("<a href=\"x\">O'Neil & Cia</a>"), true, {},
         QStringLiteral("&lt;a href=&quot;x&quot;&gt;O&#39;Neil &amp; Cia&lt;/a&gt;")},
        {"western letters", QStringLiteral("ÀÉÎÕÜÇÑÝ àéîõüçñýÿ ×÷ØøÞþßÐð"), true, {},
         QStringLiteral("AEIOUCNY aeioucnyy x/00bbBDo")},
        {"combining accent", QStringLiteral("ac\u0327a\u0303o"), true, {}, QStringLiteral("acao")},
        {"tab and euro blanked", QStringLiteral("R$\t10 €  ok"), true, {}, QStringLiteral("R$ 10 ok")},
        {"outside the code page", QStringLiteral("Ω € ção"), false, {}, QStringLiteral("? € ção")},
        {"lone CR, CR LF and LF", QStringLiteral(" a\rb\r\nc\nd "), true, QStringLiteral("&#10;"),
         QStringLiteral("a&#10;b&#10;c&#10;d")},
        {"LF kept", QStringLiteral("a\r\nb"), true, QStringLiteral("\n"), QStringLiteral("a\nb")},
        {"controls trimmed", QStringLiteral("\b\x01 x \b"), false, {}, QStringLiteral("x")},
        {"blank", QStringLiteral("   "), true, {}, QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(FiltrarTextoXML(true, c.texto, c.retirarAcentos, true, c.quebraLinha), c.esperado);
    }
    // Blanks stay as they are when asked to.
    EXPECT_EQ(FiltrarTextoXML(false, QStringLiteral("A  B"), true), QStringLiteral("A  B"));
    // Without line-break replacement the breaks stay.
    EXPECT_EQ(FiltrarTextoXML(true, QStringLiteral("a\r\nb"), true, false), QStringLiteral("a\r\nb"));
}

TEST(Gerador, KeepsThePathOfOpenGroups)
{
    TGerador g;
    // The declaration goes through wGrupo but has no closing call, so it must stay out of the path
    // and out of the indentation level; otherwise neither could be back at its start when the test
    // ends.
    g.wGrupo(QStringLiteral("?xml version=\"1.0\" encoding=\"UTF-8\"?"), QString(), false);
    g.wGrupo(QStringLiteral("Quillon xmlns=\"http://www.exemplo/evt\""));
    g.wGrupo(QStringLiteral("evtRemun Id=\"ID1\""), QStringLiteral("evtRemun"));
    // The identifier is kept in upper case, whatever case the caller used.
    EXPECT_EQ(g.IDNivel, QStringLiteral("EVTREMUN"));
    g.wGrupo(QStringLiteral("dmDev"));
    g.wGrupo(QStringLiteral("infoPerApur"));
    g.wGrupo(QStringLiteral("detOper"));
    g.wGrupo(QStringLiteral("detPlano"));
    // Only element names enter the path: the namespace and the Id attribute were cut off, though
    // both are in the document.
    EXPECT_EQ(g.TagNivel, QStringLiteral("<Quillon><evtRemun><dmDev><infoPerApur><detOper><detPlano>"));
    // A "det" group closing cuts the path at the first det group, whichever
    // closes first.
    g.wGrupo(QStringLiteral("/detPlano"));
    EXPECT_EQ(g.TagNivel, QStringLiteral("<Quillon><evtRemun><dmDev><infoPerApur>"));
    // The previous close already took detOper out of the path, so this one changes nothing there,
    // but its closing tag is still written.
    g.wGrupo(QStringLiteral("/detOper"));
    EXPECT_EQ(g.TagNivel, QStringLiteral("<Quillon><evtRemun><dmDev><infoPerApur>"));
    // Groups closed out of order leave the others.
    g.wGrupo(QStringLiteral("/dmDev"));
    // dmDev is taken out of the middle of the path while infoPerApur, opened inside it, stays. The
    // document simply follows the calls: the expected text below has the end of dmDev before the
    // end of infoPerApur.
    EXPECT_EQ(g.TagNivel, QStringLiteral("<Quillon><evtRemun><infoPerApur>"));
    g.wGrupo(QStringLiteral("/infoPerApur"), QStringLiteral("x"));
    g.wGrupo(QStringLiteral("/evtRemun"));
    g.wGrupo(QStringLiteral("/Quillon"));
    EXPECT_EQ(g.TagNivel, QString());
    EXPECT_EQ(g.IDNivel, QString());
    // The level counts opens and closes, six of each here, apart from the path, which the det rule
    // had already shortened early.
    EXPECT_EQ(g.Opcoes.NivelIdentacao, 0);
    EXPECT_EQ(g.ArquivoFormatoXML,
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Quillon xmlns=\"http://www.exemplo/evt\">"
                             "<evtRemun Id=\"ID1\"><dmDev><infoPerApur><detOper><detPlano></detPlano></detOper></dmDev>"
                             "</infoPerApur></evtRemun></Quillon>"));
}

// Checks which values fill each placeholder of the alert pattern. The custom pattern has no final
// dot and the resulting line has none, so punctuation belongs to the pattern and not to wAlerta.
TEST(Gerador, AlertsFollowTheirPattern)
{
    TGerador g;
    EXPECT_EQ(g.Opcoes.FormatoAlerta, kFormatoAlertaPadrao);
    g.wGrupo(QStringLiteral("ideEvento"));
    g.Opcoes.FormatoAlerta = QStringLiteral("%MSG% em %TAG% (%ID%, %DESCRICAO%) sob %TAGNIVEL%");
    g.wAlerta(QStringLiteral("B02"), QStringLiteral("cnpj"), QStringLiteral("  CNPJ do emitente "), QStringLiteral("Inválido"));
    // A message of blanks only adds no line, which is why the list below still holds just the
    // first alert.
    g.wAlerta(QStringLiteral("B03"), QStringLiteral("cpf"), QString(), QStringLiteral("   "));
    EXPECT_EQ(g.ListaDeAlertas, QStringList({QStringLiteral("Inválido em cnpj (B02, CNPJ do emitente) sob <ideEvento>")}));
    // The field's reference code and description reach the line trimmed.
    g.Opcoes.FormatoAlerta = kFormatoAlertaPadrao;
    // The empty required text raises the alert; the blanks around the code and the tag must be
    // gone from its line.
    g.wCampo(T::tcStr, QStringLiteral(" G01 "), QStringLiteral(" nmRazao "), 2, 115, 1, QString(), QStringLiteral("Razão social"));
    EXPECT_EQ(g.ListaDeAlertas.last(),
              QStringLiteral("TAG:<ideEvento> ID:G01/nmRazao(Razão social) - Nenhum valor informado."));
}

// Builds a small indented document, saves it over an older file, then tries a path whose folder is
// missing. The bytes on disk are compared with a golden file, so a change to indentation, line
// ends or encoding shows up here.
TEST(Gerador, SavesTheDocumentAsUtf8ReplacingTheOldFile)
{
    TGerador g;
    g.Opcoes.IdentarXML = true;
    g.wGrupo(QStringLiteral("?xml version=\"1.0\" encoding=\"UTF-8\"?"), QString(), false);
    g.wGrupo(QStringLiteral("Quillon xmlns=\"http://www.exemplo/evt\""));
    g.wGrupo(QStringLiteral("evtInfoEmpregador Id=\"ID1123456780000002024013108050900001\""));
    g.wGrupo(QStringLiteral("ideEvento"));
    g.wCampo(T::tcInt, QString(), QStringLiteral("tpAmb"), 1, 1, 1, 2);
    g.wCampo(T::tcStr, QString(), QStringLiteral("verProc"), 1, 20, 1, QStringLiteral("Quillon 2.5"));
    g.wGrupo(QStringLiteral("/ideEvento"));
    g.wGrupo(QStringLiteral("infoCadastro"));
    g.wCampo(T::tcStr, QString(), QStringLiteral("nmRazao"), 1, 115, 1, QStringLiteral("Padaria São João"), QString(), false);
    // An optional zero, so the element is left out of the document.
    g.wCampo(T::tcDe2, QString(), QStringLiteral("aliqRat"), 1, 3, 0, 0);
    // A required date without a value leaves an empty element and the only alert of the document.
    // Its path lists infoCadastro but not ideEvento, which was closed by then.
    g.wCampo(T::tcDat, QString(), QStringLiteral("dtTrans"), 10, 10, 1, QDate());
    g.wGrupo(QStringLiteral("/infoCadastro"));
    g.wGrupo(QStringLiteral("/evtInfoEmpregador"));
    // wTexto is given its own leading blanks and line break, as the comment is not a field and has
    // no tag for the writer to lay out.
    g.wTexto(QStringLiteral("   <!-- assinatura -->") + kCRLF);
    g.wGrupo(QStringLiteral("/Quillon"));

    const QString dir = QDir(test::tempDir()).filePath(QStringLiteral("eventos"));
    QDir().mkpath(dir);
    const QString alvo = dir + QStringLiteral("/evento.xml");
    {
        // The inner scope closes the old file, so its text is on disk before the save replaces it.
        QFile velho(alvo);
        ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
        velho.write("antigo, mais longo que o novo? nao: este texto some inteiro");
    }
    EXPECT_TRUE(g.SalvarArquivo(alvo));
    QFile salvo(alvo);
    ASSERT_TRUE(salvo.open(QIODevice::ReadOnly));
    test::expectGolden(salvo.readAll(), QStringLiteral("events/core/evento_identado.xml"));
    // Hidden files are listed too, so a temporary file left behind by the save would fail this
    // check.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("evento.xml")}));
    EXPECT_EQ(g.ListaDeAlertas,
              QStringList({QStringLiteral("TAG:<Quillon><evtInfoEmpregador><infoCadastro> ID:/dtTrans() - Nenhum valor informado.")}));

    // A folder that does not exist is reported and nothing is left.
    const QString perdido = dir + QStringLiteral("/nao_existe/evento.xml");
    // The save does not create the missing folder; it raises. Only the start of the message is
    // compared, since what follows the colon is the cause of the failure and is not fixed by the
    // test.
    try {
        g.SalvarArquivo(perdido);
        ADD_FAILURE() << "no error";
    } catch (const EFisException& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Não foi possível criar o arquivo \"%1\": ").arg(perdido)))
            << e.message().toStdString();
    }
    // Folders are listed this time as well, so a nao_existe folder created on the way would be
    // noticed.
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({QStringLiteral("evento.xml")}));
}

// The inscription writers: which element, what digits, which alerts.
TEST(Gerador, InscriptionWritersChooseTheElementAndCheckTheDigits)
{
    // The dot is part of this text, unlike the messages handed to alerta, because the three lines
    // below are put together by hand.
    const QString invalido = QStringLiteral("Conteúdo inválido.");
    const QString cnpj = QStringLiteral("TAG: ID:C01/CNPJ(CNPJ) - ") + invalido;
    const QString cpf = QStringLiteral("TAG: ID:C02/CPF(CPF) - ") + invalido;
    // The alert for a digit count that fits neither kind. It carries both reference codes and
    // comes after the alert of the element chosen, so a wrong count gives two lines.
    const QString contagem = QStringLiteral("TAG: ID:C01-C02/CNPJ-CPF(CNPJ/CPF) - ") + invalido;
    // wCampoCNPJCPF drops the punctuation and picks the element by the number of digits: 12 digits
    // become a CNPJ filled with zeros to 14, 5 digits a CPF filled to 11. A bad inscription is
    // still written, with its alert. An empty one that is required gives a CNPJ of fourteen zeros
    // and no alert, while an optional one writes nothing. The single-kind writers also take a
    // country: with 249 the CNPJ element is left empty even though the number given is valid.
    const struct {
        const char* caso;
        // Each row holds its whole call, because the three writers take different arguments and
        // some rows rely on their defaults.
        std::function<void(TGerador&)> escrever;
        QString xml;
        QStringList alertas;
    } casos[] = {
        {"a CNPJ in its written form", [](TGerador& g) { g.wCampoCNPJCPF("C01", "C02", "11.222.333/0001-81"); },
         "<CNPJ>11222333000181</CNPJ>", {}},
        {"a CPF in its written form", [](TGerador& g) { g.wCampoCNPJCPF("C01", "C02", "123.456.789-09"); },
         "<CPF>12345678909</CPF>", {}},
        {"a CNPJ whose check digits fail", [](TGerador& g) { g.wCampoCNPJCPF("C01", "C02", "11222333000182"); },
         "<CNPJ>11222333000182</CNPJ>", {cnpj}},
        {"12 digits, zero-filled to 14", [](TGerador& g) { g.wCampoCNPJCPF("C01", "C02", "123456789012"); },
         "<CNPJ>00123456789012</CNPJ>", {cnpj, contagem}},
        {"5 digits, zero-filled to 11", [](TGerador& g) { g.wCampoCNPJCPF("C01", "C02", "12345"); },
         "<CPF>00000012345</CPF>", {cpf, contagem}},
        {"5 digits without filling", [](TGerador& g) { g.wCampoCNPJCPF("C01", "C02", "12345", true, false); },
         "<CPF>12345</CPF>", {cpf, contagem}},
        {"empty and required", [](TGerador& g) { g.wCampoCNPJCPF("C01", "C02", ""); },
         "<CNPJ>00000000000000</CNPJ>", {}},
        {"empty and optional", [](TGerador& g) { g.wCampoCNPJCPF("C01", "C02", "", false); }, "", {}},
        {"a Brazilian CNPJ", [](TGerador& g) { g.wCampoCNPJ("E02", "11.222.333/0001-81", 1058, true); },
         "<CNPJ>11222333000181</CNPJ>", {}},
        {"a Brazilian CNPJ whose check digits fail",
         [](TGerador& g) { g.wCampoCNPJ("E02", "11222333000182", 1058, true); }, "<CNPJ>11222333000182</CNPJ>",
         {QStringLiteral("TAG: ID:E02/CNPJ(CNPJ(MF)) - ") + invalido}},
        {"another country's CNPJ", [](TGerador& g) { g.wCampoCNPJ("E02", "11222333000181", 249, false); },
         "<CNPJ/>", {}},
        {"a Brazilian CPF", [](TGerador& g) { g.wCampoCPF("E03", "123.456.789-09", 1058, true); },
         "<CPF>12345678909</CPF>", {}},
        {"a Brazilian CPF whose check digits fail", [](TGerador& g) { g.wCampoCPF("E03", "12345678900", 1058, true); },
         "<CPF>12345678900</CPF>", {QStringLiteral("TAG: ID:E03/CPF(CPF(MF)) - ") + invalido}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        TGerador g;
        caso.escrever(g);
        EXPECT_EQ(g.ArquivoFormatoXML.toStdString(), caso.xml.toStdString());
        // Joined into one text, the alerts are compared by content, number and order at once.
        EXPECT_EQ(g.ListaDeAlertas.join(u'\n').toStdString(), caso.alertas.join(u'\n').toStdString());
    }
}

// The TXT rendering: nothing without a layout; with one, the group's lines,
// its fields and attributes in their placeholders, and the finishing pass.
TEST(Gerador, TheTxtRenderingFillsTheLayoutOfEachGroup)
{
    // Without a layout the group identifier is still tracked, in upper case, but no TXT is
    // produced, and the adjusting pass must cope with having no lines to work on.
    TGerador sem;
    sem.wGrupo(QStringLiteral("ideEvento"), QStringLiteral("b01"));
    sem.wCampo(T::tcStr, {}, QStringLiteral("tpAmb"), 1, 1, 1, QStringLiteral("2"));
    sem.gtAjustarRegistros(QStringLiteral("B01"));
    EXPECT_EQ(sem.IDNivel, QStringLiteral("B01"));
    EXPECT_TRUE(sem.ArquivoFormatoTXT.isEmpty());

    TGerador g;
    // A layout line starts with its group's identifier in angle brackets; each placeholder is the
    // field's name in upper case ended by the U+00A8 sign. Identifiers match without regard to
    // case, and the line keeps the layout's spelling, so group C01 gives a line that begins with
    // c01. D01 is not opened by any call and must not appear.
    g.LayoutArquivoTXT = {QStringLiteral("<B01>|TPAMB\u00A8|PROCEMI\u00A8|VERPROC\u00A8^B01^"),
                          QStringLiteral("<c01>|ID\u00A8"), QStringLiteral("<D01>|X\u00A8")};
    // The group's own Id attribute fills the ID placeholder, so this line is complete without any
    // wCampo call.
    g.wGrupo(QStringLiteral("evento Id=\"ID123\""), QStringLiteral("C01"));
    g.wGrupo(QStringLiteral("ideEvento"), QStringLiteral("B01"));
    g.wCampo(T::tcStr, {}, QStringLiteral("tpAmb"), 1, 1, 1, QStringLiteral("2"));
    g.wCampo(T::tcStr, {}, QStringLiteral("procEmi"), 1, 1, 1, QStringLiteral("1"));
    // An optional empty field adds nothing to the XML, but its placeholder still has to be
    // cleared. The line therefore goes from |2|1|VERPROC and its end sign to |2|1| and the closing
    // mark. Lines end with a single CR.
    g.wCampo(T::tcStr, {}, QStringLiteral("verProc"), 1, 20, 0, QString());
    EXPECT_EQ(g.ArquivoFormatoTXT.toStdString(),
              QStringLiteral("<c01>|ID123\r<B01>|2|1|^B01^\r").toStdString());
    // The pass takes out the ^B01^ mark that closes the group's line and leaves the values and the
    // other group's line alone.
    g.gtAjustarRegistros(QStringLiteral("B01"));
    EXPECT_EQ(g.ArquivoFormatoTXT.toStdString(), QStringLiteral("<c01>|ID123\r<B01>|2|1|\r").toStdString());
    // Starting again empties the TXT, so a writer used for a second document does not carry over
    // the first one's lines.
    g.Iniciar();
    EXPECT_TRUE(g.ArquivoFormatoTXT.isEmpty());
}
