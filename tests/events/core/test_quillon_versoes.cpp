/*
 * Pins the version, kind, schema, layout and matrix tables by reading them through their lookup
 * functions and comparing the results with known values. The first test prints the tables to one
 * text and checks it against a golden file, while the later ones take single lookups: code to
 * value and back, refusals, version windows and row order. Many readers report success through a
 * bool passed by reference, and the returned value after a failure can also be a valid answer, so
 * both are checked. The last test runs detection on XML text, which joins the element name found
 * there to the matrix.
 */
#include "fis_quillon_exception.h"
#include "fis_quillon_versoes.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using namespace fiscal::events;

namespace {

// Listed from oldest to newest, the three 2.x layouts before the four S-1.x ones. The loops over
// versions walk this array and not the enum, so a version added to the enum is not covered until
// it is added here.
constexpr TVersaoQuillon kVersoes[] = {
    TVersaoQuillon::ve02_04_01, TVersaoQuillon::ve02_04_02, TVersaoQuillon::ve02_05_00,
    TVersaoQuillon::veS01_00_00, TVersaoQuillon::veS01_01_00, TVersaoQuillon::veS01_02_00,
    TVersaoQuillon::veS01_03_00,
};

// The schema name is appended with its case untouched: schEvtToxic has the schema name EvtToxic,
// while schevtBenPrRP keeps its small e.
QString nomeDoSchema(TQuillonSchema schema)
{
    // The value's name is "sch" followed by the schema name.
    return QStringLiteral("sch") + SchemaQuillonToStr(schema);
}

}  // namespace

// Every table of the vocabulary, written out in declaration order, against a
// hand-made copy: a row out of place, a wrong code or a missing row shows as
// the first line that differs.
TEST(QuillonVersoes, VocabularyTablesAreTheLayoutsOwn)
{
    // The tables gather in one list, each under a bracketed heading, and are compared once at the
    // end. A new section or column therefore changes the golden file as well.
    QStringList linhas;
    linhas << QStringLiteral("[versoes]");
    // Each line holds name, code and numeric value. The value is printed in fixed form with four
    // decimals, so its text does not vary with the shortest form of a double.
    for (TVersaoQuillon v : kVersoes)
        linhas << VersaoQuillonNome(v) + u'|' + VersaoQuillonToStrSchemas(v) + u'|'
                      + QString::number(VersaoQuillonToDblEX(v), 'f', 4);
    linhas << QStringLiteral("[tipos]");
    for (int i = 0; i < kQuantidadeTiposEvento; ++i) {
        const auto tipo = static_cast<TTipoEvento>(i);
        linhas << TipoEventoNome(tipo) + u'|' + TipoEventoToStr(tipo);
    }
    linhas << QStringLiteral("[schemas]");
    for (int i = 0; i < kQuantidadeSchemas; ++i) {
        const auto schema = static_cast<TQuillonSchema>(i);
        linhas << nomeDoSchema(schema) + u'|' + SchemaQuillonToStr(schema);
    }
    linhas << QStringLiteral("[layouts]");
    // The names are paired with the enum by position alone, so this array must keep the order of
    // TLayOut and the loop bound below must match its length.
    const char* nomesLayout[] = {"LayEnvioLoteEventos", "LayConsultaLoteEventos", "LayConsultaIdentEventos",
                                 "LayDownloadEventos"};
    for (int i = 0; i < 4; ++i) {
        const auto layout = static_cast<TLayOut>(i);
        linhas << QString::fromLatin1(nomesLayout[i]) + u'|' + LayOutQuillonToServico(layout) + u'|'
                      + nomeDoSchema(LayOutToSchema(layout));
    }
    // Per kind: the schema under a 2.x layout, then under an S-1.x one.
    linhas << QStringLiteral("[schema_do_tipo]");
    for (int i = 0; i < kQuantidadeTiposEvento; ++i) {
        const auto tipo = static_cast<TTipoEvento>(i);
        linhas << TipoEventoNome(tipo) + u'|' + nomeDoSchema(TipoEventoToSchemaQuillon(tipo, TVersaoQuillon::ve02_05_00))
                      + u'|' + nomeDoSchema(TipoEventoToSchemaQuillon(tipo, TVersaoQuillon::veS01_00_00));
    }
    linhas << QStringLiteral("[matriz]");
    // LinhaMatrix counts from 0 but the first column prints i + 1, so the row printed as 1 is
    // LinhaMatrix(0).
    for (int i = 0; i < QuantidadeLinhasMatrix(); ++i) {
        const TRecMatrixEventoInfo r = LinhaMatrix(i);
        linhas << QStringList{QString::number(i + 1), TipoEventoNome(r.TipoEvento), r.TipoEventoString,
                              VersaoQuillonNome(r.VersaoQuillonDe), VersaoQuillonNome(r.VersaoQuillonAte), r.Versao,
                              r.EventoString, nomeDoSchema(r.Schema), r.StrEventoToTipoEvento, r.Observacao}
                      .join(u'|');
    }
    // The closing newline is part of the compared bytes, and the golden file is read as UTF-8
    // text.
    fiscal::test::expectGolden((linhas.join(u'\n') + u'\n').toUtf8(), QStringLiteral("events/core/vocabulario_quillon.txt"));
}

TEST(QuillonVersoes, VersionCodesReadBackExactlyAndCompareByOrder)
{
    // The round trip alone would also pass if two codes were swapped in both directions, which is
    // why one code is then checked as a literal.
    for (TVersaoQuillon v : kVersoes)
        EXPECT_EQ(StrToVersaoQuillonSchemas(VersaoQuillonToStrSchemas(v)), v);
    EXPECT_EQ(StrToVersaoQuillonSchemas(QStringLiteral("v_S_01_03_00")), TVersaoQuillon::veS01_03_00);
    // A 2.x layout counts as older than an S-1.x one although 2.5 is the larger number as written.
    // Both the enum order and the numeric value must keep this, because version windows depend on
    // comparing them.
    EXPECT_LT(TVersaoQuillon::ve02_05_00, TVersaoQuillon::veS01_00_00);
    EXPECT_LT(VersaoQuillonToDblEX(TVersaoQuillon::ve02_05_00), VersaoQuillonToDblEX(TVersaoQuillon::veS01_00_00));

    // Reading a version is strict, unlike reading a kind or a service: a wrong case, a leading
    // blank or the enum name in place of the code is refused.
    for (const char* texto : {"V_S_01_03_00", "v_s_01_03_00", " v_S_01_03_00", "", "veS01_03_00"}) {
        SCOPED_TRACE(texto);
        try {
            // The next statement is reached only if the call returned, so a missing exception is
            // reported there.
            StrToVersaoQuillonSchemas(QString::fromLatin1(texto));
            ADD_FAILURE() << "no exception";
        } catch (const EFisException& e) {
            // The refused text is quoted untrimmed: for " v_S_01_03_00" the message has two blanks
            // after the colon.
            EXPECT_EQ(e.message(), QStringLiteral("Valor string inválido para TVersaoQuillon: ") + QString::fromLatin1(texto));
        }
    }
}

TEST(QuillonVersoes, KindCodesReadBackIgnoringCaseOnly)
{
    // Every code names its own kind back, so no two kinds share one.
    for (int i = 0; i < kQuantidadeTiposEvento; ++i) {
        const auto tipo = static_cast<TTipoEvento>(i);
        // Starting from false proves that the call itself sets the flag on success.
        bool ok = false;
        EXPECT_EQ(StrToTipoEvento(ok, TipoEventoToStr(tipo)), tipo) << TipoEventoNome(tipo).toStdString();
        EXPECT_TRUE(ok);
    }
    // A failed read returns teS1000, which is a real kind, so a caller must look at ok before
    // using the result. Case is ignored, as "s-2220" shows, but blanks are not trimmed and the
    // hyphen is required.
    struct Caso {
        const char* texto;
        TTipoEvento tipo;
        bool ok;
    } casos[] = {
        {"s-2220", TTipoEvento::teS2220, true},
        {"", TTipoEvento::teNaoIdentificado, true},
        {"S-9999", TTipoEvento::teS1000, false},
        {"s-enviolotEeventos", TTipoEvento::teEnvioLoteEventos, true},
        {" S-2220", TTipoEvento::teS1000, false},
        {"S2220", TTipoEvento::teS1000, false},
        {"teS2220", TTipoEvento::teS1000, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        // The flag starts as the opposite of what is expected, so a call that left it untouched
        // would fail in both directions.
        bool ok = !c.ok;
        EXPECT_EQ(StrToTipoEvento(ok, QString::fromLatin1(c.texto)), c.tipo);
        EXPECT_EQ(ok, c.ok);
    }
}

TEST(QuillonVersoes, ServiceKeysReadBackIgnoringCase)
{
    // An unknown key falls back to LayEnvioLoteEventos with ok false, again a value that is valid
    // in itself. The key for the download is "DownloadEventos"; the longer
    // "SolicitarDownloadEventos" is not accepted.
    struct Caso {
        const char* texto;
        TLayOut layout;
        bool ok;
    } casos[] = {
        {"consultarloteeventos", TLayOut::LayConsultaLoteEventos, true},
        {"DownloadEventos", TLayOut::LayDownloadEventos, true},
        {"CONSULTARIDENTIFICADORESEVENTOS", TLayOut::LayConsultaIdentEventos, true},
        {"SolicitarDownloadEventos", TLayOut::LayEnvioLoteEventos, false},
        {"", TLayOut::LayEnvioLoteEventos, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        bool ok = !c.ok;
        EXPECT_EQ(ServicoToLayOut(ok, QString::fromLatin1(c.texto)), c.layout);
        EXPECT_EQ(ok, c.ok);
    }
}

TEST(QuillonVersoes, ElementOfAKindFollowsTheRowsWindow)
{
    // Cases sit on both sides of a window's edge: teS2221 gets evtToxic from S-1.2 on and not
    // under S-1.1, and teS2555 gets its element only under S-1.3. teS4999 shows that a row may
    // hold the placeholder "NI" in place of an element name.
    struct Caso {
        TTipoEvento tipo;
        TVersaoQuillon versao;
        const char* elemento;
    } casos[] = {
        {TTipoEvento::teS2221, TVersaoQuillon::veS01_01_00, ""},
        {TTipoEvento::teS2221, TVersaoQuillon::veS01_02_00, "evtToxic"},
        {TTipoEvento::teS2221, TVersaoQuillon::veS01_03_00, "evtToxic"},
        {TTipoEvento::teS2555, TVersaoQuillon::veS01_02_00, ""},
        {TTipoEvento::teS2555, TVersaoQuillon::veS01_03_00, "evtConsolidContProc"},
        {TTipoEvento::teS2500, TVersaoQuillon::veS01_00_00, ""},
        {TTipoEvento::teS2500, TVersaoQuillon::veS01_01_00, "evtProcTrab"},
        {TTipoEvento::teS1030, TVersaoQuillon::veS01_03_00, ""},
        {TTipoEvento::teS1207, TVersaoQuillon::veS01_00_00, "evtBenPrRP"},
        {TTipoEvento::teS4999, TVersaoQuillon::veS01_03_00, "NI"},
        {TTipoEvento::teNaoIdentificado, TVersaoQuillon::veS01_03_00, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(TipoEventoNome(c.tipo).toStdString() + " " + VersaoQuillonNome(c.versao).toStdString());
        EXPECT_EQ(TipoEventoToStrEvento(c.tipo, c.versao), QString::fromLatin1(c.elemento));
    }
    // No kind has an element under a 2.x layout, even those whose schema lookup does answer for
    // 2.x.
    for (TVersaoQuillon v : {TVersaoQuillon::ve02_04_01, TVersaoQuillon::ve02_04_02, TVersaoQuillon::ve02_05_00}) {
        for (int i = 0; i < kQuantidadeTiposEvento; ++i)
            EXPECT_EQ(TipoEventoToStrEvento(static_cast<TTipoEvento>(i), v), QString()) << i;
    }
}

TEST(QuillonVersoes, MatrixLookupTakesTheFirstRowThatHolds)
{
    // How text is matched depends on the key. Enum names of kinds and schemas match in any case,
    // as "TES2220" and "SCHEVTMONIT" do, while "EVTMONIT" as an element and "s-2221" as a code
    // find nothing. Where several rows fit, order decides: "NI" under S-1.3 gives teS4000 although
    // teS4999 carries it too. The three meiVersao cases share one text and differ only by the
    // version asked for.
    struct Caso {
        TMatrixEventoInfo chave;
        const char* texto;
        TVersaoQuillon versao;
        TTipoEvento tipo;  // teErro: the default row
    } casos[] = {
        {TMatrixEventoInfo::meiEventoString, "NI", TVersaoQuillon::veS01_03_00, TTipoEvento::teS4000},
        {TMatrixEventoInfo::meiEventoString, "evtRetornoProcessamentoLote", TVersaoQuillon::ve02_05_00, TTipoEvento::teErro},
        {TMatrixEventoInfo::meiEventoString, "evtRetornoProcessamentoLote", TVersaoQuillon::veS01_00_00, TTipoEvento::teRetornoProcessamentoLote},
        {TMatrixEventoInfo::meiEventoString, "EVTMONIT", TVersaoQuillon::veS01_03_00, TTipoEvento::teErro},
        {TMatrixEventoInfo::meiTipoEvento, "TES2220", TVersaoQuillon::veS01_00_00, TTipoEvento::teS2220},
        {TMatrixEventoInfo::meiTipoEvento, "teS9999", TVersaoQuillon::veS01_03_00, TTipoEvento::teErro},
        {TMatrixEventoInfo::meiTipoEvento, "teS1030", TVersaoQuillon::veS01_03_00, TTipoEvento::teErro},
        {TMatrixEventoInfo::meiSchema, "SCHEVTMONIT", TVersaoQuillon::veS01_03_00, TTipoEvento::teS2220},
        {TMatrixEventoInfo::meiSchema, "schNaoIdentificado", TVersaoQuillon::veS01_03_00, TTipoEvento::teS8299},
        {TMatrixEventoInfo::meiSchema, "schevtNada", TVersaoQuillon::veS01_03_00, TTipoEvento::teErro},
        {TMatrixEventoInfo::meiTipoEventoString, "S-2221", TVersaoQuillon::veS01_01_00, TTipoEvento::teErro},
        {TMatrixEventoInfo::meiTipoEventoString, "S-2221", TVersaoQuillon::veS01_02_00, TTipoEvento::teS2221},
        {TMatrixEventoInfo::meiTipoEventoString, "s-2221", TVersaoQuillon::veS01_02_00, TTipoEvento::teErro},
        {TMatrixEventoInfo::meiStrEventoToTipoEvento, "S-4999", TVersaoQuillon::veS01_00_00, TTipoEvento::teS4999},
        {TMatrixEventoInfo::meiStrEventoToTipoEvento, "evtCS", TVersaoQuillon::veS01_00_00, TTipoEvento::teErro},
        {TMatrixEventoInfo::meiObservacao, "Evento operacional", TVersaoQuillon::veS01_00_00, TTipoEvento::teConsultaIdentEventos},
        {TMatrixEventoInfo::meiVersao, "", TVersaoQuillon::veS01_03_00, TTipoEvento::teS2555},
        {TMatrixEventoInfo::meiVersao, "", TVersaoQuillon::veS01_02_00, TTipoEvento::teS2221},
        {TMatrixEventoInfo::meiVersao, "", TVersaoQuillon::veS01_00_00, TTipoEvento::teS1000},
    };
    // A lookup that finds nothing returns a row equal to this value-initialised one, not an error.
    const TRecMatrixEventoInfo padrao{};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        const TRecMatrixEventoInfo r = GetMatrixEventoInfo(c.chave, QString::fromUtf8(c.texto), c.versao);
        EXPECT_EQ(r.TipoEvento, c.tipo);
        // teErro alone would not prove a miss, so the whole row is compared with the default.
        if (c.tipo == TTipoEvento::teErro) {
            EXPECT_EQ(r, padrao);
        } else {
            // On a hit the row's own code must equal the one from the separate kind table.
            EXPECT_EQ(r.TipoEventoString, TipoEventoToStr(c.tipo));
        }
    }
    // The default row itself.
    EXPECT_EQ(padrao.Schema, TQuillonSchema::schErro);
    // The default window is S-1.0 to S-1.0, so a default row cannot be told from a real one by its
    // versions; its kind teErro is the mark.
    EXPECT_EQ(padrao.VersaoQuillonDe, TVersaoQuillon::veS01_00_00);
    EXPECT_EQ(padrao.VersaoQuillonAte, TVersaoQuillon::veS01_00_00);
    EXPECT_TRUE(padrao.EventoString.isEmpty() && padrao.TipoEventoString.isEmpty() && padrao.Observacao.isEmpty());
}

TEST(QuillonVersoes, SchemaOfAKindAgreesWithItsMatrixRow)
{
    // One kind can change schema between layout families, so the version must be passed along and
    // a schema cannot be stored per kind.
    EXPECT_EQ(TipoEventoToSchemaQuillon(TTipoEvento::teS1207, TVersaoQuillon::ve02_05_00), TQuillonSchema::schevtCdBenPrRP);
    EXPECT_EQ(TipoEventoToSchemaQuillon(TTipoEvento::teS1207, TVersaoQuillon::veS01_00_00), TQuillonSchema::schevtBenPrRP);
    EXPECT_EQ(SchemaQuillonToStr(TQuillonSchema::schEvtToxic), QStringLiteral("EvtToxic"));

    // Two tables that must tell the same story: where the matrix names a
    // real schema for a kind a container holds, the container validates
    // against that same schema.
    int held = 0;
    for (int i = 0; i < kQuantidadeTiposEvento; ++i) {
        const auto tipo = static_cast<TTipoEvento>(i);
        const TQuillonSchema doTipo = TipoEventoToSchemaQuillon(tipo, TVersaoQuillon::veS01_03_00);
        // schErro marks a kind that no container holds, so there is nothing to compare.
        if (doTipo == TQuillonSchema::schErro)
            continue;
        ++held;
        const TRecMatrixEventoInfo linha = GetMatrixEventoInfo(TMatrixEventoInfo::meiTipoEvento, TipoEventoNome(tipo), TVersaoQuillon::veS01_03_00);
        // Under S-1.3 a kind may have no row in force, and the lookup then returns the default
        // row, whose kind differs. Such kinds, and rows marked schNaoIdentificado, are left out of
        // the comparison but still counted in held.
        if (linha.TipoEvento == tipo && linha.Schema != TQuillonSchema::schNaoIdentificado) {
            EXPECT_EQ(linha.Schema, doTipo) << TipoEventoNome(tipo).toStdString();
        }
    }
    // Without this count the loop would also pass if every kind were skipped. Adding a kind to a
    // container changes the number.
    EXPECT_EQ(held, 53);
}

TEST(QuillonVersoes, DetectionReadsTheElementThatCarriesTheId)
{
    // The signature carries decoys: Ids of its own and an evtMonit element with an Id. If
    // detection took that element, the signed S-2240 case would come out as teS2220.
    const QString assinatura = QStringLiteral(
        "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\" Id=\"assinatura\"><SignedInfo>"
        "<Reference URI=\"#ID1123456780000002024030514070900007\"/></SignedInfo>"
        "<KeyInfo Id=\"chave\"><X509Data/></KeyInfo><Object><evtMonit Id=\"x\"/></Object></Signature>");
    // The argument is the whole opening tag. The text ends in </x>, which closes nothing, so these
    // inputs are not well-formed and a strict XML parser would reject them.
    const auto evento = [](const QString& abertura) {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><eSocial xmlns=\"http://exemplo.test/evt\">")
               + abertura + QStringLiteral("<ideEvento><tpAmb>2</tpAmb></ideEvento></x>");
    };
    const QString id = QStringLiteral("ID1123456780000002024030514070900007");
    // ok says whether an element with the Id was found, and the kind says whether the matrix knows
    // it for that version. An S-2240 under a 2.x layout thus gives ok true with teErro, while a
    // lower-case id or single quotes give ok false with teNaoIdentificado. A prefix or another
    // attribute before the Id counts as found but not known.
    struct Caso {
        const char* nome;
        QString xml;
        TVersaoQuillon versao;
        TTipoEvento tipo;
        bool ok;
    } casos[] = {
        {"S-2240 assinado", evento(QStringLiteral("<evtExpRisco Id=\"%1\">").arg(id)) + assinatura + QStringLiteral("</eSocial>"),
         TVersaoQuillon::veS01_02_00, TTipoEvento::teS2240, true},
        {"S-2240 sem assinatura", evento(QStringLiteral("<evtExpRisco Id=\"%1\">").arg(id)) + QStringLiteral("</eSocial>"),
         TVersaoQuillon::veS01_00_00, TTipoEvento::teS2240, true},
        {"quebras em volta do nome", evento(QStringLiteral("<\n  evtMonit\r\n\tId=\"%1\">").arg(id)),
         TVersaoQuillon::veS01_03_00, TTipoEvento::teS2220, true},
        {"S-2240 num leiaute 2.x", evento(QStringLiteral("<evtExpRisco Id=\"%1\">").arg(id)) + assinatura,
         TVersaoQuillon::ve02_05_00, TTipoEvento::teErro, true},
        {"S-2221 antes do seu leiaute", evento(QStringLiteral("<evtToxic Id=\"%1\">").arg(id)),
         TVersaoQuillon::veS01_01_00, TTipoEvento::teErro, true},
        {"S-1220", evento(QStringLiteral("<evtInfoIR Id=\"%1\">").arg(id)) + assinatura,
         TVersaoQuillon::veS01_02_00, TTipoEvento::teErro, true},
        {"prefixo", evento(QStringLiteral("<q:evtMonit Id=\"%1\">").arg(id)),
         TVersaoQuillon::veS01_02_00, TTipoEvento::teErro, true},
        {"outro atributo antes", evento(QStringLiteral("<evtMonit xmlns=\"x\" Id=\"%1\">").arg(id)),
         TVersaoQuillon::veS01_02_00, TTipoEvento::teErro, true},
        {"id minusculo", evento(QStringLiteral("<evtMonit id=\"%1\">").arg(id)) + assinatura,
         TVersaoQuillon::veS01_02_00, TTipoEvento::teNaoIdentificado, false},
        {"aspas simples", evento(QStringLiteral("<evtMonit Id='%1'>").arg(id)),
         TVersaoQuillon::veS01_02_00, TTipoEvento::teNaoIdentificado, false},
        {"sem elemento", QStringLiteral("Id=\"%1\"").arg(id),
         TVersaoQuillon::veS01_02_00, TTipoEvento::teNaoIdentificado, false},
        {"elemento vazio", QStringLiteral("< Id=\"%1\">").arg(id),
         TVersaoQuillon::veS01_02_00, TTipoEvento::teNaoIdentificado, false},
        {"texto vazio", QString(), TVersaoQuillon::veS01_02_00, TTipoEvento::teNaoIdentificado, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Preset to the wrong value, so that the call has to write it on success and on failure
        // alike.
        bool ok = !c.ok;
        EXPECT_EQ(StringXMLToTipoEvento(ok, c.xml, c.versao), c.tipo);
        EXPECT_EQ(ok, c.ok);
    }
}
