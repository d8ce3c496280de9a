/*
 * Checks the XML written for the contributor's registration (R-1000) and for reopening and closing
 * a period (R-2098, R-2099). Helpers fill an event with fixed sample data, table rows then change
 * a few fields, and GerarXML writes the text, which is compared with a stored document or searched
 * for fragments. Passing an event's own text back through SetXML is what runs the schema
 * validation, so it has to follow GerarXML. The layout version and the contributor kind live in
 * the component's settings and decide which elements are written. One test leaves the local
 * collections and goes through the component's own container.
 */
#include "fis_reinf_eventos.h"
#include "fis_reinf_r1000.h"
#include "fis_reinf_r2098_r2099.h"
#include "reinf_servicos_teste.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>

namespace {

// The file is read as raw bytes, without text mode, so the comparison is exact down to the line
// ends. A file that cannot be read is reported here and gives an empty array, so the caller's
// comparison fails as well.
QByteArray golden(const char* nome)
{
    QFile f(fiscal::test::testDataPath(QStringLiteral("events/withholding/") + QLatin1String(nome)));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << nome;
        return {};
    }
    return f.readAll();
}

// Type and number are set together so that they agree: 14 digits for a CNPJ, 11 for a CPF. This
// fills the event only; the contributor in the component's settings is separate.
void contribuinte(TideContri& c, TtpInsc tipo = TtpInsc::tiCNPJ)
{
    c.TpInsc = tipo;
    c.NrInsc = tipo == TtpInsc::tiCNPJ ? QStringLiteral("12345678000195") : QStringLiteral("12345678909");
}

// The head office's registration from March 2024 on, made by two software
// houses.
void preencher(TevtInfoContri& e, TTipoOperacao modo)
{
    // The sequence ends the event's Id. Registration uses 3, reopening 4 and closing 5, so the
    // three kinds keep different Ids when they share one container.
    e.Sequencial = 3;
    e.ModoLancamento = modo;
    e.ideEvento.ProcEmi = TprocEmi::peAplicEmpregador;
    // The same program version is given whatever the layout under test, so it stays constant when
    // one expected file serves two layouts.
    e.ideEvento.VerProc = QStringLiteral("v2_01_02");
    contribuinte(e.ideContri);
    e.infoContribuinte.idePeriodo.IniValid = QStringLiteral("2024-03");
    TInfoCadastro& cad = e.infoContribuinte.infoCadastro();
    cad.ClassTrib = TpClassTrib::ct99;
    cad.indEscrituracao = TindEscrituracao::ieObrig;
    cad.indDesoneracao = TindDesoneracao::idNaoAplic;
    cad.indAcordoIsenMulta = TindAcordoIsenMulta::aiSemAcordo;
    cad.indSitPJ = TindSitPJ::spNormal;
    // The empty fourth value is an optional part of the contact: it is left out without an alert,
    // while an empty name or CPF raises one.
    cad.Contato = {QStringLiteral("Maria da Conceição"), QStringLiteral("12345678909"), QStringLiteral("1133334444"),
                   QString(), QStringLiteral("maria@empresa.com.br")};
    TSoftwareHouseCollectionItem& s1 = cad.SoftwareHouse.New();
    s1 = {QStringLiteral("11222333000181"), QStringLiteral("Sistemas Fiscais Ltda"), QStringLiteral("João Souza"),
          QStringLiteral("1140041234"), QStringLiteral("suporte@sistemas.com.br")};
    // The first reference is not used again after this call, so nothing here depends on items
    // staying in place when the list grows.
    TSoftwareHouseCollectionItem& s2 = cad.SoftwareHouse.New();
    // The last two values are empty, so the sample has one house with all its details and one with
    // the least.
    s2 = {QStringLiteral("22333444000172"), QStringLiteral("Folha Certa S.A."), QStringLiteral("Ana Lima"), QString(),
          QString()};
}

void identificar2(TIdeEvento2& ide, TideContri& contri, const char* perApur)
{
    // Reopening and closing share this header. It starts as an original; the rectification test
    // changes the kind afterwards.
    ide.indRetif = TIndRetificacao::trOriginal;
    ide.perApur = QString::fromLatin1(perApur);
    ide.ProcEmi = TprocEmi::peAplicEmpregador;
    ide.VerProc = QStringLiteral("v2_01_02");
    contribuinte(contri);
}

void preencher(TevtReabreEvPer& e, const char* perApur = "2024-03")
{
    e.Sequencial = 4;
    identificar2(e.ideEvento, e.ideContri, perApur);
}

// March closed with services taken and without the other kinds.
void preencher(TevtFechaEvPer& e, const char* perApur = "2024-03")
{
    e.Sequencial = 5;
    identificar2(e.ideEvento, e.ideContri, perApur);
    e.ideRespInf = {QStringLiteral("Carlos Pereira"), QStringLiteral("98765432100"), QStringLiteral("11988887777"),
                    QStringLiteral("carlos@empresa.com.br")};
    TinfoFech& f = e.infoFech;
    // Six answers become "no". evtServTm and evtPgtos keep their starting "yes", and this is why
    // the closings for October 2018 expect evtPgtos with S.
    f.evtServPr = f.evtAssDespRec = f.evtAssDespRep = f.evtComProd = f.evtCPRB = f.evtAquis = TtpSimNao::tpNao;
}

// One component with a collection of each kind. The component must be declared first: members are
// built in order of declaration and destroyed in reverse, and the collections take a pointer to
// it.
struct Eventos {
    Componente comp;
    TR1000Collection r1000{&comp.reinf};
    TR2098Collection r2098{&comp.reinf};
    TR2099Collection r2099{&comp.reinf};
    explicit Eventos(TVersaoReinf versao = TVersaoReinf::v2_01_02,
                     TContribuinte tipo = TContribuinte::tcPessoaJuridica)
        : comp(versao)
    {
        // Set after the collections exist, which is enough because the kind matters when the XML
        // is written; one row below changes it even later.
        comp.reinf.Configuracoes().Geral().SetTipoContribuinte(tipo);
    }
    TevtInfoContri& infoContri(TTipoOperacao modo = TTipoOperacao::toInclusao)
    {
        // The collection owns the new item, so the returned event is valid only while this object
        // lives. The kind check is non-fatal and lets the caller go on.
        TR1000CollectionItem& item = r1000.New();
        EXPECT_EQ(item.TipoEvento, reinf::TTipoEvento::teR1000);
        preencher(item.evtInfoContri(), modo);
        return item.evtInfoContri();
    }
    TevtReabreEvPer& reabre()
    {
        TR2098CollectionItem& item = r2098.New();
        EXPECT_EQ(item.TipoEvento, reinf::TTipoEvento::teR2098);
        preencher(item.evtReabreEvPer());
        return item.evtReabreEvPer();
    }
    // The period is a parameter here because the closing's elements depend on it; the reopening
    // tests use March 2024 throughout.
    TevtFechaEvPer& fecha(const char* perApur = "2024-03")
    {
        TR2099CollectionItem& item = r2099.New();
        EXPECT_EQ(item.TipoEvento, reinf::TTipoEvento::teR2099);
        preencher(item.evtFechaEvPer(), perApur);
        return item.evtFechaEvPer();
    }
};

// One text for failure messages and searches, empty when there are no alerts.
QString alertas(const TReinfEvento& e) { return e.Gerador.ListaDeAlertas.join(u'\n'); }

TEST(ReinfCadastroFechamento, DocumentsAreTheExpectedOnesAndPassTheOfficialSchemas)
{
    struct Caso {
        const char* arquivo;
        TVersaoReinf versao;
        // Returns the base class so that one loop can serve all three kinds of event.
        std::function<TReinfEvento&(Eventos&)> fazer;
    };
    // The lambdas state their return type because a deduced one would be a value, not a reference
    // to the event held by the collection. Several files are listed twice, once for each 2.x
    // layout.
    const Caso casos[] = {
        {"evtInfoContri-inclusao-v2_01_02.xml", TVersaoReinf::v2_01_02,
         [](Eventos& ev) -> TReinfEvento& {
             TevtInfoContri& e = ev.infoContri();
             // These rows must pass the official schema, so the value is "1"; the table of
             // fragments further down uses "S" and runs no schema check.
             e.infoContribuinte.infoCadastro().indUniao = QStringLiteral("1");
             return e;
         }},
        {"evtInfoContri-inclusao-v2_01_02.xml", TVersaoReinf::v2_01_01,
         [](Eventos& ev) -> TReinfEvento& {
             TevtInfoContri& e = ev.infoContri();
             e.infoContribuinte.infoCadastro().indUniao = QStringLiteral("1");
             return e;
         }},
        {"evtInfoContri-alteracao-v2_01_02.xml", TVersaoReinf::v2_01_02,
         [](Eventos& ev) -> TReinfEvento& {
             TevtInfoContri& e = ev.infoContri(TTipoOperacao::toAlteracao);
             // The houses are removed to cover a registration without any, which the schema
             // accepts.
             e.infoContribuinte.infoCadastro().SoftwareHouse.Clear();
             e.infoContribuinte.novaValidade() = {QStringLiteral("2024-06"), QStringLiteral("2024-12")};
             return e;
         }},
        {"evtInfoContri-exclusao-v2_01_02.xml", TVersaoReinf::v2_01_02,
         [](Eventos& ev) -> TReinfEvento& {
             TevtInfoContri& e = ev.infoContri(TTipoOperacao::toExclusao);
             // The helper has filled the whole registration, yet an exclusion writes the period
             // alone, here with both its start and its end.
             e.infoContribuinte.idePeriodo.FimValid = QStringLiteral("2024-05");
             return e;
         }},
        {"evtInfoContri-orgao-publico-v2_01_02.xml", TVersaoReinf::v2_01_02,
         [](Eventos& ev) -> TReinfEvento& {
             ev.comp.reinf.Configuracoes().Geral().SetTipoContribuinte(TContribuinte::tcOrgaoPublico);
             TevtInfoContri& e = ev.infoContri();
             TInfoCadastro& cad = e.infoContribuinte.infoCadastro();
             cad.ClassTrib = TpClassTrib::ct85;
             cad.SoftwareHouse.Clear();
             // The last value is a switch and not an element: the block is written for a public
             // body only when it is true.
             cad.infoEFR = {TtpSimNao::tpNao, QStringLiteral("00394460000141"), true};
             return e;
         }},
        {"evtReabreEvPer-v2_01_02.xml", TVersaoReinf::v2_01_02,
         [](Eventos& ev) -> TReinfEvento& { return ev.reabre(); }},
        {"evtReabreEvPer-v2_01_02.xml", TVersaoReinf::v2_01_01,
         [](Eventos& ev) -> TReinfEvento& { return ev.reabre(); }},
        {"evtFechaEvPer-v2_01_02.xml", TVersaoReinf::v2_01_02,
         [](Eventos& ev) -> TReinfEvento& { return ev.fecha(); }},
        {"evtFechaEvPer-v2_01_02.xml", TVersaoReinf::v2_01_01,
         [](Eventos& ev) -> TReinfEvento& { return ev.fecha(); }},
        {"evtFechaEvPer-sem-responsavel-v2_01_02.xml", TVersaoReinf::v2_01_02,
         [](Eventos& ev) -> TReinfEvento& {
             TevtFechaEvPer& e = ev.fecha();
             // Clears name and CPF together, and the whole block of the responsible person
             // disappears from the document.
             e.ideRespInf = {};
             return e;
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.arquivo) + (c.versao == TVersaoReinf::v2_01_01 ? " v2_01_01" : ""));
        // A new component for each row, so neither settings nor events carry over to the next.
        Eventos ev(c.versao);
        TReinfEvento& evento = c.fazer(ev);
        ASSERT_TRUE(evento.GerarXML());
        // The layout changes the namespace only.
        QByteArray esperado = golden(c.arquivo);
        // The slash and the closing quote limit the replacement to the namespace. The program
        // version in the event is also v2_01_02, but stands between tags and must stay as it is.
        if (c.versao == TVersaoReinf::v2_01_01)
            esperado.replace("/v2_01_02\"", "/v2_01_01\"");
        EXPECT_EQ(evento.XML().toUtf8(), esperado);
        EXPECT_TRUE(evento.Gerador.ListaDeAlertas.isEmpty()) << alertas(evento).toStdString();
        // The event takes its own text back, which validates it; the check for a signature comes
        // after this step.
        EXPECT_NO_THROW(evento.SetXML(evento.XML())) << evento.ErroValidacaoCompleto().toStdString();
        EXPECT_TRUE(evento.XML().contains(QStringLiteral("<Signature")));
    }
}

// Each row changes the sample registration and names fragments that must or must not appear.
// Fragments that span several tags also fix the order of the elements, and that nothing stands
// between them.
TEST(ReinfCadastroFechamento, RegistrationFollowsModeContributorAndLayout)
{
    struct Caso {
        const char* nome;
        TVersaoReinf versao;
        TContribuinte tipo;
        TTipoOperacao modo;
        std::function<void(TevtInfoContri&)> mudar;
        // Searched in the document and in the alerts together, whereas the absent fragments are
        // searched in the document alone.
        QStringList presentes;
        QStringList ausentes;
        int alertas;
    };
    const auto nada = [](TevtInfoContri&) {};
    const TVersaoReinf v2 = TVersaoReinf::v2_01_02;
    const TContribuinte pj = TContribuinte::tcPessoaJuridica;
    const TContribuinte orgao = TContribuinte::tcOrgaoPublico;
    const auto efr = [](TevtInfoContri& e) {
        // The same values serve the legal entity and the public body, so the different outcome
        // comes from the contributor kind alone.
        e.infoContribuinte.infoCadastro().infoEFR = {TtpSimNao::tpNao, QStringLiteral("00394460000141"), true};
    };
    // Calling novaValidade() is enough to create it: the row that only calls it expects an empty
    // element and one alert, and the row that leaves it alone expects no element.
    const Caso casos[] = {
        {"exclusao leaves the registration and the new validity out", v2, pj, TTipoOperacao::toExclusao,
         [](TevtInfoContri& e) { e.infoContribuinte.novaValidade().IniValid = QStringLiteral("2024-06"); },
         {"<infoContri><exclusao><idePeriodo><iniValid>2024-03</iniValid></idePeriodo></exclusao></infoContri>"},
         {"infoCadastro", "novaValidade"},
         0},
        {"inclusao never writes a new validity", v2, pj, TTipoOperacao::toInclusao,
         [](TevtInfoContri& e) { e.infoContribuinte.novaValidade().IniValid = QStringLiteral("2024-06"); },
         {"</softHouse></infoCadastro></inclusao>"},
         {"novaValidade"},
         0},
        {"alteracao with an empty new validity", v2, pj, TTipoOperacao::toAlteracao,
         [](TevtInfoContri& e) { e.infoContribuinte.novaValidade(); },
         {"</infoCadastro><novaValidade><iniValid/></novaValidade></alteracao>"},
         {},
         1},
        {"alteracao without a new validity", v2, pj, TTipoOperacao::toAlteracao, nada,
         {"</infoCadastro></alteracao>"},
         {"novaValidade"},
         0},
        {"a CPF contributor has no legal-entity situation", v2, pj, TTipoOperacao::toInclusao,
         [](TevtInfoContri& e) { contribuinte(e.ideContri, TtpInsc::tiCPF); },
         {"<indAcordoIsenMulta>0</indAcordoIsenMulta><contato>"},
         {"indSitPJ"},
         0},
        // indPertIRRF belongs to no R-1000 schema of 2.1.1 or 2.1.2: never written.
        {"the union indicator in v2_01_01", TVersaoReinf::v2_01_01, pj, TTipoOperacao::toInclusao,
         [](TevtInfoContri& e) {
             // All four fields are filled so that one fragment can show three of them in schema
             // order and the fourth left out.
             TInfoCadastro& cad = e.infoContribuinte.infoCadastro();
             cad.indUniao = QStringLiteral("S");
             cad.dtTransfFinsLucr = QDate(2023, 7, 1);
             cad.dtObito = QDate(2023, 8, 2);
             cad.indPertIRRF = QStringLiteral("S");
         },
         {"<indSitPJ>0</indSitPJ><indUniao>S</indUniao><dtTransfFinsLucr>2023-07-01</dtTransfFinsLucr><dtObito>"
          "2023-08-02</dtObito><contato>"},
         {"indPertIRRF"},
         0},
        {"no union indicator in v1_05_01", TVersaoReinf::v1_05_01, pj, TTipoOperacao::toInclusao,
         [](TevtInfoContri& e) {
             // The same four fields as in the row before. In this layout none of them is written,
             // and the contact follows directly after the legal-entity situation.
             TInfoCadastro& cad = e.infoContribuinte.infoCadastro();
             cad.indUniao = QStringLiteral("S");
             cad.dtTransfFinsLucr = QDate(2023, 7, 1);
             cad.dtObito = QDate(2023, 8, 2);
             cad.indPertIRRF = QStringLiteral("S");
         },
         {"/evtInfoContribuinte/v2_01_02\"", "<indSitPJ>0</indSitPJ><contato>"},
         {"indUniao", "dtTransfFinsLucr", "dtObito", "indPertIRRF"},
         0},
        {"a legal entity never writes the federative entity", v2, pj, TTipoOperacao::toInclusao, efr,
         {"</softHouse></infoCadastro>"},
         {"infoEFR"},
         0},
        {"a public body with the legal nature writes it", v2, orgao, TTipoOperacao::toInclusao, efr,
         {"</softHouse><infoEFR><ideEFR>N</ideEFR><cnpjEFR>00394460000141</cnpjEFR></infoEFR></infoCadastro>"},
         {},
         0},
        {"a public body without the legal nature does not", v2, orgao, TTipoOperacao::toInclusao,
         [](TevtInfoContri& e) {
             // The same number as in the row before, with the switch off: the block is dropped
             // without an alert.
             e.infoContribuinte.infoCadastro().infoEFR = {TtpSimNao::tpSim, QStringLiteral("00394460000141"), false};
         },
         {"</softHouse></infoCadastro>"},
         {"infoEFR"},
         0},
        {"a hundred software houses are written with one alert", v2, pj, TTipoOperacao::toInclusao,
         [](TevtInfoContri& e) {
             TSoftwareHouseCollection& lista = e.infoContribuinte.infoCadastro().SoftwareHouse;
             // The helper has already added two houses, so the loop adds 98. The list is then over
             // its limit, which gives one alert for the whole list and not one for each house.
             while (lista.Count() < 100)
                 lista.New() = {QStringLiteral("11222333000181"), QStringLiteral("S"), QStringLiteral("C"), {}, {}};
         },
         {"Lista de Software House"},
         {},
         1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Eventos ev(c.versao, c.tipo);
        TevtInfoContri& e = ev.infoContri(c.modo);
        // Runs after the sample data is in place, so the row's change is the one that counts.
        c.mudar(e);
        ASSERT_TRUE(e.GerarXML());
        // The alerts are appended because the row with a hundred houses looks for a text that
        // appears there.
        const QString texto = e.XML() + QLatin1Char('\n') + alertas(e);
        for (const QString& s : c.presentes)
            EXPECT_TRUE(texto.contains(s)) << s.toStdString() << "\n" << texto.toStdString();
        for (const QString& s : c.ausentes)
            EXPECT_FALSE(e.XML().contains(s)) << s.toStdString();
        // The exact count also catches alerts that no fragment of the row mentions.
        EXPECT_EQ(e.Gerador.ListaDeAlertas.size(), c.alertas) << alertas(e).toStdString();
    }
}

TEST(ReinfCadastroFechamento, UntouchedRegistrationIsWrittenWithFirstValuesAndAnEmptyContact)
{
    // Only these two modes write a registration; an exclusion has none to complete.
    for (TTipoOperacao modo : {TTipoOperacao::toInclusao, TTipoOperacao::toAlteracao}) {
        SCOPED_TRACE(modo == TTipoOperacao::toInclusao ? "inclusao" : "alteracao");
        Eventos ev;
        // Taken straight from the collection, since infoContri() would fill the registration that
        // this test needs untouched.
        TevtInfoContri& e = ev.r1000.New().evtInfoContri();
        e.ModoLancamento = modo;
        e.ideEvento.VerProc = QStringLiteral("v2_01_02");
        contribuinte(e.ideContri);
        e.infoContribuinte.idePeriodo.IniValid = QStringLiteral("2024-03");
        // No registration exists yet. GerarXML has to create one to write the required element,
        // and the check at the end of the loop confirms that it stays in the event.
        ASSERT_FALSE(e.infoContribuinte.infoCadastroInst());
        ASSERT_TRUE(e.GerarXML());
        // Codes nobody set come out as their first values, 00 and 0. Of the contact only the name
        // and the CPF are written, both empty, and the optional parts are left out.
        EXPECT_TRUE(e.XML().contains(QStringLiteral(
            "</idePeriodo><infoCadastro><classTrib>00</classTrib><indEscrituracao>0</indEscrituracao>"
            "<indDesoneracao>0</indDesoneracao><indAcordoIsenMulta>0</indAcordoIsenMulta><indSitPJ>0</indSitPJ>"
            "<contato><nmCtt/><cpfCtt/></contato></infoCadastro>")))
            << e.XML().toStdString();
        // Fatal on a mismatch, because the next lines read both entries by index.
        ASSERT_EQ(e.Gerador.ListaDeAlertas.size(), 2) << alertas(e).toStdString();
        EXPECT_TRUE(e.Gerador.ListaDeAlertas[0].contains(QStringLiteral("nmCtt")));
        EXPECT_TRUE(e.Gerador.ListaDeAlertas[1].contains(QStringLiteral("cpfCtt")));
        EXPECT_TRUE(alertas(e).contains(QStringLiteral("Nenhum valor informado")));
        EXPECT_TRUE(e.infoContribuinte.infoCadastroInst());
    }
}

// Looks at two independent choices: which answers the layout and the period allow, and whether the
// responsible person is written, which needs both a name and a CPF.
TEST(ReinfCadastroFechamento, ClosingFollowsPeriodLayoutAndResponsible)
{
    struct Caso {
        const char* nome;
        TVersaoReinf versao;
        const char* perApur;
        std::function<void(TevtFechaEvPer&)> mudar;
        QStringList presentes;
        QStringList ausentes;
    };
    const auto nada = [](TevtFechaEvPer&) {};
    // Given in the rows on both sides of the limit, so a missing element comes from the rule and
    // not from an empty field.
    const auto semMovimento = [](TevtFechaEvPer& e) { e.infoFech.compSemMovto = QStringLiteral("2018-09"); };
    // evtPgtos and compSemMovto are written in 1.04.00 and 1.05.00 up to October 2018 and no
    // longer in November; 1.05.01 leaves them out even in October. evtAquis is absent in 1.04.00
    // and present in the later layouts. The row for 2017-12 shows that year and month are compared
    // together: month 12 is above 10, but the year is earlier, so evtPgtos is still written.
    const Caso casos[] = {
        {"v1_04_00 October 2018", TVersaoReinf::v1_04_00, "2018-10", semMovimento,
         {"<evtCPRB>N</evtCPRB><evtPgtos>S</evtPgtos><compSemMovto>2018-09</compSemMovto></infoFech>"},
         {"evtAquis"}},
        {"v1_05_00 October 2018", TVersaoReinf::v1_05_00, "2018-10", semMovimento,
         {"<evtCPRB>N</evtCPRB><evtAquis>N</evtAquis><evtPgtos>S</evtPgtos><compSemMovto>2018-09</compSemMovto>"
          "</infoFech>"},
         {}},
        {"v1_05_01 October 2018", TVersaoReinf::v1_05_01, "2018-10", semMovimento,
         {"<evtCPRB>N</evtCPRB><evtAquis>N</evtAquis></infoFech>"},
         {"evtPgtos", "compSemMovto"}},
        {"v1_05_00 November 2018", TVersaoReinf::v1_05_00, "2018-11", semMovimento,
         {"<evtCPRB>N</evtCPRB><evtAquis>N</evtAquis></infoFech>"},
         {"evtPgtos", "compSemMovto"}},
        {"v1_05_00 an earlier year", TVersaoReinf::v1_05_00, "2017-12", nada,
         {"<evtAquis>N</evtAquis><evtPgtos>S</evtPgtos></infoFech>"},
         {"compSemMovto"}},
        {"a name without a CPF", TVersaoReinf::v2_01_02, "2024-03",
         [](TevtFechaEvPer& e) { e.ideRespInf.cpfResp.clear(); },
         {"</ideContri><infoFech>"},
         {"ideRespInf", "nmResp"}},
        {"a CPF without a name", TVersaoReinf::v2_01_02, "2024-03",
         [](TevtFechaEvPer& e) { e.ideRespInf.nmResp.clear(); },
         {"</ideContri><infoFech>"},
         {"ideRespInf"}},
        {"nothing sent", TVersaoReinf::v1_05_00, "2018-10",
         [](TevtFechaEvPer& e) {
             // All eight answers have to be set, because the helper leaves two at "yes"; after
             // that no S may be found in any element.
             TinfoFech& f = e.infoFech;
             f.evtServTm = f.evtServPr = f.evtAssDespRec = f.evtAssDespRep = f.evtComProd = f.evtCPRB = f.evtPgtos =
                 f.evtAquis = TtpSimNao::tpNao;
         },
         {"<infoFech><evtServTm>N</evtServTm><evtServPr>N</evtServPr><evtAssDespRec>N</evtAssDespRec><evtAssDespRep>"
          "N</evtAssDespRep><evtComProd>N</evtComProd><evtCPRB>N</evtCPRB><evtAquis>N</evtAquis><evtPgtos>N"
          "</evtPgtos></infoFech>"},
         {">S<"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Eventos ev(c.versao);
        TevtFechaEvPer& e = ev.fecha(c.perApur);
        c.mudar(e);
        ASSERT_TRUE(e.GerarXML());
        for (const QString& s : c.presentes)
            EXPECT_TRUE(e.XML().contains(s)) << s.toStdString() << "\n" << e.XML().toStdString();
        for (const QString& s : c.ausentes)
            EXPECT_FALSE(e.XML().contains(s)) << s.toStdString();
        EXPECT_TRUE(e.Gerador.ListaDeAlertas.isEmpty()) << alertas(e).toStdString();
        // Holds for every row: a closing is written without the rectification mark in each of
        // these layouts.
        EXPECT_FALSE(e.XML().contains(QStringLiteral("indRetif")));
    }
}

// Neither official schema takes a rectification: the receipt is written as
// the layout row says and validation refuses it, as the service would.
TEST(ReinfCadastroFechamento, RectifiedReopeningOrClosingIsWrittenWithoutIndRetifAndRefused)
{
    for (bool fechamento : {false, true}) {
        SCOPED_TRACE(fechamento ? "R-2099" : "R-2098");
        Eventos ev;
        // Pointers to the base class and to the shared header let one body test both kinds. They
        // point into the collections of ev, which outlives them.
        TReinfEvento* evento = nullptr;
        TIdeEvento2* ide = nullptr;
        if (fechamento) {
            TevtFechaEvPer& e = ev.fecha();
            evento = &e;
            ide = &e.ideEvento;
        } else {
            TevtReabreEvPer& e = ev.reabre();
            evento = &e;
            ide = &e.ideEvento;
        }
        // The receipt is set while the event is still an original, and the first generation must
        // leave it out: the rectification mark decides, not the presence of a number.
        ide->NrRecibo = QStringLiteral("12345-01-2024-0001-1");
        ASSERT_TRUE(evento->GerarXML());
        EXPECT_TRUE(evento->XML().contains(QStringLiteral("<ideEvento><perApur>2024-03</perApur>")));
        ide->indRetif = TIndRetificacao::trRetificacao;
        // Generating again replaces the earlier text, so the event can be changed and rewritten
        // without a new one.
        ASSERT_TRUE(evento->GerarXML());
        EXPECT_TRUE(evento->XML().contains(
            QStringLiteral("<ideEvento><nrRecibo>12345-01-2024-0001-1</nrRecibo><perApur>2024-03</perApur>")));
        EXPECT_FALSE(evento->XML().contains(QStringLiteral("indRetif")));
        // The text that GerarXML produced without complaint is refused here, and the reason stays
        // in the event after the exception.
        EXPECT_THROW(evento->SetXML(evento->XML()), EFisReinfException);
        EXPECT_FALSE(evento->ErroValidacao().isEmpty());
    }
}

// The component's container holds the three kinds with their own writers:
// its walk writes, signs and validates them.
TEST(ReinfCadastroFechamento, ContainerWritesSignsAndValidatesTheThreeKinds)
{
    Componente comp;
    TReinfEventos& eventos = comp.reinf.Eventos().ReinfEventos();
    // These overloads are the ones used for the local collections, so the container gets the same
    // data and its result can be judged by the Id alone.
    preencher(eventos.R1000().New().evtInfoContri(), TTipoOperacao::toInclusao);
    preencher(eventos.R2098().New().evtReabreEvPer());
    preencher(eventos.R2099().New().evtFechaEvPer());
    // Fatal, because a walk that stops at a failing event leaves the later ones without text, and
    // the checks below would only repeat that failure.
    ASSERT_NO_THROW(comp.reinf.Eventos().GerarXMLs());
    // The three Ids share contributor and moment and differ in the sequence, 3, 4 and 5. The items
    // are held by reference, so their texts are read from the container itself.
    const struct {
        TReinfEvento& evento;
        const char* raiz;
    } esperados[] = {
        {eventos.R1000().Items(0).evtInfoContri(), "<evtInfoContri id=\"ID1123456780000002024030514070900003\">"},
        {eventos.R2098().Items(0).evtReabreEvPer(), "<evtReabreEvPer id=\"ID1123456780000002024030514070900004\">"},
        {eventos.R2099().Items(0).evtFechaEvPer(), "<evtFechaEvPer id=\"ID1123456780000002024030514070900005\">"},
    };
    for (const auto& e : esperados) {
        SCOPED_TRACE(e.raiz);
        EXPECT_TRUE(e.evento.XML().contains(QString::fromLatin1(e.raiz)));
        EXPECT_TRUE(e.evento.XML().contains(QStringLiteral("<Signature")));
    }
}

// Where the Part and the official schemas of 2.1.1 and 2.1.2 disagree the
// writer follows the schema: indPertIRRF is an element of no R-1000 of
// those layouts, and the software house's name takes 115 characters.
TEST(ReinfCadastroFechamento, TheWriterFollowsTheOfficialSchema)
{
    struct Caso {
        const char* nome;
        std::function<void(TevtInfoContri&)> mudar;
        TEsperadoEsquema esperado;
    };
    // The lengths 115 and 116 stand on both sides of the limit, so the pair fixes it exactly. Only
    // the first of the two sample houses is changed.
    const Caso casos[] = {
        {"indPertIRRF filled", [](TevtInfoContri& e) { e.infoContribuinte.infoCadastro().indPertIRRF = QStringLiteral("S"); },
         {nullptr, nullptr, "indPertIRRF"}},
        {"a software house name of 115 characters",
         [](TevtInfoContri& e) { e.infoContribuinte.infoCadastro().SoftwareHouse.Items(0).NmRazao = QString(115, u'A'); },
         {}},
        {"a software house name of 116 characters",
         [](TevtInfoContri& e) { e.infoContribuinte.infoCadastro().SoftwareHouse.Items(0).NmRazao = QString(116, u'A'); },
         {nullptr, "Tamanho maior que o máximo permitido", nullptr, true}},
    };
    // Every case runs in both layouts, six runs in all, each with its own component, because the
    // two share the same expectations.
    for (const TVersaoReinf versao : {TVersaoReinf::v2_01_01, TVersaoReinf::v2_01_02}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.nome) + " in " + VersaoReinfToStr(versao).toStdString());
            Eventos ev(versao);
            TevtInfoContri& e = ev.infoContri();
            // The change has to come before the schema check, which is given the event as the row
            // leaves it.
            c.mudar(e);
            ConferirEsquema(e, c.esperado);
        }
    }
}

}  // namespace
