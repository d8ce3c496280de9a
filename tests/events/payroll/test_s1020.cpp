// S-1020, the employer's tax lotations: the hand-written documents, the
// rules of each group, the failures of the codes that are not integers and
// the road through the containers.
#include "kit_folha_teste.h"

#include "fis_quillon_s1010.h"
#include "fis_quillon_s1020.h"

#include <QDir>
#include <QTemporaryDir>

namespace fiscal::test {
namespace {

using namespace fiscal::events;
using V = TVersaoQuillon;

using CasoGolden = CasoGoldenDe<TevtTabLotacao>;

// The lotation of the cases: its identification and the required codes.
void PreencherLotacao(TevtTabLotacao& e, const QString& tpLotacao = QStringLiteral("01"))
{
    // Only codes are filled here. The inscription, the port operator and the contractor keep their
    // defaults, so a row that wants one of those groups sets it after this call.
    e.infoLotacao.ideLotacao.codLotacao = QStringLiteral("LOT01");
    e.infoLotacao.ideLotacao.iniValid = QStringLiteral("2024-01");
    TDadosLotacao& d = e.infoLotacao.dadosLotacao();
    d.tpLotacao = tpLotacao;
    d.fPasLotacao.Fpas = QStringLiteral("507");
    d.fPasLotacao.codTercs = QStringLiteral("0079");
}

// Appends one lawsuit with a fixed third party and case number. The suspension code is the only
// part the callers vary, so a difference in the result comes from it.
TProcJudTerceiroCollectionItem& NovoProcesso(TevtTabLotacao& e, const QString& codSusp)
{
    // dadosLotacao() has to hand back the object PreencherLotacao filled, not a fresh one: the
    // lawsuit is added beside the codes already there.
    TProcJudTerceiroCollectionItem& p =
        e.infoLotacao.dadosLotacao().fPasLotacao.infoProcJudTerceiros().procJudTerceiro.New();
    p.codTerc = QStringLiteral("0003");
    p.nrProcJud = QStringLiteral("12345678901234567890");
    p.codSusp = codSusp;
    return p;
}

TEST(PayrollS1020, TheHandWrittenDocumentsAreWrittenSignedAndValidated)
{
    // The two rows also cover two layout versions. The first leaves ModoLancamento untouched and
    // so relies on inclusion being the default.
    const CasoGolden casos[] = {
        {"evtTabLotacao-inclusao.xml", V::veS01_02_00,
         [](TevtTabLotacao& e) {
             PreencherLotacao(e, QStringLiteral("03"));
             TDadosLotacao& d = e.infoLotacao.dadosLotacao();
             d.tpInsc = tpTpInsc::tiCNPJ;
             d.nrInsc = QStringLiteral("11222333000181");
             // Replaces the 507 and 0079 that PreencherLotacao has just set.
             d.fPasLotacao.Fpas = QStringLiteral("515");
             d.fPasLotacao.codTercs = QStringLiteral("0115");
             // The same 0003 that NovoProcesso gives its lawsuit, so the suspended third party and
             // the lawsuit agree.
             d.fPasLotacao.codTercsSusp = QStringLiteral("0003");
             NovoProcesso(e, QStringLiteral("12"));
             d.infoEmprParcial.tpInscContrat = TptpInscContratante::icCNPJ;
             d.infoEmprParcial.NrInscContrat = QStringLiteral("11222333000181");
             d.infoEmprParcial.tpInscProp = TpTpInscProp::tpCPF;
             d.infoEmprParcial.nrInscProp = QStringLiteral("12345678909");
             d.dadosOpPort.aliqRat = tpAliqRat::arat1;
             d.dadosOpPort.fap = 1.0;
             e.infoLotacao.novaValidade().IniValid = QStringLiteral("2024-06");  // an inclusion never
         }},
        {"evtTabLotacao-alteracao-v_S_01_03_00.xml", V::veS01_03_00,
         [](TevtTabLotacao& e) {
             // PreencherLotacao does not touch the mode, so it may be set before the filling, as
             // here, or after it, as in the exclusion test.
             e.ModoLancamento = TModoLancamento::mlAlteracao;
             PreencherLotacao(e);
             e.infoLotacao.dadosLotacao().fPasLotacao.infoProcJudTerceiros();  // created, left empty
             // The two calls fill the two ends of one period: the second must return the same
             // object as the first, or the start would be lost.
             e.infoLotacao.novaValidade().IniValid = QStringLiteral("2024-06");
             e.infoLotacao.novaValidade().FimValid = QStringLiteral("2024-12");
         }},
    };
    for (const CasoGolden& caso : casos) ConferirGolden(caso);
}

TEST(PayrollS1020, AnExclusionWritesTheIdentificationOnly)
{
    ComponenteFolha comp;
    TevtTabLotacao evento(&comp.quillon);
    IdentificarFolha(evento);
    // In an inclusion an empty tpLotacao makes GerarXML raise. Success here therefore shows that
    // an exclusion does not even convert the data.
    PreencherLotacao(evento, QString());  // not read: nothing of the data is written
    evento.ModoLancamento = TModoLancamento::mlExclusao;
    ASSERT_TRUE(evento.GerarXML());
    // The comparison is exact, so a dadosLotacao group slipping in after the identification would
    // fail it.
    EXPECT_EQ(TextoDoElemento(evento.XML(), QStringLiteral("exclusao")),
              QStringLiteral("<ideLotacao><codLotacao>LOT01</codLotacao><iniValid>2024-01</iniValid></ideLotacao>"));
    EXPECT_TRUE(ValidarEVerificar(evento, V::veS01_02_00));
}

// The text of dadosLotacao up to fpasLotacao, or of the group the row names.
TEST(PayrollS1020, EachGroupIsWrittenByItsRule)
{
    // Each row fills the event by itself, PreencherLotacao included, since the loop only
    // identifies it. The row then names the element to compare and says whether the schema accepts
    // the document.
    struct {
        const char* nome;
        std::function<void(TevtTabLotacao&)> preencher;
        const char* elemento;
        const char* texto;  // "-": not written
        bool valida;
    } casos[] = {
        {"01", [](TevtTabLotacao& e) { PreencherLotacao(e, QStringLiteral("01")); }, "dadosLotacao",
         "<tpLotacao>01</tpLotacao><fpasLotacao>", true},
        {"02", [](TevtTabLotacao& e) {
             // Only the number is given. The expected tpInsc of 1 is the default of the field, and
             // the next two rows show that types 02 and 09 write it even with no number, while 01
             // and 10 leave it out.
             PreencherLotacao(e, QStringLiteral("02"));
             e.infoLotacao.dadosLotacao().nrInsc = QStringLiteral("11222333000181");
         }, "dadosLotacao", "<tpLotacao>02</tpLotacao><tpInsc>1</tpInsc><nrInsc>11222333000181</nrInsc><fpasLotacao>",
         true},
        {"02 without nrInsc", [](TevtTabLotacao& e) { PreencherLotacao(e, QStringLiteral("02")); }, "dadosLotacao",
         "<tpLotacao>02</tpLotacao><tpInsc>1</tpInsc><fpasLotacao>", true},
        {"09 without nrInsc", [](TevtTabLotacao& e) { PreencherLotacao(e, QStringLiteral("09")); }, "dadosLotacao",
         "<tpLotacao>09</tpLotacao><tpInsc>1</tpInsc><fpasLotacao>", true},
        {"10", [](TevtTabLotacao& e) { PreencherLotacao(e, QStringLiteral("10")); }, "dadosLotacao",
         "<tpLotacao>10</tpLotacao><fpasLotacao>", true},
        {"port", [](TevtTabLotacao& e) {
             // Only fap is set: it brings the whole group, with aliqRat at its default of 1 and
             // fap in four decimals, 1 becoming 1.0000.
             PreencherLotacao(e);
             e.infoLotacao.dadosLotacao().dadosOpPort.fap = 1;
         }, "dadosOpPort", "<aliqRat>1</aliqRat><fap>1.0000</fap>", true},
        {"port fap 0", [](TevtTabLotacao& e) {
             PreencherLotacao(e);
             // The reverse of the row above: a rate without fap writes nothing, so it is fap that
             // decides on the group.
             e.infoLotacao.dadosLotacao().dadosOpPort.aliqRat = tpAliqRat::arat3;
         }, "dadosOpPort", "-", true},
        {"codSusp blank", [](TevtTabLotacao& e) {
             PreencherLotacao(e);
             // Two spaces count as no code and the element is dropped, whereas a text such as 12A
             // raises an exception.
             NovoProcesso(e, QStringLiteral("  "));
         }, "procJudTerceiro", "<codTerc>0003</codTerc><nrProcJud>12345678901234567890</nrProcJud>", false},
        {"codSusp 12", [](TevtTabLotacao& e) {
             PreencherLotacao(e);
             NovoProcesso(e, QStringLiteral("12"));
         }, "codSusp", "12", true},
        {"codSusp 00012", [](TevtTabLotacao& e) {
             PreencherLotacao(e);
             // The code passes through an integer, so the leading zeros are lost: 00012 comes out
             // as 12.
             NovoProcesso(e, QStringLiteral("00012"));
         }, "codSusp", "12", true},
        {"codSusp of 14 digits", [](TevtTabLotacao& e) {
             PreencherLotacao(e);
             // Fourteen digits do not fit in 32 bits, whose signed limit is 2147483647. A narrower
             // conversion would break this row.
             NovoProcesso(e, QStringLiteral("12345678901234"));
         }, "codSusp", "12345678901234", true},
        {"no contractor", [](TevtTabLotacao& e) {
             PreencherLotacao(e);
             // Only the owner's number is filled. Without the contractor's number the whole group
             // is left out, owner included.
             e.infoLotacao.dadosLotacao().infoEmprParcial.nrInscProp = QStringLiteral("12345678909");
         }, "infoEmprParcial", "-", true},
        {"contractor without owner", [](TevtTabLotacao& e) {
             PreencherLotacao(e);
             // With the contractor given the group is written, and the empty owner leaves no
             // elements of its own. icCPF is written as 2.
             e.infoLotacao.dadosLotacao().infoEmprParcial.tpInscContrat = TptpInscContratante::icCPF;
             e.infoLotacao.dadosLotacao().infoEmprParcial.NrInscContrat = QStringLiteral("12345678909");
         }, "infoEmprParcial", "<tpInscContrat>2</tpInscContrat><nrInscContrat>12345678909</nrInscContrat>", true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ComponenteFolha comp;
        TevtTabLotacao evento(&comp.quillon);
        IdentificarFolha(evento);
        caso.preencher(evento);
        ASSERT_TRUE(evento.GerarXML());
        QString texto = TextoDoElemento(evento.XML(), QLatin1String(caso.elemento));
        // Keeps the text up to and including the opening tag, which is 13 characters long. Were
        // the tag missing, indexOf would give -1 and the 12 characters kept could not match a row.
        if (QLatin1String(caso.elemento) == QLatin1String("dadosLotacao"))
            texto = texto.left(texto.indexOf(QStringLiteral("<fpasLotacao>")) + 13);
        EXPECT_EQ(texto, QString::fromLatin1(caso.texto));
        // The schema requires a third party's suspension code: a blank one
        // is left out all the same, and the schema refuses the document.
        const ::testing::AssertionResult validado = ValidarEVerificar(evento, V::veS01_02_00);
        // The result is compared instead of asserted, because one row expects a refusal. The cast
        // is needed to compare it with a bool.
        EXPECT_EQ(static_cast<bool>(validado), caso.valida) << validado.message();
        // A refusal must be about codSusp: another schema error would otherwise let the row pass
        // for the wrong reason.
        if (!caso.valida) {
            EXPECT_TRUE(QString::fromUtf8(validado.message()).contains(QStringLiteral("codSusp"))) << validado.message();
        }
    }
}

TEST(PayrollS1020, ALongListOfLawsuitsIsWrittenWholeWithOneAlert)
{
    ComponenteFolha comp;
    TevtTabLotacao evento(&comp.quillon);
    IdentificarFolha(evento);
    PreencherLotacao(evento);
    // One hundred is one more than the limit of 99 quoted in the alert. The codes run from 1 to
    // 100, so none is blank or invalid.
    for (int i = 0; i < 100; ++i)
        NovoProcesso(evento, QString::number(i + 1));
    ASSERT_TRUE(evento.GerarXML());
    // Going over the limit cuts nothing here: all the lawsuits are in the document and only the
    // alert tells of the excess.
    EXPECT_EQ(evento.XML().count(QStringLiteral("<procJudTerceiro>")), 100);
    // The alert is raised once for the list, not once for each lawsuit.
    ASSERT_EQ(evento.Gerador.ListaDeAlertas.size(), 1);
    const QString alerta = evento.Gerador.ListaDeAlertas.first();
    EXPECT_TRUE(alerta.contains(QStringLiteral("Lista de Processos Judic. Terceiros"))) << alerta.toStdString();
    EXPECT_TRUE(alerta.contains(kMsgOcorrenciasMaior + QStringLiteral("99"))) << alerta.toStdString();
}

TEST(PayrollS1020, ACodeThatIsNotAnIntegerStopsTheEvent)
{
    // The last field is the text the message must quote, empty for the row with no type. The third
    // row has a valid type, so that the failure can only come from the lawsuit.
    struct {
        QString tpLotacao;
        QString codSusp;
        QString valor;
    } casos[] = {
        {QString(), QString(), QString()},
        {QStringLiteral("1A"), QString(), QStringLiteral("1A")},
        {QStringLiteral("01"), QStringLiteral("12A"), QStringLiteral("12A")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.valor.toStdString());
        ComponenteFolha comp;
        TevtTabLotacao evento(&comp.quillon);
        IdentificarFolha(evento);
        PreencherLotacao(evento);
        // A first good generation gives the event a text, against which the failed one is compared
        // below.
        ASSERT_TRUE(evento.GerarXML());
        const QString anterior = evento.XML();
        evento.infoLotacao.dadosLotacao().tpLotacao = caso.tpLotacao;
        // A lawsuit is added only for a row that has a code: a blank code would be left out
        // without raising.
        if (!caso.codSusp.isEmpty())
            NovoProcesso(evento, caso.codSusp);
        const QString mensagem = mensagemDaExcecao<EFisException>([&] { evento.GerarXML(); });
        EXPECT_EQ(mensagem, QStringLiteral("ID: ") + kIdFolha + QStringLiteral("\r\n '") + caso.valor +
                                QStringLiteral("' não é um valor inteiro válido"));
        // The failed generation must leave the earlier document whole, neither emptied nor half
        // written.
        EXPECT_EQ(evento.XML(), anterior);
    }
}

// A lotation that cannot be written, beside a valid rubric, stops the
// signing of the component's events before any file is saved.
TEST(PayrollS1020, AFailedEventLeavesNoFile)
{
    // The empty value stands for a lotation without type, the other for a lawsuit whose code is
    // not an integer.
    for (const QString& codSusp : {QString(), QStringLiteral("12A")}) {
        SCOPED_TRACE(codSusp.toStdString());
        QTemporaryDir pasta;
        ASSERT_TRUE(pasta.isValid());
        ComponenteFolha comp;
        // Saving is turned on and pointed at the temporary folder. Without it the folder would
        // stay empty whatever the signing did.
        comp.quillon.Configuracoes().Geral().SetSalvar(true);
        comp.quillon.Configuracoes().Arquivos().SetPathQuillon(pasta.path());
        auto& rubrica = comp.eventos().Tabelas().S1010().New().Evento<TEvtTabRubrica>();
        IdentificarFolha(rubrica, 1);
        // An exclusion needs only the identification, which keeps the valid rubric short.
        rubrica.ModoLancamento = TModoLancamento::mlExclusao;
        rubrica.InfoRubrica.ideRubrica.CodRubr = QStringLiteral("1000");
        rubrica.InfoRubrica.ideRubrica.ideTabRubr = QStringLiteral("TAB01");
        rubrica.InfoRubrica.ideRubrica.iniValid = QStringLiteral("2024-01");
        TQuillonCollectionItem& item = comp.eventos().Tabelas().S1020().New();
        EXPECT_EQ(item.TipoEvento(), TTipoEvento::teS1020);
        auto& lotacao = item.Evento<TevtTabLotacao>();
        // The second argument differs from the rubric's, 1 there and 2 here, to tell the two
        // events of the component apart.
        IdentificarFolha(lotacao, 2);
        PreencherLotacao(lotacao, codSusp.isEmpty() ? QString() : QStringLiteral("01"));
        if (!codSusp.isEmpty())
            NovoProcesso(lotacao, codSusp);
        const QString mensagem = mensagemDaExcecao<EFisException>([&] { comp.quillon.AssinarEventos(); });
        // Only the end is compared, since the quoted value changes with the case.
        EXPECT_TRUE(mensagem.endsWith(QStringLiteral("' não é um valor inteiro válido"))) << mensagem.toStdString();
        // The filter lists folders as well as files, so even a subfolder created for the events
        // would fail the test.
        EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }
}

}  // namespace
}  // namespace fiscal::test
