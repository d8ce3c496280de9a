/*
 * Turns the schema validator's English refusals into Portuguese sentences. MensagensDeSchema
 * splits the text into lines and hands each one to MensagemDeSchema, which separates the element,
 * the optional attribute and the reason, then tries the known reasons from top to bottom, the
 * first match giving the answer. The helpers pull names and quoted values out of the reason and
 * put the field's label in front. Matching rests on libxml2's English wording, so a reason worded
 * otherwise gets one of the general answers at the end.
 */
#include "fis_schema_mensagens.h"

#include <QRegularExpression>
#include <QStringList>

namespace fiscal::events {

namespace {

// Cuts everything up to the last closing brace, so "{ns}nmCtt" gives "nmCtt"; a name without a
// namespace is only trimmed.
QString nomeLocal(const QString& qualificado)
{
    const qsizetype fim = qualificado.lastIndexOf(QLatin1Char('}'));
    return (fim >= 0 ? qualificado.mid(fim + 1) : qualificado).trimmed();
}

// A null rotulo and an unknown element both fall back to the bare name: nmCtt gives "campo nmCtt",
// or "campo Nome (nmCtt)" when the label is "Nome".
QString campo(const QString& elemento, TRotuloDoCampo rotulo)
{
    const QString r = rotulo ? rotulo(elemento) : QString();
    return r.isEmpty() ? QStringLiteral("campo ") + elemento
                       : QStringLiteral("campo ") + r + QStringLiteral(" (") + elemento + QLatin1Char(')');
}

// The elements a "Expected is ( ... )" lists, by their local names.
QStringList esperados(const QString& texto)
{
    // Takes both wordings: "Expected is ( {ns}a )" gives a, and "Expected is one of ( {ns}a, {ns}b
    // )" gives a and b. The blank after each comma goes in nomeLocal's trim.
    static const QRegularExpression lista(QStringLiteral("Expected is(?: one of)? \\( ([^)]*) \\)"));
    const QRegularExpressionMatch m = lista.match(texto);
    QStringList nomes;
    if (!m.hasMatch()) return nomes;
    for (const QString& n : m.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts)) nomes << nomeLocal(n);
    return nomes;
}

// Returns the first capture as text, a number or a quoted value alike, so padrao needs one group;
// no match and an empty capture both come back empty.
QString numero(const QString& texto, const char* padrao)
{
    const QRegularExpressionMatch m = QRegularExpression(QLatin1String(padrao)).match(texto);
    return m.hasMatch() ? m.captured(1) : QString();
}

}  // namespace

QString MensagemDeSchema(const QString& mensagem, TRotuloDoCampo rotulo)
{
    static const QRegularExpression forma(QStringLiteral("^(Linha \\d+|.*, linha \\d+): Element '([^']+)'(?:, attribute '([^']+)')?: (.*)$"));
    const QRegularExpressionMatch m = forma.match(mensagem.trimmed());
    if (!m.hasMatch()) {
        // The validator's own lines of another form are told by their line
        // alone; the lines of our own (a schema that is missing) go as they are.
        static const QRegularExpression doValidador(QStringLiteral("^(?:.*, )?[Ll]inha (\\d+): "));
        const QRegularExpressionMatch v = doValidador.match(mensagem.trimmed());
        if (v.hasMatch()) return QStringLiteral("conteúdo recusado pelo leiaute do evento (linha %1)").arg(v.captured(1));
        return mensagem.trimmed();
    }
    const QString elemento = nomeLocal(m.captured(2));
    const QString texto = m.captured(4);
    const QString valor = numero(texto, "[Tt]he value '([^']*)'");

    // A required child that is missing is told by the child's name.
    if (texto.startsWith(QLatin1String("Missing child element"))) {
        const QStringList faltam = esperados(texto);
        if (!faltam.isEmpty())
            return campo(faltam.first(), rotulo) + QStringLiteral(": não informado (obrigatório em ") + elemento
                   + QLatin1Char(')');
        return campo(elemento, rotulo) + QStringLiteral(": falta um campo obrigatório");
    }
    // The validator names the element it met, though the gap may lie before it, so the first
    // expected name is told instead; without a list the element met is named.
    if (texto.startsWith(QLatin1String("This element is not expected"))) {
        const QStringList faltam = esperados(texto);
        if (!faltam.isEmpty())
            return campo(faltam.first(), rotulo) + QStringLiteral(": não informado, ou fora da ordem do leiaute");
        return campo(elemento, rotulo) + QStringLiteral(": não previsto neste ponto do leiaute");
    }
    // An empty value is told as not filled in rather than too short; "ab" against a minimum of 3
    // asks for at least 3 characters.
    if (texto.contains(QLatin1String("[facet 'minLength']"))) {
        const QString minimo = numero(texto, "minimum length of '(\\d+)'");
        if (valor.isEmpty()) return campo(elemento, rotulo) + QStringLiteral(": não informado");
        return campo(elemento, rotulo) + QStringLiteral(": precisa ter pelo menos %1 caracteres").arg(minimo);
    }
    if (texto.contains(QLatin1String("[facet 'maxLength']")))
        return campo(elemento, rotulo)
               + QStringLiteral(": tem mais de %1 caracteres").arg(numero(texto, "maximum length of '(\\d+)'"));
    if (texto.contains(QLatin1String("[facet 'length']")))
        return campo(elemento, rotulo)
               + QStringLiteral(": precisa ter %1 caracteres").arg(numero(texto, "allowed length of '(\\d+)'"));
    if (texto.contains(QLatin1String("[facet 'pattern']")))
        return campo(elemento, rotulo)
               + (valor.isEmpty() ? QStringLiteral(": não informado")
                                  : QStringLiteral(": o valor \"%1\" não está no formato exigido").arg(valor));
    if (texto.contains(QLatin1String("[facet 'enumeration']")))
        return campo(elemento, rotulo) + QStringLiteral(": o valor \"%1\" não é um dos permitidos").arg(valor);
    if (texto.contains(QLatin1String("[facet 'minInclusive']")) || texto.contains(QLatin1String("[facet 'minExclusive']")))
        return campo(elemento, rotulo) + QStringLiteral(": o valor \"%1\" está abaixo do mínimo").arg(valor);
    if (texto.contains(QLatin1String("[facet 'maxInclusive']")) || texto.contains(QLatin1String("[facet 'maxExclusive']")))
        return campo(elemento, rotulo) + QStringLiteral(": o valor \"%1\" está acima do máximo").arg(valor);
    if (texto.contains(QLatin1String("[facet 'totalDigits']")) || texto.contains(QLatin1String("[facet 'fractionDigits']")))
        return campo(elemento, rotulo) + QStringLiteral(": o valor \"%1\" tem dígitos demais").arg(valor);
    // Here the value opens the reason, without "The value" before it, so valor is empty and v is
    // read by its own pattern.
    if (texto.contains(QLatin1String("is not a valid value of the atomic type"))) {
        const QString v = numero(texto, "^'([^']*)' is not a valid value");
        return campo(elemento, rotulo)
               + (v.isEmpty() ? QStringLiteral(": não informado") : QStringLiteral(": o valor \"%1\" é inválido").arg(v));
    }
    if (!m.captured(3).isEmpty())
        return campo(elemento, rotulo) + QStringLiteral(": o atributo %1 foi recusado pelo leiaute").arg(m.captured(3));
    return campo(elemento, rotulo) + QStringLiteral(": recusado pelo leiaute do evento");
}

QString MensagensDeSchema(const QString& texto, TRotuloDoCampo rotulo)
{
    QStringList linhas;
    for (const QString& l : texto.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString m = MensagemDeSchema(l, rotulo);
        // Compared after translation: an empty value refused by both minLength and pattern gives
        // the field's "não informado" once, at its first place. Field messages carry no line
        // number, so equal refusals from different lines merge too.
        if (!m.isEmpty() && !linhas.contains(m)) linhas << m;
    }
    return linhas.join(QLatin1Char('\n'));
}

}  // namespace fiscal::events
