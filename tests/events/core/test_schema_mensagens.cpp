// The validator's refusals as the user reads them: the field by its
// Portuguese label and element, the reason in Portuguese, never the
// validator's English.
#include "fis_schema_mensagens.h"

#include <gtest/gtest.h>

using namespace fiscal::events;

namespace {

// Serves as the label lookup handed to both message functions. An element it doesn't know yields
// an empty string, and the expected text then carries the bare name: "campo tpAmb" rather than
// "campo CPF do contato (cpfCtt)".
QString rotulo(const QString& elemento)
{
    if (elemento == QLatin1String("cpfCtt")) return QStringLiteral("CPF do contato");
    if (elemento == QLatin1String("nmCtt")) return QStringLiteral("Contato");
    return {};
}

TEST(MensagensDeSchema, CadaFormaDoValidadorEmPortugues)
{
    // The validator writes element names with their namespace in braces; no expected text keeps
    // it. arg() replaces every %1, so one call fills both names in the messages that have two.
    const QString ns = QStringLiteral("{http://www.reinf.esocial.gov.br/schemas/evtInfoContribuinte/v2_01_02}");
    struct Caso {
        QString doValidador;
        QString esperado;
    };
    // Order matters: the assertion after the loop uses entries 0 and 2 by index. In the first two
    // cases the field reported is the expected child, cpfCtt, not the element the validator names
    // (contato, email). An empty value under minLength reads as not filled in, while maxLength
    // reports the limit, 70, and not the actual length, 71. A parser error keeps only its line
    // number, 7, and the last text, which lacks the "Linha N:" form, must come back unchanged.
    const Caso casos[] = {
        {QStringLiteral("Linha 1: Element '%1contato': Missing child element(s). Expected is ( %1cpfCtt ).").arg(ns),
         QStringLiteral("campo CPF do contato (cpfCtt): não informado (obrigatório em contato)")},
        {QStringLiteral("Linha 1: Element '%1email': This element is not expected. Expected is ( %1cpfCtt ).").arg(ns),
         QStringLiteral("campo CPF do contato (cpfCtt): não informado, ou fora da ordem do leiaute")},
        {QStringLiteral("Linha 1: Element '%1nmCtt': [facet 'minLength'] The value '' has a length of '0'; this "
                        "underruns the allowed minimum length of '1'.").arg(ns),
         QStringLiteral("campo Contato (nmCtt): não informado")},
        {QStringLiteral("Linha 1: Element '%1nmCtt': [facet 'maxLength'] The value 'xxx' has a length of '71'; this "
                        "exceeds the allowed maximum length of '70'.").arg(ns),
         QStringLiteral("campo Contato (nmCtt): tem mais de 70 caracteres")},
        {QStringLiteral("Linha 1: Element '%1cpfCtt': [facet 'pattern'] The value '123' is not accepted by the "
                        "pattern '\\d{11}'.").arg(ns),
         QStringLiteral("campo CPF do contato (cpfCtt): o valor \"123\" não está no formato exigido")},
        {QStringLiteral("Linha 3: Element '%1tpAmb': [facet 'enumeration'] The value '3' is not an element of the set "
                        "{'1', '2'}.").arg(ns),
         QStringLiteral("campo tpAmb: o valor \"3\" não é um dos permitidos")},
        {QStringLiteral("Linha 3: Element '%1vlrBruto': 'abc' is not a valid value of the atomic type "
                        "'xs:decimal'.").arg(ns),
         QStringLiteral("campo vlrBruto: o valor \"abc\" é inválido")},
        {QStringLiteral("Linha 7: Start tag expected, '<' not found"),
         QStringLiteral("conteúdo recusado pelo leiaute do evento (linha 7)")},
        {QStringLiteral("arquivo de schema não encontrado: /x/evtInfoContribuinte-v2_01_02.xsd"),
         QStringLiteral("arquivo de schema não encontrado: /x/evtInfoContribuinte-v2_01_02.xsd")},
    };
    for (const Caso& c : casos) {
        // EXPECT_EQ doesn't stop the loop, so the trace tells which validator text produced each
        // failure.
        SCOPED_TRACE(c.doValidador.toStdString());
        EXPECT_EQ(MensagemDeSchema(c.doValidador, rotulo), c.esperado);
    }
    // The lines of one validation, each once.
    EXPECT_EQ(MensagensDeSchema(casos[0].doValidador + QLatin1Char('\n') + casos[0].doValidador + QLatin1Char('\n')
                                    + casos[2].doValidador,
                                rotulo),
              casos[0].esperado + QLatin1Char('\n') + casos[2].esperado);
}

}  // namespace
