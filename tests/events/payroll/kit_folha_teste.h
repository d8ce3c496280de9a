#pragma once
// What every payroll-event test stands on: the component as the screens
// leave it, the one loader of the hand-written documents, the check that a
// generated document signs, passes the government's schema of its layout and
// carries a signature the test CA trusts, and the switch to another layout.
#include "eventos_stub_teste.h"
#include "fis_quillon_eventos_colecao.h"
#include "fis_quillon_eventos_folha.h"
#include "fis_quillon_eventos_tabela.h"
#include "xml/xml_signature.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Documents compared in a failing test are shown as text.
inline void PrintTo(const QString& texto, std::ostream* os) { *os << '"' << texto.toStdString() << '"'; }

namespace fiscal::test {

// The employer of the documents.
inline const QString kCnpjFolha = QStringLiteral("12345678000190");

// The Id of the kit's documents: the employer's CNPJ root at the kit's
// clock, sequence 7.
inline const QString kIdFolha = QStringLiteral("ID1123456780000002024030514070900007");

// A row of the tables of hand-written documents: the file, the layout it
// is written in and what the case fills in the event.
template <typename Evento>
struct CasoGoldenDe {
    const char* arquivo;
    events::TVersaoQuillon layout;
    std::function<void(Evento&)> preencher;
};

// The component with the test company's certificate, the installed
// schemas, the clock of kEmissaoEventos, layout S-1.2, an employer known by
// its CNPJ root, restricted production and nothing saved; every payroll kind
// has its class.
struct ComponenteFolha : ComponenteEventos {
    ComponenteFolha()
    {
        events::TConfiguracoesQuillon& c = quillon.Configuracoes();
        c.Geral().SetVersaoDF(events::TVersaoQuillon::veS01_02_00);
        c.Geral().SetTipoEmpregador(events::TEmpregador::tePessoaJuridica);
        c.Geral().SetSalvar(false);
        c.Arquivos().SetSalvar(false);
        c.WebServices().SetAmbiente(events::TFisTipoAmbiente::taHomologacao);
        events::RegistrarEventosFolha();
    }
};

// The identification every document of the kit carries: the employer's
// application, "1.0", the CNPJ employer.
template <typename Evento>
void IdentificarFolha(Evento& evento, int sequencial = 7)
{
    evento.Sequencial = sequencial;
    evento.ideEvento.ProcEmi = events::TpProcEmi::peAplicEmpregador;
    evento.ideEvento.VerProc = QStringLiteral("1.0");
    evento.ideEmpregador.TpInsc = events::tpTpInsc::tiCNPJ;
    evento.ideEmpregador.NrInsc = kCnpjFolha;
}

// The layout the component's next generation, signing and validation use.
inline void EmLeiaute(ComponenteFolha& componente, events::TVersaoQuillon versao)
{
    componente.quillon.Configuracoes().Geral().SetVersaoDF(versao);
}

// The hand-written document of tests/data/events/payroll, as it is.
inline QString golden(const QString& nome)
{
    return lerTexto(testDataPath(QStringLiteral("events/payroll/") + nome));
}

// What the case tables compare: the text between the element's first
// opening tag and its closing tag; "-" when the document has none.
inline QString TextoDoElemento(const QString& xml, const QString& elemento)
{
    const QString abre = QLatin1Char('<') + elemento + QLatin1Char('>');
    const qsizetype i = xml.indexOf(abre);
    if (i < 0)
        return QStringLiteral("-");
    const qsizetype f = xml.indexOf(QStringLiteral("</") + elemento + QLatin1Char('>'), i);
    return xml.mid(i + abre.size(), f - i - abre.size());
}

// The kind's row of the event's text: the one whose element opens with
// its Id.
inline const events::TLinhaEventoContainer* LinhaDoEvento(const QString& xml)
{
    for (const auto& linha : events::kEventosContainers)
        if (xml.contains(QLatin1Char('<') + QLatin1String(linha.ElementoAssinatura) + QStringLiteral(" Id=\"")))
            return &linha;
    return nullptr;
}

// Signs the generated text with the kind's element, takes the signed text
// in, validates it against the kind's schema of the layout (which must be
// the one it was generated for) and checks the signature against the test
// CA, with one Reference to "#" + Id.
inline ::testing::AssertionResult ValidarEVerificar(events::TQuillonEvento& evento, events::TVersaoQuillon layout)
{
    if (evento.VersaoDF != layout)
        return ::testing::AssertionFailure() << "generated for another layout";
    const events::TLinhaEventoContainer* linha = LinhaDoEvento(evento.XML());
    if (!linha)
        return ::testing::AssertionFailure() << "no kind's element in " << evento.XML().toStdString();
    const QString assinado = evento.Assinar(evento.XML(), QString::fromLatin1(linha->ElementoAssinatura));
    evento.SetXML(assinado);
    try {
        evento.Validar(linha->Schema);
    } catch (const events::EFisQuillonException&) {
        return ::testing::AssertionFailure() << evento.ErroValidacaoCompleto().toStdString();
    }
    const auto verificacao = xml::verifyEnveloped(assinado.toUtf8(), {testPki().caPem});
    if (!verificacao.valid)
        return ::testing::AssertionFailure() << "signature: " << verificacao.message.toStdString();
    if (assinado.count(QStringLiteral("<Reference ")) != 1 ||
        !assinado.contains(QStringLiteral("<Reference URI=\"#") + evento.Id + QStringLiteral("\"")))
        return ::testing::AssertionFailure() << "not one Reference to #" << evento.Id.toStdString();
    return ::testing::AssertionSuccess();
}

// One row of a table of hand-written documents: the event generated in
// the row's layout with the kit's identification and what the row fills in
// is the document as it is, without alerts, with the kit's Id, and it signs
// and validates.
template <typename Evento>
void ConferirGolden(const CasoGoldenDe<Evento>& caso)
{
    SCOPED_TRACE(caso.arquivo);
    ComponenteFolha comp;
    EmLeiaute(comp, caso.layout);
    Evento evento(&comp.quillon);
    IdentificarFolha(evento);
    caso.preencher(evento);
    ASSERT_TRUE(evento.GerarXML());
    EXPECT_EQ(evento.XML(), golden(QString::fromLatin1(caso.arquivo)));
    EXPECT_EQ(evento.Alertas(), QString());
    EXPECT_EQ(evento.Id, kIdFolha);
    EXPECT_TRUE(ValidarEVerificar(evento, caso.layout));
}

}  // namespace fiscal::test
