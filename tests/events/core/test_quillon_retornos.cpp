/*
 * Reads stored answers of the service and checks what each reader takes from them. The text is
 * loaded from the test data, put in the reader's Arquivo and parsed by LerXml, which fills the
 * groups of the answer object and tells by its result whether the reading went through. The first
 * test checks the stored files themselves against their schemas, so the others start from
 * realistic texts. Damaged answers are made by changing those same texts, and they must give false
 * rather than an exception.
 */
#include "fis_quillon_retornos.h"

#include "testsupport.h"
#include "xml/xml_schema.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

using namespace fiscal::events;

// An unreadable file is recorded as a failure without stopping the test, since the fatal
// assertions cannot be used in a function that returns a value. The caller then gets an empty
// text.
QString resposta(const char* nome)
{
    QFile f(fiscal::test::testDataPath(QStringLiteral("events/retornos/") + QLatin1String(nome)));
    if (!f.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot read " << nome;
    return QString::fromUtf8(f.readAll());
}

// The answer with its root element renamed, as a service that answered
// something else.
QString semRaiz(const char* nome, const char* raiz)
{
    QString s = resposta(nome);
    // Replaces each occurrence of the name, so the opening and the closing tag change together.
    return s.replace(QLatin1String(raiz), QStringLiteral("outraCoisa"));
}

// Works with any answer type that has a Leitor with an Arquivo and a LerXml. The text must be set
// first, because LerXml takes no argument and reads it from there.
template <typename Leitor>
bool ler(Leitor& leitor, const QString& texto)
{
    leitor.Leitor.Arquivo = texto;
    return leitor.LerXml();
}

// Date and time are compared apart, so a failure shows which half is wrong and the time zone plays
// no part.
void esperarDataHora(const QDateTime& dt, const QDate& d, const QTime& t)
{
    EXPECT_EQ(dt.date(), d);
    EXPECT_EQ(dt.time(), t);
}

TEST(QuillonRetornos, TheHandWrittenAnswersHaveTheGovernmentsShapes)
{
    // A finished and an unfinished consultation share one schema, and so do the identifier answers
    // with and without events.
    const std::pair<const char*, const char*> casos[] = {
        {"retornoEnvioLoteEventos.xml", "RetornoEnvioLoteEventos-v1_1_0.xsd"},
        {"retornoProcessamentoLoteEventos.xml", "RetornoProcessamentoLote-v1_3_0.xsd"},
        {"retornoProcessamentoLoteEventos-em-processamento.xml", "RetornoProcessamentoLote-v1_3_0.xsd"},
        {"retornoConsultaIdentificadoresEvts.xml", "RetornoConsultaIdentificadoresEventos-v1_0_0.xsd"},
        {"retornoConsultaIdentificadoresEvts-sem-eventos.xml", "RetornoConsultaIdentificadoresEventos-v1_0_0.xsd"},
        {"retornoSolicitacaoDownloadEvts.xml", "RetornoSolicitacaoDownloadEventos-v1_0_0.xsd"},
    };
    for (const auto& [arquivo, schema] : casos) {
        SCOPED_TRACE(arquivo);
        const auto r = fiscal::xml::validateWithSchema(resposta(arquivo).toUtf8(), QStringLiteral(FISCAL_SCHEMAS_DIR),
                                                       QLatin1String(schema));
        EXPECT_TRUE(r.valid) << r.message.toStdString();
    }
}

TEST(QuillonRetornos, SubmissionAnswer)
{
    TRetEnvioLote ret;
    ASSERT_TRUE(ler(ret, resposta("retornoEnvioLoteEventos.xml")));
    EXPECT_EQ(ret.IdeEmpregador.TpInsc, tpTpInsc::tiCNPJ);
    EXPECT_EQ(ret.IdeEmpregador.NrInsc, QStringLiteral("12345678"));
    // The transmitter has a CPF and the employer a CNPJ, so a reader that mixed up the two groups
    // would be caught.
    EXPECT_EQ(ret.IdeTransmissor.TpInsc, tpTpInsc::tiCPF);
    EXPECT_EQ(ret.IdeTransmissor.NrInsc, QStringLiteral("12345678909"));
    EXPECT_EQ(ret.Status.cdResposta, 201);
    EXPECT_EQ(ret.Status.descResposta, QStringLiteral("Lote Recebido com Sucesso."));
    ASSERT_EQ(ret.Status.Ocorrencias.Count(), 2);
    EXPECT_EQ(ret.Status.Ocorrencias[0].Codigo, 1001);
    // The text comes back with a plain ampersand, so the reader has to undo the XML escaping.
    EXPECT_EQ(ret.Status.Ocorrencias[0].Descricao, QStringLiteral("Aviso de teste & conferência"));
    EXPECT_EQ(ret.Status.Ocorrencias[0].Tipo, 2);
    EXPECT_EQ(ret.Status.Ocorrencias[0].Localizacao, QStringLiteral("/eSocial/envioLoteEventos"));
    // The second occurrence has no location. It must read as empty and not keep the location of
    // the first.
    EXPECT_EQ(ret.Status.Ocorrencias[1].Localizacao, QString());
    esperarDataHora(ret.DadosRecLote.dhRecepcao, QDate(2024, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(ret.DadosRecLote.versaoAplicRecepcao, QStringLiteral("1.5.0"));
    EXPECT_EQ(ret.DadosRecLote.Protocolo, QStringLiteral("1.2.202403.0000000000000012345"));
}

TEST(QuillonRetornos, RootlessOrCutAnswersGiveFalseWithoutRaising)
{
    const QString envio = resposta("retornoEnvioLoteEventos.xml");
    const QString consulta = resposta("retornoProcessamentoLoteEventos.xml");
    struct Caso {
        const char* nome;
        QString envio;
        QString consulta;
    };
    // Nothing may be kept from a text without its root or without its end, so codes and counts
    // stay at their initial zero. If a cut marker were not found, indexOf would give -1 and left
    // would return the whole text; the reading would then succeed and the case would fail visibly.
    const Caso casos[] = {
        {"rootless", semRaiz("retornoEnvioLoteEventos.xml", "retornoEnvioLoteEventos"),
         semRaiz("retornoProcessamentoLoteEventos.xml", "retornoProcessamentoLoteEventos")},
        {"cut short", envio.left(envio.indexOf(QStringLiteral("<dadosRecepcaoLote>"))),
         consulta.left(consulta.indexOf(QStringLiteral("<tot tipo=\"S5003\"")))},
        {"empty", QString(), QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TRetEnvioLote e;
        EXPECT_FALSE(ler(e, c.envio));
        EXPECT_EQ(e.Status.cdResposta, 0);
        TRetConsultaLote q;
        EXPECT_FALSE(ler(q, c.consulta));
        EXPECT_EQ(q.Status.cdResposta, 0);
        EXPECT_EQ(q.RetEventos.Count(), 0);
    }
}

TEST(QuillonRetornos, ConsultationAnswerWithReceiptsAndTotalizers)
{
    TRetConsultaLote ret;
    ASSERT_TRUE(ler(ret, resposta("retornoProcessamentoLoteEventos.xml")));
    EXPECT_EQ(ret.IdeTransmissor.NrInsc, QStringLiteral("12345678000100"));
    EXPECT_EQ(ret.Status.cdResposta, 201);
    EXPECT_EQ(ret.DadosRecLote.Protocolo, QStringLiteral("1.2.202403.0000000000000012345"));
    EXPECT_EQ(ret.DadosProcLote.versaoAplicProcLote, QStringLiteral("2.1.3"));
    // The two events differ on purpose in environment, duplicate flag, receipt and totalizers, so
    // a value carried over from one to the other would show.
    ASSERT_EQ(ret.RetEventos.Count(), 2);

    const TRetEventosCollectionItem& a = ret.RetEventos[0];
    EXPECT_EQ(a.Id, QStringLiteral("ID1123456780000002024030514070900001"));
    EXPECT_FALSE(a.evtDupl);
    EXPECT_EQ(a.IdeEmpregador.NrInsc, QStringLiteral("12345678"));
    EXPECT_EQ(a.Recepcao.tpAmb, TFisTipoAmbiente::taHomologacao);
    esperarDataHora(a.Recepcao.dhRecepcao, QDate(2024, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(a.Recepcao.versaoAplicRecepcao, QStringLiteral("1.5.0"));
    EXPECT_EQ(a.Recepcao.Protocolo, QStringLiteral("1.2.202403.0000000000000012345"));
    EXPECT_EQ(a.Processamento.cdResposta, 201);
    EXPECT_EQ(a.Processamento.versaoAplicProcLote, QStringLiteral("2.1.3"));
    esperarDataHora(a.Processamento.dhProcessamento, QDate(2024, 3, 5), QTime(14, 8, 10));
    ASSERT_EQ(a.Processamento.Ocorrencias.Count(), 1);
    EXPECT_EQ(a.Processamento.Ocorrencias[0].Codigo, 609);
    EXPECT_EQ(a.Processamento.Ocorrencias[0].Tipo, 2);
    EXPECT_EQ(a.Recibo.nrRecibo, QStringLiteral("1.1.0000000000000000001"));
    EXPECT_EQ(a.Recibo.Hash, QStringLiteral("q83vEjRWeJq83vEjRWeJq83vEjQ="));

    ASSERT_EQ(a.Recibo.Rubricas.Count(), 2);
    const TRubricasNoReciboCollectionItem& r1 = a.Recibo.Rubricas[0];
    // The ten attributes are joined in one list so that a single comparison covers them in a fixed
    // order. In the second rubric the absent ones must come out empty instead of repeating the
    // first rubric's.
    EXPECT_EQ(QStringList({r1.nrR, r1.idE, r1.prA, r1.idT, r1.cdR, r1.ntR, r1.tpR, r1.inCP, r1.inFGTS, r1.inIR}),
              QStringList({"1", "2", "3", "4", "1000", "1000", "1", "11", "11", "11"}));
    const TRubricasNoReciboCollectionItem& r2 = a.Recibo.Rubricas[1];
    EXPECT_EQ(QStringList({r2.nrR, r2.idE, r2.prA, r2.idT, r2.cdR, r2.ntR, r2.tpR, r2.inCP, r2.inFGTS, r2.inIR}),
              QStringList({"5", "", "", "", "2000", "", "2", "", "", ""}));

    // The contract spreads its data over several groups: position and function are under
    // InfoContrato, while duration, pay, workplace and hours hang directly from the contract.
    const TContrato& c = a.Recibo.Contrato;
    EXPECT_EQ(c.Trabalhador.NmTrab, QStringLiteral("JOSE DA SILVA"));
    EXPECT_EQ(c.Vinculo.Matricula, QStringLiteral("MAT-01"));
    EXPECT_EQ(c.InfoCeletista.DtAdm.date(), QDate(2020, 1, 2));
    // The base date is a plain number, here 5, unlike the admission date just above.
    EXPECT_EQ(c.InfoCeletista.dtBase, 5);
    EXPECT_EQ(c.InfoContrato.Cargo.codCBO, QStringLiteral("411005"));
    EXPECT_EQ(c.InfoContrato.Funcao.codFuncao, QStringLiteral("F01"));
    EXPECT_EQ(c.InfoContrato.Funcao.nmFuncao, QStringLiteral("SUPERVISOR"));
    EXPECT_EQ(c.Duracao.TpContr, tpTpContr::PrazoDeterminado);
    EXPECT_EQ(c.Duracao.dtTerm, QDate(2025, 6, 30));
    EXPECT_EQ(c.Duracao.clauAssec, tpSimNao::tpSim);
    EXPECT_EQ(c.InfoContrato.codCateg, QStringLiteral("101"));
    EXPECT_EQ(c.Remuneracao.VrSalFx, fiscal::Currency::fromRaw(25005000));
    EXPECT_EQ(c.LocalTrabGeral.Cnae, QStringLiteral("6201501"));
    EXPECT_EQ(c.HorContratual.QtdHrsSem, 44);
    ASSERT_EQ(c.HorContratual.horario.Count(), 1);
    EXPECT_EQ(c.HorContratual.horario[0].durJornada, 480);
    ASSERT_EQ(c.HorContratual.horario[0].horarioIntervalo.Count(), 1);
    EXPECT_EQ(c.HorContratual.horario[0].horarioIntervalo[0].durInterv, 60);
    // The duration of a break is a number, but its end is kept as text, just as it stands in the
    // answer.
    EXPECT_EQ(c.HorContratual.horario[0].horarioIntervalo[0].termInterv, QStringLiteral("1300"));

    ASSERT_EQ(a.tot.Count(), 1);
    EXPECT_EQ(a.tot[0].tipo, QStringLiteral("S5001"));
    // XML holds the inner document from its own root to its closing tag, without the element that
    // wraps it in the answer.
    EXPECT_TRUE(a.tot[0].XML.startsWith(QStringLiteral("<eSocial xmlns=\"http://www.esocial.gov.br/schema/evt/evtBasesTrab")));
    EXPECT_TRUE(a.tot[0].XML.endsWith(QStringLiteral("</evtBasesTrab></eSocial>")));
    // An event object exists only for a totalizer type the reader recognises. S5001 gets one,
    // whereas S5003 and the lower-case s5001 of the second event keep their text but leave Evento
    // empty. It must be tested before use.
    ASSERT_TRUE(a.tot[0].Evento);
    EXPECT_EQ(a.tot[0].Evento->GetTipoEvento(), TTipoEvento::teS5001);
    EXPECT_EQ(a.tot[0].Evento->GetXml(), a.tot[0].XML);

    const TRetEventosCollectionItem& b = ret.RetEventos[1];
    EXPECT_TRUE(b.evtDupl);
    EXPECT_EQ(b.Recepcao.tpAmb, TFisTipoAmbiente::taProducao);
    EXPECT_EQ(b.Processamento.cdResposta, 401);
    // An event without a receipt number can still bring totalizers, so the two have to be read
    // independently.
    EXPECT_EQ(b.Recibo.nrRecibo, QString());
    ASSERT_EQ(b.tot.Count(), 2);
    EXPECT_EQ(b.tot[0].tipo, QStringLiteral("S5003"));
    EXPECT_TRUE(b.tot[0].XML.contains(QStringLiteral("evtBasesFGTS")));
    EXPECT_FALSE(b.tot[0].Evento);
    EXPECT_EQ(b.tot[1].tipo, QStringLiteral("s5001"));
    EXPECT_FALSE(b.tot[1].Evento);
}

TEST(QuillonRetornos, AnErrorMidwayKeepsWhatWasRead)
{
    struct Caso {
        const char* nome;
        const char* de;
        const char* para;
    };
    // Each change spoils one value of the second event: an impossible month and day, a flag that
    // is neither true nor false, or an environment code the reader does not accept. The first
    // event stays intact.
    const Caso casos[] = {
        {"malformed date", "<dhProcessamento>2024-03-05T14:08:11</dhProcessamento>",
         "<dhProcessamento>2024-13-45T14:08:11</dhProcessamento>"},
        {"malformed flag", "evtDupl=\"true\"", "evtDupl=\"talvez\""},
        {"unknown environment", "<tpAmb>1</tpAmb>", "<tpAmb>9</tpAmb>"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QString texto = resposta("retornoProcessamentoLoteEventos.xml");
        // Makes sure the text to be spoiled is really there. Otherwise the answer would be read
        // unchanged and the case would fail for a misleading reason.
        ASSERT_TRUE(texto.contains(QLatin1String(c.de)));
        texto.replace(QLatin1String(c.de), QLatin1String(c.para));
        TRetConsultaLote ret;
        EXPECT_FALSE(ler(ret, texto));
        EXPECT_EQ(ret.Status.cdResposta, 201);
        // The second event is in the list although its reading failed, so an item is added before
        // its values are read. The first keeps its receipt and totalizer, and the second never
        // gets as far as its own totalizers.
        ASSERT_EQ(ret.RetEventos.Count(), 2);
        EXPECT_EQ(ret.RetEventos[0].Recibo.nrRecibo, QStringLiteral("1.1.0000000000000000001"));
        EXPECT_EQ(ret.RetEventos[0].tot.Count(), 1);
        EXPECT_EQ(ret.RetEventos[1].tot.Count(), 0);
    }
}

TEST(QuillonRetornos, ABatchStillProcessingHasNoEvents)
{
    TRetConsultaLote ret;
    // LerXml gives true although the batch is not finished: its result speaks of the reading, not
    // of the processing. The caller must look at cdResposta and may use the estimated time to
    // decide when to ask again.
    ASSERT_TRUE(ler(ret, resposta("retornoProcessamentoLoteEventos-em-processamento.xml")));
    EXPECT_EQ(ret.Status.cdResposta, 101);
    EXPECT_EQ(ret.Status.descResposta, QStringLiteral("Lote Aguardando Processamento."));
    EXPECT_EQ(ret.Status.tempoEstimadoConclusao, 30);
    EXPECT_EQ(ret.RetEventos.Count(), 0);
}

TEST(QuillonRetornos, RubricsTakeOnlyTheirOwnAttributes)
{
    TRubricasNoReciboCollection rubricas;
    // This item is there before the reading, and the count of 2 below shows that LerRubricas
    // empties the list first.
    rubricas.New();
    // The first rubric has an inIR that the second lacks, so a search running past the end of an
    // element would give the wrong value. The third is never closed and must be left out.
    LerRubricas(QStringLiteral("<rubricas><rubrica inIR=\"9\" cdR=\"A\"/><rubrica cdR=\"B\" /><rubrica cdR=\"C\""
                               "</rubricas>"),
                rubricas);
    ASSERT_EQ(rubricas.Count(), 2);
    EXPECT_EQ(rubricas[0].inIR, QStringLiteral("9"));
    EXPECT_EQ(rubricas[0].cdR, QStringLiteral("A"));
    // Empty, and not the 9 that belongs to the rubric before it.
    EXPECT_EQ(rubricas[1].inIR, QString());
    EXPECT_EQ(rubricas[1].cdR, QStringLiteral("B"));
}

TEST(QuillonRetornos, IdentifierAnswers)
{
    TRetConsultaIdentEvt ret;
    ASSERT_TRUE(ler(ret, resposta("retornoConsultaIdentificadoresEvts.xml")));
    EXPECT_EQ(ret.Status.cdResposta, 200);
    // The total stated by the service and the number of items read are separate values. They agree
    // in this answer.
    EXPECT_EQ(ret.RetIdentEvts.qtdeTotEvtsConsulta, 2);
    esperarDataHora(ret.RetIdentEvts.dhUltimoEvtRetornado, QDate(2023, 5, 31), QTime(0, 0));
    ASSERT_EQ(ret.RetIdentEvts.Count(), 2);
    EXPECT_EQ(ret.RetIdentEvts[0].Id, QStringLiteral("ID1123456780000002023053123595900001"));
    EXPECT_EQ(ret.RetIdentEvts[0].nrRec, QStringLiteral("1.1.0000000000000000011"));
    EXPECT_EQ(ret.RetIdentEvts[1].nrRec, QStringLiteral("1.1.0000000000000000012"));

    TRetConsultaIdentEvt vazio;
    // An answer that found no events is still a good reading: the result is true, the code and its
    // text are filled, and only the list is empty.
    ASSERT_TRUE(ler(vazio, resposta("retornoConsultaIdentificadoresEvts-sem-eventos.xml")));
    EXPECT_EQ(vazio.Status.cdResposta, 201);
    EXPECT_EQ(vazio.Status.descResposta, QStringLiteral("Nenhum evento encontrado."));
    EXPECT_EQ(vazio.RetIdentEvts.Count(), 0);

    TRetConsultaIdentEvt semRaizLido;
    // With another root the reading gives false and the code stays at 0, which tells this case
    // apart from an answer without events.
    EXPECT_FALSE(ler(semRaizLido, semRaiz("retornoConsultaIdentificadoresEvts.xml", "retornoConsultaIdentificadoresEvts")));
    EXPECT_EQ(semRaizLido.Status.cdResposta, 0);
}

TEST(QuillonRetornos, DownloadAnswer)
{
    TRetDownloadEvt ret;
    ASSERT_TRUE(ler(ret, resposta("retornoSolicitacaoDownloadEvts.xml")));
    EXPECT_EQ(ret.Status.cdResposta, 200);
    ASSERT_EQ(ret.Arquivo.Count(), 2);
    const TArquivoCollectionItem& a = ret.Arquivo[0];
    // Each file has a status of its own, apart from the status of the whole answer: 201 here
    // against 200 above.
    EXPECT_EQ(a.Status.cdResposta, 201);
    EXPECT_EQ(a.Id, QStringLiteral("ID1123456780000002023053123595900001"));
    EXPECT_EQ(a.nrRec, QStringLiteral("1.1.0000000000000000011"));
    // The file's XML is the embedded document with its own root, ready to be used alone.
    EXPECT_TRUE(a.XML.startsWith(QStringLiteral("<eSocial xmlns=\"http://www.esocial.gov.br/schema/evt/retornoEvento/")));
    EXPECT_TRUE(a.XML.endsWith(QStringLiteral("</retornoEvento></eSocial>")));
    // The result of processing and its occurrences are also offered as fields, so the caller need
    // not parse the embedded document for them.
    EXPECT_EQ(a.Processamento.cdResposta, 201);
    ASSERT_EQ(a.Processamento.Ocorrencias.Count(), 1);
    EXPECT_EQ(a.Processamento.Ocorrencias[0].Tipo, 2);
    EXPECT_EQ(a.Processamento.Ocorrencias[0].Codigo, 609);

    const TArquivoCollectionItem& b = ret.Arquivo[1];
    EXPECT_EQ(b.Id, QStringLiteral("ID1123456780000002023053123595900002"));
    EXPECT_EQ(b.nrRec, QString());
    // This sentence stands inside the embedded event. The empty code and description checked next
    // show that text found there must not be taken for the result of processing.
    EXPECT_TRUE(b.XML.contains(QStringLiteral("Dentro do evento.")));
    EXPECT_EQ(b.Processamento.cdResposta, 0);
    EXPECT_EQ(b.Processamento.descResposta, QString());

    TRetDownloadEvt semRaizLido;
    EXPECT_FALSE(ler(semRaizLido, semRaiz("retornoSolicitacaoDownloadEvts.xml", "download>")));
    EXPECT_EQ(semRaizLido.Status.cdResposta, 0);
}

}  // namespace
