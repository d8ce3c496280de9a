/*
 * Turns a database error into Portuguese text that a form can show. The message of the error is
 * matched against regular expressions that pull out table, column or trigger names, and a fixed
 * map gives each known table a phrase with its article. referentialMessage tries the empty-column
 * case first, then the four exception names, and returns an empty string for anything else. The
 * map and the expressions are function-local statics, built on first use and only read afterwards.
 */
#include "table/referential_message.h"

#include "db/database.h"

#include <QHash>
#include <QRegularExpression>

namespace fiscal::core {

namespace {

// Keys are upper case because lookups compare exactly. Each phrase starts with a lower-case
// article and a space: the messages insert it in mid-sentence, and ofThe joins "d" to that
// article, so a new entry must keep this form.
const QHash<QString, QString>& descriptions()
{
    static const QHash<QString, QString> d = {
        {QStringLiteral("ABATIMENTO"), QStringLiteral("o abatimento")},
        {QStringLiteral("ACESSOEMPRESA"), QStringLiteral("o acesso do usuário à empresa")},
        {QStringLiteral("ACF_ENTRADA"), QStringLiteral("o acumulado das entradas por código fiscal")},
        {QStringLiteral("ACF_SAIDA"), QStringLiteral("o acumulado das saídas por código fiscal")},
        {QStringLiteral("ACF_SERVICO"), QStringLiteral("o acumulado dos serviços por código fiscal")},
        {QStringLiteral("APURACAO_ALIQ_ENTRADA"), QStringLiteral("a apuração das entradas por alíquota")},
        {QStringLiteral("APURACAO_ALIQ_SAIDA"), QStringLiteral("a apuração das saídas por alíquota")},
        {QStringLiteral("APURACAO_ALIQ_SERVICO"), QStringLiteral("a apuração dos serviços por alíquota")},
        {QStringLiteral("APURACAO_ENTRADA"), QStringLiteral("a apuração das entradas")},
        {QStringLiteral("APURACAO_IMPOSTO"), QStringLiteral("a apuração do imposto")},
        {QStringLiteral("APURACAO_IMPOSTO_MES"), QStringLiteral("a apuração mensal do imposto")},
        {QStringLiteral("APURACAO_SAIDA"), QStringLiteral("a apuração das saídas")},
        {QStringLiteral("APURACAO_SERVICO"), QStringLiteral("a apuração dos serviços")},
        {QStringLiteral("CENTRO_CUSTO"), QStringLiteral("o centro de custo da empresa")},
        {QStringLiteral("CODIGO_FISCAL"), QStringLiteral("o código fiscal (CFOP)")},
        {QStringLiteral("CONFIGURACAO_CODIGO_FISCAL"),
         QStringLiteral("a configuração contábil do código fiscal na empresa")},
        {QStringLiteral("CONFIGURACAO_SERVICO"), QStringLiteral("a configuração contábil do serviço na empresa")},
        {QStringLiteral("CONTADOR"), QStringLiteral("o contador")},
        {QStringLiteral("DEPENDENTE"), QStringLiteral("o dependente")},
        {QStringLiteral("DETALHE_COD_FISCAL"), QStringLiteral("o detalhamento do código fiscal")},
        {QStringLiteral("DMA"), QStringLiteral("a DMA")},
        {QStringLiteral("DMA_ESTOQUE"), QStringLiteral("o estoque da DMA")},
        {QStringLiteral("DME"), QStringLiteral("a DME")},
        {QStringLiteral("ECF"), QStringLiteral("o equipamento emissor de cupom fiscal (ECF)")},
        {QStringLiteral("ECF_SALDO"), QStringLiteral("o saldo do ECF")},
        {QStringLiteral("EMPRESA"), QStringLiteral("a empresa")},
        {QStringLiteral("FAIXA_TABELA"), QStringLiteral("a faixa da tabela")},
        {QStringLiteral("FILIAL"), QStringLiteral("o estabelecimento (filial)")},
        {QStringLiteral("FILIAL_ACESSO"), QStringLiteral("o acesso do usuário ao estabelecimento")},
        {QStringLiteral("FILIAL_DADOS"), QStringLiteral("os dados do estabelecimento")},
        {QStringLiteral("IMPOSTO"), QStringLiteral("o imposto")},
        {QStringLiteral("IMPOSTO_CODIGO_FISCAL"), QStringLiteral("o imposto do código fiscal")},
        {QStringLiteral("IMPOSTO_CONTABIL"), QStringLiteral("a configuração contábil do imposto")},
        {QStringLiteral("IMPOSTO_REGIME"), QStringLiteral("o imposto do regime tributário")},
        {QStringLiteral("INFAZ"), QStringLiteral("a inspetoria fazendária (INFAZ)")},
        {QStringLiteral("ITEM_ENTRADA"), QStringLiteral("o item (PIS/COFINS) da nota de entrada")},
        {QStringLiteral("ITEM_LANCAMENTO_ENTRADA"), QStringLiteral("o imposto do lançamento de entrada")},
        {QStringLiteral("ITEM_LANCAMENTO_SAIDA"), QStringLiteral("o imposto do lançamento de saída")},
        {QStringLiteral("ITEM_LANCAMENTO_SERVICO"), QStringLiteral("o imposto do serviço prestado")},
        {QStringLiteral("ITEM_LANCAMENTO_SERVICO_ENT"), QStringLiteral("o imposto do serviço tomado")},
        {QStringLiteral("ITEM_SAIDA"), QStringLiteral("o item (PIS/COFINS) da nota de saída")},
        {QStringLiteral("ITEM_SERVICO"), QStringLiteral("o item do serviço prestado")},
        {QStringLiteral("ITEM_SERVICO_ENT"), QStringLiteral("o item do serviço tomado")},
        {QStringLiteral("LANCAMENTO_ENTRADA"), QStringLiteral("o lançamento de entrada")},
        {QStringLiteral("LANCAMENTO_SAIDA"), QStringLiteral("o lançamento de saída")},
        {QStringLiteral("LANCAMENTO_SERVICO"), QStringLiteral("o lançamento de serviço prestado")},
        {QStringLiteral("LANCAMENTO_SERVICO_ENT"), QStringLiteral("o lançamento de serviço tomado")},
        {QStringLiteral("LANCAMENTO_SERVICO_ENT_RATEIO"), QStringLiteral("o rateio do serviço tomado")},
        {QStringLiteral("LANCAMENTO_SERVICO_RATEIO"), QStringLiteral("o rateio do serviço prestado")},
        {QStringLiteral("LIVRO_FISCAL"), QStringLiteral("o livro fiscal")},
        {QStringLiteral("MUNICIPIO"), QStringLiteral("o município")},
        {QStringLiteral("OUTRA_RECEITA"), QStringLiteral("a outra receita")},
        {QStringLiteral("OUTRO_DEB_CRE"), QStringLiteral("os outros débitos e créditos")},
        {QStringLiteral("PARAMETRO_FILIAL"), QStringLiteral("os parâmetros do estabelecimento")},
        {QStringLiteral("PARCELA_IMOBILIZADO"), QStringLiteral("a parcela do imobilizado")},
        {QStringLiteral("PARCELA_SERVICO"), QStringLiteral("a parcela do serviço")},
        {QStringLiteral("PROPRIEDADE_EMPRESA"), QStringLiteral("a propriedade da empresa")},
        {QStringLiteral("RCF_ENTRADA"), QStringLiteral("o resumo das entradas por código fiscal")},
        {QStringLiteral("RCF_SAIDA"), QStringLiteral("o resumo das saídas por código fiscal")},
        {QStringLiteral("REGIME_TRIBUTARIO"), QStringLiteral("o regime tributário")},
        {QStringLiteral("REPRESENTANTE"), QStringLiteral("a pessoa (cliente/fornecedor)")},
        {QStringLiteral("SALDO_FILIAL"), QStringLiteral("o saldo do estabelecimento")},
        {QStringLiteral("SALDO_INICIAL"), QStringLiteral("o saldo inicial")},
        {QStringLiteral("SITUACAO_APURACAO"), QStringLiteral("a situação da apuração")},
        {QStringLiteral("SITUACAO_IMPOSTO"), QStringLiteral("a situação do imposto")},
        {QStringLiteral("TABELA"), QStringLiteral("a tabela")},
        {QStringLiteral("TABELA_FATOR"), QStringLiteral("a tabela de fator")},
        {QStringLiteral("TABELA_FATOR_FAIXA"), QStringLiteral("a faixa da tabela de fator")},
        {QStringLiteral("UF"), QStringLiteral("a unidade federativa (UF)")},
    };
    return d;
}

// The table a trigger serves: its name after the "TI_", "TU_" or "TD_"
// prefix, cut to 31 characters as the engine keeps names.
QString tableOfTrigger(const QString& trigger)
{
    // The caller passes the name in upper case; dropping three characters takes off the prefix, so
    // "TI_FILIAL" gives "FILIAL".
    const QString cut = trigger.mid(3);
    if (descriptions().contains(cut)) return cut;
    // A cut name is not a key, so each key's trigger name is rebuilt and cut the same way.
    // LANCAMENTO_SERVICO_ENT_RATEIO has 29 characters, 32 with "TI_"; the trigger is then
    // "TI_LANCAMENTO_SERVICO_ENT_RATEI", which matches only after the cut to 31. Two keys with the
    // same first 28 characters could not be told apart here, as the hash has no fixed order.
    for (auto it = descriptions().cbegin(); it != descriptions().cend(); ++it)
        if ((trigger.left(3) + it.key()).left(31) == trigger) return it.key();
    // A table without a description still goes back by name, and tableDescription then words it as
    // "o registro de" plus that name.
    return cut;
}

// "de" joined to the article of a description: "do", "da", "dos", "das".
QString ofThe(const QString& description)
{
    // The space after each article keeps "o " from matching "os " and keeps a word that merely
    // begins with one of these letters from being taken for an article. "a empresa" becomes "da
    // empresa", "os dados do estabelecimento" becomes "dos dados do estabelecimento".
    for (const char* article : {"os ", "as ", "o ", "a "})
        if (description.startsWith(QLatin1String(article))) return QStringLiteral("d") + description;
    return QStringLiteral("de ") + description;
}

}  // namespace

QString tableDescription(const QString& table)
{
    // Trimming and upper-casing let a name in any case, or padded with blanks, find its key.
    const QString key = table.trimmed().toUpper();
    const auto it = descriptions().constFind(key);
    // The fallback also begins with "o ", so ofThe can turn it into "do registro de ..." like a
    // known phrase.
    return it != descriptions().cend() ? *it : QStringLiteral("o registro de %1").arg(key);
}

// Callers tell the two outcomes apart by the result: an empty string means the error is not one of
// these kinds and needs other handling.
QString referentialMessage(const db::Error& error)
{
    // A column that must be filled left empty: the engine's own report
    // ("validation error for column "T"."C", value "*** null ***"") names
    // the table and the column.
    static const QRegularExpression notNull(
        QStringLiteral("validation error for column \"?([A-Z0-9_$]+)\"?\\.\"?([A-Z0-9_$]+)\"?, value \"\\*\\*\\* null \\*\\*\\*\""),
        QRegularExpression::CaseInsensitiveOption);
    // Only the literal "*** null ***" matches, so a validation error about another value goes on
    // to the checks below. For column "EMPRESA"."NOME" the text reads "Não foi possível gravar a
    // empresa: o campo [NOME] deve ser preenchido." Both values go into one arg call, so a percent
    // sign within the first is not taken as a place for the second.
    if (const auto m = notNull.match(error.message()); m.hasMatch())
        return QStringLiteral("Não foi possível gravar %1: o campo [%2] deve ser preenchido.\n"
                              "Preencha-o e grave novamente; os dados digitados foram mantidos.")
            .arg(tableDescription(m.captured(1)), m.captured(2).toUpper());

    // The four flags exclude one another, and the code below relies on exactly one being set once
    // the early return is passed.
    const QString name = error.exceptionName().toUpper();
    const bool childInsert = name == QStringLiteral("ERWIN_CHILD_INSERT_RESTRICT");
    const bool childUpdate = name == QStringLiteral("ERWIN_CHILD_UPDATE_RESTRICT");
    const bool parentDelete = name == QStringLiteral("ERWIN_PARENT_DELETE_RESTRICT");
    const bool parentUpdate = name == QStringLiteral("ERWIN_PARENT_UPDATE_RESTRICT");
    if (!childInsert && !childUpdate && !parentDelete && !parentUpdate) return {};

    // The triggers name the parent and the child table of the rule in the
    // exception's text, in this order, between brackets.
    QString parent, child;
    // Takes two bracketed upper-case names with no other opening bracket between them. Either both
    // tables are found or both stay empty; text with one bracketed name counts as no match.
    static const QRegularExpression tables(QStringLiteral("\\[([A-Z0-9_$]+)\\][^\\[]*\\[([A-Z0-9_$]+)\\]"));
    if (const auto m = tables.match(error.message()); m.hasMatch()) {
        parent = m.captured(1);
        child = m.captured(2);
    }
    // Otherwise the trigger gives the table it serves (a database whose
    // triggers do not name the tables yet).
    static const QRegularExpression trigger(QStringLiteral("trigger '?\"?(T[IUD]_[A-Z0-9_$]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString own;
    // The pattern ignores case, but tableOfTrigger compares with upper-case keys, hence toUpper:
    // "tI_FILIAL" must become "TI_FILIAL" first.
    if (const auto m = trigger.match(error.message()); m.hasMatch()) own = tableOfTrigger(m.captured(1).toUpper());
    // In the child rules the refused row is in the child table, so the trigger's own table can
    // stand in for the child only; the parent then stays unknown and gets the general wording. An
    // insert with parent EMPRESA and child FILIAL gives "Não foi possível gravar o estabelecimento
    // (filial): não está cadastrado(a) a empresa."
    if (childInsert || childUpdate) {
        if (child.isEmpty()) child = own;
        const QString action = childInsert ? QStringLiteral("gravar") : QStringLiteral("alterar");
        QString text = child.isEmpty() ? QStringLiteral("Não foi possível %1 o registro").arg(action)
                                       : QStringLiteral("Não foi possível %1 %2").arg(action, tableDescription(child));
        text += parent.isEmpty() ? QStringLiteral(": um registro relacionado não está cadastrado.")
                                 : QStringLiteral(": não está cadastrado(a) %1.").arg(tableDescription(parent));
        return text + QStringLiteral("\nCadastre o que falta e grave novamente; os dados digitados foram mantidos.");
    }
    // In the parent rules the trigger's own table is the parent, the mirror of the branch above.
    if (parent.isEmpty()) parent = own;
    // The general phrase keeps its article too, since ofThe may be applied to it in the update
    // text.
    const QString what = parent.isEmpty() ? QStringLiteral("o registro") : tableDescription(parent);
    // A delete names the row itself, "excluir a empresa"; an update names its code, "alterar o
    // código da empresa", which needs the joined form.
    QString text = parentDelete ? QStringLiteral("Não foi possível excluir %1").arg(what)
                                : QStringLiteral("Não foi possível alterar o código %1").arg(ofThe(what));
    // The child is known only from the bracketed names, so a message that gave just the trigger
    // ends with the general sentence.
    text += child.isEmpty() ? QStringLiteral(": existem registros que dependem dele.")
                            : QStringLiteral(": existem registros %1 que dependem dele.").arg(ofThe(tableDescription(child)));
    return text;
}

}  // namespace fiscal::core
