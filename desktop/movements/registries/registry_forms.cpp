/*
 * Sets up the registry forms for bracket tables, factor tables, CFOPs, taxes, regimes and fiscal
 * books, plus two registries given purely as descriptions. Each form's constructor names the
 * master table, declares its fields and required columns, then has describeDetail build the
 * select, insert, update and delete statements of its detail query. The detail grid ties that
 * query to the master through link columns, so those names must agree in the grid's links, the
 * where clause and the key list. Rules that run later, such as defaults for new rows or work
 * around a save, are hooks and overrides set on top of this.
 */
#include "registry_forms.h"

#include "fiscal/dm_fiscal.h"
#include "registries/registry_fields.h"
#include "settings/sys_control.h"

#include <QDate>

#include <map>

namespace fiscal::movements {

using core::DataEntryForm;
using core::DetailGrid;
using core::FieldType;
using core::FormContext;
using core::TDataSet;

namespace values {

// Each entry is a code, an equals sign and a label. The code is not the position: "99=Outro"
// stands at index 18, so an entry has to be found by its code.
const QStringList& taxKinds()
{
    // The list is built on the first call and kept for the life of the program, so the returned
    // reference stays valid. The accented labels are narrow literals that QString reads as UTF-8,
    // so the source must stay in that encoding.
    static const QStringList v{
        "00=ICMS SUBST.", "01=DIF. ALÍQUOTA", "02=ICMS Normal", "03=IPI", "04=COFINS", "05=SIMPLES", "06=ISS",
        "07=IRRF", "08=IRPJ", "09=CONT. SOCIAL", "10=SIMBAHIA", "11=IRPF", "12=PIS FATURAMENTO",
        "13=ANTECIPACAO ICMS", "14=INSS - PREVIDÊNCIA", "15=ISS SERVIÇO TOMADO", "16=CSLL/PIS/COFINS",
        "17=SIMPLES NACIONAL", "99=Outro"};
    return v;
}

// One-digit codes, with a gap between 5 and 9: "9=Nenhum" is the seventh entry, at index 6.
const QStringList& taxShownIn()
{
    static const QStringList v{"0=Todos", "1=Entradas", "2=Saídas", "3=Serviços", "4=Entradas e Saídas",
                               "5=Serviços Tomados", "9=Nenhum"};
    return v;
}

// The codes here are letters, so nothing may convert them to a number.
const QStringList& periodKinds()
{
    static const QStringList v{"D=Decendial", "Q=Quinzenal", "M=Mensal", "T=Trimestral"};
    return v;
}

// Codes 00 to 06 match their positions, but "99=Outro" is at index 7.
const QStringList& bookKinds()
{
    static const QStringList v{"00=Registro de Entrada", "01=Registro de Saída", "02=Registro de Serviço",
                               "03=Apuração ICMS Normal", "04=Apuração ICMS Subst.", "05=Apuração IPI",
                               "06=Livro Especial de Crédito", "99=Outro"};
    return v;
}

const QStringList& regimeKinds()
{
    static const QStringList v{"00=Microempresa", "01=Lucro Presumido", "02=Lucro Real", "03=Estimativa",
                               "04=Pequeno Porte", "99=Outra"};
    return v;
}

const QStringList& stateFederalKinds()
{
    static const QStringList v{"00=Normal", "01=Simbahia", "02=Simples", "03=Pequeno Porte", "04=Microempresa",
                               "99=Outra"};
    return v;
}

// The one list of two-digit codes here without a 99 entry; its catch-all is "11=OUTROS", in the
// middle. Codes 12 and 13 follow it, so new classes go at the end without renumbering.
const QStringList& fiscalClasses()
{
    static const QStringList v{"00=COMPRA/VENDA", "01=COMPRA/VENDA IMOB.", "02=AQUIS. MAT. USO CONSUMO",
                               "03=TRANSFERÊNCIA", "04=TRANSF. IMOB.", "05=TRANSF. MAT. USO CONSUMO",
                               "06=DEVOLUÇÃO", "07=TRANSPORTE", "08=ENERGIA ELÉTRICA", "09=COMUNICAÇÃO",
                               "10=ENTRADA/SAÍDA INSUMOS", "11=OUTROS", "12=COMBUSTIVEL", "13=MATERIA PRIMA"};
    return v;
}

}  // namespace values

namespace {

using registry::addFields;

// The type of a detail column; the grid's fields are declared before the
// first read, so a record without rows still types what is typed in it.
FieldType columnType(const QString& c)
{
    // These exact names are tested before the prefixes below. FX_EXERCICIO also starts with FX_
    // and would become a BCD number if the prefix test came first.
    static const QStringList dates{"FX_EXERCICIO", "IR_VIGORA"};
    static const QStringList texts{"ID_RECEITA", "ID_CODIGO_FISCAL", "IR_PERIODO"};
    if (dates.contains(c)) return FieldType::Date;
    // The CC_ and IC_ columns are descriptions and posting histories, so the whole prefix counts
    // as text.
    if (texts.contains(c) || c.startsWith(QLatin1String("CC_")) || c.startsWith(QLatin1String("IC_")))
        return FieldType::String;
    if (c.startsWith(QLatin1String("FX_"))) return FieldType::BCD;
    // What is left is an integer: keys, account numbers and the books' LV_ columns. A new text or
    // date column must be added to the lists above, or it ends up here.
    return FieldType::Integer;
}

// The grid's heading of a detail column.
QString columnLabel(const QString& c)
{
    // One map serves the details of all the forms, so a column name has the same heading wherever
    // it appears. Different columns may share a heading, as ID_FAIXA and ID_TABELA_FATOR_FAIXA do.
    static const std::map<QString, QString> labels{
        {"ID_FAIXA", "Faixa"}, {"FX_EXERCICIO", "Exercício"}, {"FX_INICIAL", "Inicial"}, {"FX_FINAL", "Final"},
        {"FX_PERCENTUAL", "Percentual"}, {"FX_VALOR", "Valor"}, {"FX_IRPJ", "IRPJ"}, {"FX_CSLL", "CSLL"},
        {"FX_COFINS", "COFINS"}, {"FX_PIS", "PIS"}, {"FX_INSS", "INSS"}, {"FX_ICMS", "ICMS"}, {"FX_IPI", "IPI"},
        {"FX_ISS", "ISS"}, {"FX_VALOR_DEDUZIR", "Valor a deduzir"}, {"ID_TABELA_FATOR_FAIXA", "Faixa"},
        {"ID_TABELA", "Tabela"}, {"ID_IMPOSTO", "Imposto"}, {"IR_VIGORA", "Vigora"}, {"ID_RECEITA", "Receita"},
        {"IR_PERIODO", "Período"}, {"ID_FORMULA", "Fórmula"}, {"IR_DEPENDE", "Ordem"},
        {"IR_VENCIMENTO", "Vencimento"}, {"ID_TABELA_2", "Tabela 2"}, {"ID_TABELA_FATOR", "Tabela de fatores"},
        {"ID_CONFIGURACAO_CONTABIL", "Configuração"}, {"ID_PLANO_DEBITO", "Débito"},
        {"ID_PLANO_DEBITO_APRAZO", "Débito a prazo"}, {"ID_PLANO_CREDITO", "Crédito"},
        {"ID_PLANO_CREDITO_APRAZO", "Crédito a prazo"}, {"CC_DESCRICAO_CONFIGURACAO", "Descrição"},
        {"ID_PLANO_CREDITO_APURACAO", "Crédito apuração"}, {"ID_PLANO_DEBITO_APURACAO", "Débito apuração"},
        {"CC_DEBITO_HISTORICO", "Histórico débito"}, {"CC_DEBITO_HISTORICO_APRAZO", "Histórico débito a prazo"},
        {"CC_CREDITO_HISTORICO", "Histórico crédito"}, {"CC_CREDITO_HISTORICO_APRAZO", "Histórico crédito a prazo"},
        {"IC_DEBITO_HISTORICO", "Histórico débito"}, {"IC_CREDITO_HISTORICO", "Histórico crédito"},
        {"IC_APURACAO_HISTORICO", "Histórico apuração"},
        {"LV_ANO", "Ano"}, {"LV_PAGINA", "Página"}, {"LV_NUMERO", "Número"}, {"LV_INICIAL", "Inicial"}};
    const auto it = labels.find(c);
    if (it != labels.end()) return it->second;
    // The books' numbering by month: LV_MES_01 to LV_MES_12.
    static const char* const months[] = {"Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho",
                                         "Julho", "Agosto", "Setembro", "Outubro", "Novembro", "Dezembro"};
    if (c.startsWith(QLatin1String("LV_MES_"))) {
        bool ok = false;
        // The month is what follows the seven characters of the prefix: LV_MES_03 gives 3 and so
        // months[2], "Março". A suffix that is no number, or lies outside 1 to 12, falls through
        // to the bare column name.
        const int m = c.mid(7).toInt(&ok);
        if (ok && m >= 1 && m <= 12) return QString::fromUtf8(months[m - 1]);
    }
    // A column without a heading shows its own name instead of a blank one.
    return c;
}

// The statements of a detail: columns listed once, keyed by the old values
// of the key columns.
void describeDetail(core::TDetailQuery& q, const QString& table, const QStringList& columns, const QStringList& keys,
                    const QString& where, const QString& order)
{
    // The three lists become the set clause, the key condition and the insert's parameters.
    // Columns and params are filled in the same order, which is what pairs each value with its
    // column in the insert.
    QStringList sets, keyed, params;
    for (const auto& c : columns) {
        params << QLatin1Char(':') + c;
        // Key columns stay out of the set clause, so an update never rewrites a row's key. At
        // least one column must lie outside the keys, or the set clause would be empty.
        if (!keys.contains(c)) sets << c + QStringLiteral(" = :") + c;
    }
    // The OLD_ parameters find the row by its key as it was read. For IMPOSTO_CONTABIL the
    // condition reads "where ID_EMPRESA = :OLD_ID_EMPRESA and ID_IMPOSTO = :OLD_ID_IMPOSTO".
    for (const auto& k : keys) keyed << k + QStringLiteral(" = :OLD_") + k;
    const QString key = QStringLiteral(" where ") + keyed.join(QStringLiteral(" and "));
    q.selectText = QStringLiteral("select %1 from %2 where %3 order by %4").arg(columns.join(", "), table, where, order);
    q.insertSql = QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns.join(", "), params.join(", "));
    q.modifySql = QStringLiteral("update %1 set %2").arg(table, sets.join(", ")) + key;
    q.deleteSql = QStringLiteral("delete from %1").arg(table) + key;
    // Earlier fields are dropped first, so describing a query again does not declare its columns
    // twice.
    q.clearFields();
    for (const auto& c : columns) q.addField(c, columnType(c), columnLabel(c));
}

// The shares of a bracket. The list decides which edits recompute the percentage, which values are
// added up and which columns of a new bracket start at zero, so a new share column has to be added
// here as well as to the detail's columns.
const QStringList kShares{"FX_IRPJ", "FX_CSLL", "FX_COFINS", "FX_PIS", "FX_INSS", "FX_ICMS", "FX_IPI", "FX_ISS"};

// Keeps FX_PERCENTUAL in step with the shares while a bracket is edited. The handler refers to the
// query itself, so the query must stay at the same address as long as the handler is set.
void bracketRule(core::TDetailQuery& q)
{
    q.onFieldChange = [&q](core::TField& f) {
        // Changes outside editing are ignored, so a stored percentage is not recomputed.
        // FX_PERCENTUAL is not among the shares, so writing it below cannot set off another round.
        if (!kShares.contains(f.fieldName(), Qt::CaseInsensitive) || !q.isEditing()) return;
        // Without a positive share there is no result, and a percentage typed by hand is left as
        // it is.
        if (const auto p = BracketPercentage(q)) q.fieldByName("FX_PERCENTUAL").setValue(*p);
    };
}

// Supplies the company for detail links that have no master column to copy it from, as for CFOPs
// and taxes, whose master records carry no company.
std::function<db::Value()> currentCompany(const FormContext& c)
{
    // The company is copied when the form is built, so the function does not depend on the context
    // object and does not follow a later change of company. Without a control object it gives a
    // null value rather than a company number nobody chose.
    const bool chosen = c.control != nullptr;
    const int company = c.working.company;
    return [chosen, company] { return chosen ? db::Value(company) : db::Value(); };
}

}  // namespace

// Adds up the shares of a bracket, leaving ISS out of the sum. With IRPJ 4, CSLL 3.5 and ISS 5 the
// result is 7.5. It returns nothing when no share is above zero.
std::optional<Currency> BracketPercentage(const TDataSet& bracket)
{
    bool any = false;
    Currency sum;
    for (const auto& name : kShares) {
        const core::TField* f = bracket.findField(name);
        // A share that is missing from the dataset or null is skipped, so the function also works
        // on a dataset with only some of these columns.
        if (!f || f->isNull()) continue;
        const Currency v = f->value().toCurrency();
        // ISS counts here although it is not added below: a bracket with ISS 5 alone gives 0, not
        // an empty result.
        if (v > Currency()) any = true;
        if (name != QLatin1String("FX_ISS")) sum = sum + v;
    }
    if (!any) return std::nullopt;
    return sum;
}

// Compares the years only: 31 December 2023 and 1 January 2024 differ, 1 January and 31 December
// 2024 do not.
bool BracketOfOtherYear(const db::Value& firstShown, const db::Value& year)
{
    // A missing date on either side counts as the same year, so an empty grid or a bracket without
    // a year gives false.
    if (firstShown.isNull() || year.isNull()) return false;
    return firstShown.toDate().year() != year.toDate().year();
}

const core::CadDescription& receitaDescription()
{
    using core::CadEditor;
    // The values are matched by position, so the order must follow the description's members. The
    // empty braces in RE_DESCRICAO hold the place of the table name, so that 100 lands in the same
    // place as the 5 of ID_RECEITA.
    static const core::CadDescription d{
        QStringLiteral("TDlgCadReceita"),
        QStringLiteral("Tabela de Receitas"),
        QStringLiteral("Receita"),
        QStringLiteral("sp_insert_receita"),
        false,
        false,
        {
            {QStringLiteral("ID_RECEITA"), FieldType::FixedChar, QStringLiteral("Código"), CadEditor::Line,
             core::voKey | core::voNotEmpty, QStringLiteral("RECEITA"), 5},
            {QStringLiteral("RE_DESCRICAO"), FieldType::String, QStringLiteral("Descrição"), CadEditor::Line,
             core::voNotEmpty, {}, 100},
            {QStringLiteral("ID_USUARIO"), FieldType::Integer, QStringLiteral("Usuário"), CadEditor::Hidden},
            {QStringLiteral("DT_UPDATE"), FieldType::DateTime, QStringLiteral("Última alteração"), CadEditor::Hidden},
        }};
    return d;
}

const core::CadDescription& detalheFiscalDescription()
{
    using core::CadEditor;
    // Unlike ID_RECEITA, the key here is not marked as required. There are no user and time stamp
    // columns either, so none are listed as hidden.
    static const core::CadDescription d{
        QStringLiteral("TDlgCadDetalhe_Fiscal"),
        QStringLiteral("Cadastro de Detalhamento Fiscal"),
        QStringLiteral("Detalhe_Cod_Fiscal"),
        QStringLiteral("SP_INSERT_DETALHE_FISCAL"),
        false,
        false,
        {
            {QStringLiteral("ID_DETALHE_FISCAL"), FieldType::Integer, QStringLiteral("Código"), CadEditor::Line,
             core::voKey, QStringLiteral("DETALHE_COD_FISCAL")},
            {QStringLiteral("DE_DESCRICAO"), FieldType::String, QStringLiteral("Descrição"), CadEditor::Line,
             core::voNotEmpty, {}, 60},
        }};
    return d;
}

// ---- Bracket tables -----------------------------------------------------------

TabelaForm::TabelaForm(FormContext context, bool rightsPresent, int rights)
    : DataEntryForm(std::move(context), rightsPresent, rights), qryFaixa(context_.database, "qryFaixa"),
      faixas(*this, qryFaixa, QStringLiteral("sp_insert_faixa_tabela"), {{"ID_TABELA", "ID_TABELA", {}}},
             QStringLiteral("Deseja Excluir Registro"))
{
    // The context parameter has been moved into the base class by now, which is why the
    // initialisers above read the database from context_.
    defTable.tableName = QStringLiteral("Tabela");
    // The stamp columns have empty labels because addFields hides them; they are still declared,
    // so they remain fields of the record.
    addFields(defTable, {{"ID_TABELA", FieldType::Integer, "Código"},
                         {"TB_DESCRICAO", FieldType::String, "Descrição"},
                         {"ID_USUARIO", FieldType::Integer, ""},
                         {"DT_UPDATE", FieldType::DateTime, ""}});
    // The key is not marked voNotEmpty, while the description below is: only the description is
    // required of the user by these rules.
    defTable.addCommand("ID_TABELA", core::voKey).validTable = QStringLiteral("TABELA");
    defTable.addCommand("TB_DESCRICAO", core::voNotEmpty).validTable = QStringLiteral("TABELA");
    defStoredProc_Insert.storedProcName = QStringLiteral("sp_insert_tabela");
    // The year is part of the key, so the same bracket number can exist once for each year. The
    // newest year comes first, with its brackets in rising order of their range.
    describeDetail(qryFaixa, QStringLiteral("FAIXA_TABELA"),
                   {"ID_TABELA", "ID_FAIXA", "FX_EXERCICIO", "FX_INICIAL", "FX_FINAL", "FX_PERCENTUAL", "FX_VALOR",
                    "FX_IRPJ", "FX_CSLL", "FX_COFINS", "FX_PIS", "FX_INSS", "FX_ICMS", "FX_IPI", "FX_ISS",
                    "FX_VALOR_DEDUZIR"},
                   {"ID_TABELA", "ID_FAIXA", "FX_EXERCICIO"}, QStringLiteral("ID_TABELA = :ID_TABELA"),
                   QStringLiteral("FX_EXERCICIO desc, FX_INICIAL, FX_FINAL"));
    faixas.onNewRow = [](TDataSet& ds) {
        // A new bracket starts with zeros instead of nulls. Zeros are not positive shares, so
        // filling them in does not write a percentage.
        for (const auto& s : kShares) ds.fieldByName(s).setValue(Currency());
        ds.fieldByName("FX_VALOR_DEDUZIR").setValue(Currency());
    };
    // Only this form needs the rule: the factor ranges below have no share columns.
    bracketRule(qryFaixa);
}

// ---- Factor tables -----------------------------------------------------------

TabelaFatorForm::TabelaFatorForm(FormContext context, bool rightsPresent, int rights)
    : DataEntryForm(std::move(context), rightsPresent, rights), qryFaixa(context_.database, "qryFaixa"),
      qryTabela(context_.database, "qryTabela"),
      faixas(*this, qryFaixa, QStringLiteral("SP_INSERT_TABELA_FATOR_FAIXA"),
             {{"ID_TABELA_FATOR", "ID_TABELA_FATOR", {}}}, QStringLiteral("Deseja Excluir Faixa"))
{
    defTable.tableName = QStringLiteral("TABELA_FATOR");
    addFields(defTable, {{"ID_TABELA_FATOR", FieldType::Integer, "Código"},
                         {"TF_DESCRICAO", FieldType::String, "Descrição"},
                         {"ID_USUARIO", FieldType::Integer, ""},
                         {"DT_UPDATE", FieldType::DateTime, ""}});
    defTable.addCommand("ID_TABELA_FATOR", core::voKey).validTable = QStringLiteral("TABELA_FATOR");
    defTable.addCommand("TF_DESCRICAO", core::voNotEmpty).validTable = QStringLiteral("TABELA_FATOR");
    defStoredProc_Insert.storedProcName = QStringLiteral("SP_INSERT_TABELA_FATOR");
    // Each range of a factor points to a bracket table through ID_TABELA, so that column is
    // ordinary data here, not a link to the master.
    describeDetail(qryFaixa, QStringLiteral("TABELA_FATOR_FAIXA"),
                   {"ID_TABELA_FATOR_FAIXA", "ID_TABELA_FATOR", "FX_INICIAL", "FX_FINAL", "ID_TABELA", "FX_EXERCICIO"},
                   {"ID_TABELA_FATOR", "ID_TABELA_FATOR_FAIXA"}, QStringLiteral("ID_TABELA_FATOR = :ID_TABELA_FATOR"),
                   QStringLiteral("FX_EXERCICIO desc, FX_INICIAL, FX_FINAL"));
    // The lookup of bracket tables has no parameters, so its rows do not depend on the factor
    // table shown.
    qryTabela.sql.lines = QStringList{QStringLiteral("select ID_TABELA, TB_DESCRICAO from TABELA order by TB_DESCRICAO")};
    // The same tag as the lookups of RegimeForm, so that bracket tables saved in another window
    // show up here too.
    qryTabela.tag = 90;
    addComponent(&qryTabela);
}

// ---- CFOPs -------------------------------------------------------------------

CodigoFiscalForm::CodigoFiscalForm(FormContext context, bool rightsPresent, int rights)
    : DataEntryForm(std::move(context), rightsPresent, rights), qryConfiguracao(context_.database, "qryConfiguracao"),
      configuracoes(*this, qryConfiguracao, QString(),
                    {{"ID_EMPRESA", {}, currentCompany(context_)}, {"ID_CODIGO_FISCAL", "ID_CODIGO_FISCAL", {}}},
                    QStringLiteral("Deseja Excluir Registro"))
{
    defTable.tableName = QStringLiteral("Codigo_Fiscal");
    addFields(defTable, {{"ID_CODIGO_FISCAL", FieldType::FixedChar, "Código Fiscal"},
                         {"CF_DESCRICAO", FieldType::String, "Descrição"},
                         {"CF_CLASSE_FISCAL", FieldType::FixedChar, "Classe Fiscal"},
                         {"CF_TIPO", FieldType::FixedChar, "Tipo"},
                         {"CF_DETALHE_FISCAL", FieldType::FixedChar, "Detalhe Fiscal"}});
    // A CFOP is a code the user types, so the key is required here, unlike the integer keys of the
    // other forms.
    defTable.addCommand("ID_CODIGO_FISCAL", core::voKey | core::voNotEmpty).validTable = QStringLiteral("CODIGO_FISCAL");
    defTable.addCommand("CF_DESCRICAO", core::voNotEmpty).validTable = QStringLiteral("CODIGO_FISCAL");
    defStoredProc_Insert.storedProcName = QStringLiteral("sp_insert_codigo_fiscal");
    // The company is part of the key and of the filter: the CFOP itself is shared, but each
    // company sees and changes only its own configurations of it.
    describeDetail(qryConfiguracao, QStringLiteral("CONFIGURACAO_CODIGO_FISCAL"),
                   {"ID_EMPRESA", "ID_CODIGO_FISCAL", "ID_CONFIGURACAO_CONTABIL", "ID_PLANO_DEBITO",
                    "ID_PLANO_DEBITO_APRAZO", "ID_PLANO_CREDITO", "ID_PLANO_CREDITO_APRAZO",
                    "CC_DESCRICAO_CONFIGURACAO", "CC_DEBITO_HISTORICO", "CC_DEBITO_HISTORICO_APRAZO",
                    "CC_CREDITO_HISTORICO", "CC_CREDITO_HISTORICO_APRAZO"},
                   {"ID_EMPRESA", "ID_CODIGO_FISCAL", "ID_CONFIGURACAO_CONTABIL"},
                   QStringLiteral("ID_EMPRESA = :ID_EMPRESA and ID_CODIGO_FISCAL = :ID_CODIGO_FISCAL"),
                   QStringLiteral("ID_CONFIGURACAO_CONTABIL"));
    // Configurations can be changed only while the CFOP itself is being edited.
    configuracoes.editable = [this] { return defTable.isEditing(); };
}

void CodigoFiscalForm::defTableBeforePost()
{
    // The insert procedure keeps a CFOP as "9.999": the key its rows are
    // written under must read the same.
    core::TField& key = defTable.fieldByName("ID_CODIGO_FISCAL");
    const QString code = key.asString().trimmed();
    // "5102" becomes "5.102". A code that already has its dot, or is not four characters long, is
    // left as typed.
    if (code.size() == 4 && !code.contains(QLatin1Char('.')))
        key.setValue(code.left(1) + QLatin1Char('.') + code.mid(1));
    // The base step comes last, so it already works with the dotted key.
    DataEntryForm::defTableBeforePost();
}

void CodigoFiscalForm::PostRecord()
{
    // A CFOP the company has no configuration of gets the default one.
    if (defTable.isEditing() && qryConfiguracao.active() && qryConfiguracao.isEmpty()) {
        // The active() test above matters: a closed query has no rows to judge by, and the default
        // must not be added just because nothing was read.
        qryConfiguracao.append();
        qryConfiguracao.fieldByName("ID_CONFIGURACAO_CONTABIL").setValue(1);
        for (const char* account :
             {"ID_PLANO_DEBITO", "ID_PLANO_CREDITO", "ID_PLANO_DEBITO_APRAZO", "ID_PLANO_CREDITO_APRAZO"})
            qryConfiguracao.fieldByName(account).setValue(1);
        // The four accounts and the configuration number all start at 1, and the histories are
        // left unset; the user can change the row afterwards.
        qryConfiguracao.fieldByName("CC_DESCRICAO_CONFIGURACAO").setValue(QStringLiteral("PADRAO"));
        // The row is posted before the base class saves, so that it is complete in the detail when
        // the record is written.
        qryConfiguracao.post();
    }
    DataEntryForm::PostRecord();
}

// ---- Taxes -------------------------------------------------------------------

ImpostoForm::ImpostoForm(FormContext context, bool rightsPresent, int rights)
    : DataEntryForm(std::move(context), rightsPresent, rights), qryContabil(context_.database, "qryContabil"),
      contas(*this, qryContabil, QString(),
             {{"ID_EMPRESA", {}, currentCompany(context_)}, {"ID_IMPOSTO", "ID_IMPOSTO", {}}},
             QStringLiteral("Deseja Excluir Registro"))
{
    defTable.tableName = QStringLiteral("Imposto");
    addFields(defTable, {{"ID_IMPOSTO", FieldType::Integer, "Código"},
                         {"IM_DESCRICAO", FieldType::String, "Descrição"},
                         {"IM_TITULO", FieldType::String, "Título"},
                         {"IM_TIPO", FieldType::FixedChar, "Tipo"},
                         {"IM_VISUALIZAR_LANCAMENTO", FieldType::FixedChar, "Visualizar no lançamento"},
                         {"IM_APURAR_PELA_MATRIZ", FieldType::FixedChar, "Apurar pela matriz"},
                         {"IM_BASE", FieldType::FixedChar, "Base"},
                         {"IM_IMPOSTO", FieldType::FixedChar, "Imposto"},
                         {"IM_ISENTAS", FieldType::FixedChar, "Isentas"},
                         {"IM_OUTRAS", FieldType::FixedChar, "Outras"},
                         {"IM_BASE_CLASSE_FISCAL", FieldType::FixedChar, "Base (classe fiscal)"},
                         {"IM_IMPOSTO_CLASSE_FISCAL", FieldType::FixedChar, "Imposto (classe fiscal)"},
                         {"IM_ISENTAS_CLASSE_FISCAL", FieldType::FixedChar, "Isentas (classe fiscal)"},
                         {"IM_OUTRAS_CLASSE_FISCAL", FieldType::FixedChar, "Outras (classe fiscal)"},
                         {"ID_USUARIO", FieldType::Integer, ""},
                         {"DT_UPDATE", FieldType::DateTime, ""}});
    defTable.addCommand("ID_IMPOSTO", core::voKey).validTable = QStringLiteral("IMPOSTO");
    defTable.addCommand("IM_DESCRICAO", core::voNotEmpty).validTable = QStringLiteral("IMPOSTO");
    defTable.addCommand("IM_TIPO", core::voNotEmpty).validTable = QStringLiteral("IMPOSTO");
    defStoredProc_Insert.storedProcName = QStringLiteral("sp_insert_imposto");
    // The filter and the key are the same two columns, so an update or delete reaches whatever the
    // company has stored for this tax. The amount of detail is meant to be one set of accounts per
    // company and tax.
    describeDetail(qryContabil, QStringLiteral("IMPOSTO_CONTABIL"),
                   {"ID_EMPRESA", "ID_IMPOSTO", "ID_PLANO_DEBITO", "ID_PLANO_CREDITO", "ID_PLANO_CREDITO_APURACAO",
                    "ID_PLANO_DEBITO_APURACAO", "IC_DEBITO_HISTORICO", "IC_CREDITO_HISTORICO",
                    "IC_APURACAO_HISTORICO"},
                   {"ID_EMPRESA", "ID_IMPOSTO"}, QStringLiteral("ID_EMPRESA = :ID_EMPRESA and ID_IMPOSTO = :ID_IMPOSTO"),
                   QStringLiteral("ID_IMPOSTO"));
}

// ---- Regimes -----------------------------------------------------------------

RegimeForm::RegimeForm(FormContext context, bool rightsPresent, int rights)
    : DataEntryForm(std::move(context), rightsPresent, rights),
      qryImpostoRegime(context_.database, "qryImposto_Regime"), qryImposto(context_.database, "qryImposto"),
      qryTabela(context_.database, "qryTabela"), qryReceita(context_.database, "qryReceita"),
      qryFormula(context_.database, "qryFormula"), qryTabelaFator(context_.database, "qryTabelaFator"),
      impostos(*this, qryImpostoRegime, QStringLiteral("sp_insert_imposto_regime"), {{"ID_REGIME", "ID_REGIME", {}}},
               QStringLiteral("Deseja Excluir Regime")),
      fiscalModule([] { return core::FiscalModule(); })
{
    // The default fiscalModule asks for the module at each call instead of keeping a pointer, so
    // one created after this form is still found.
    defTable.tableName = QStringLiteral("Regime_Tributario");
    addFields(defTable, {{"ID_REGIME", FieldType::Integer, "Código"},
                         {"RE_DESCRICAO", FieldType::String, "Descrição"},
                         {"RE_LIMITE", FieldType::Currency, "Limite"},
                         {"RE_TIPO", FieldType::FixedChar, "Tipo"},
                         {"RE_TIPO_ESTADUAL", FieldType::FixedChar, "Tipo estadual"},
                         {"RE_TIPO_FEDERAL", FieldType::FixedChar, "Tipo federal"},
                         {"ID_USUARIO", FieldType::Integer, ""},
                         {"DT_UPDATE", FieldType::DateTime, ""}});
    defTable.addCommand("ID_REGIME", core::voKey).validTable = QStringLiteral("REGIME_TRIBUTARIO");
    defTable.addCommand("RE_DESCRICAO", core::voNotEmpty).validTable = QStringLiteral("REGIME_TRIBUTARIO");
    defStoredProc_Insert.storedProcName = QStringLiteral("sp_insert_regime_tributario");
    // The date in IR_VIGORA is part of the key, so one tax can appear several times in a regime,
    // once for each date it takes effect. Rows are sorted by IR_DEPENDE first, the column headed
    // "Ordem".
    describeDetail(qryImpostoRegime, QStringLiteral("IMPOSTO_REGIME"),
                   {"ID_REGIME", "ID_IMPOSTO", "IR_VIGORA", "ID_TABELA", "ID_RECEITA", "IR_PERIODO", "ID_FORMULA",
                    "IR_DEPENDE", "IR_VENCIMENTO", "ID_TABELA_2", "ID_TABELA_FATOR"},
                   {"ID_REGIME", "ID_IMPOSTO", "IR_VIGORA"}, QStringLiteral("ID_REGIME = :ID_REGIME"),
                   QStringLiteral("IR_DEPENDE, ID_IMPOSTO, IR_VIGORA"));
    // The lookups differ only in their statement, so they are set up in one loop. The pointers are
    // to members of the form, which outlive this local table.
    const std::pair<core::TSysQuery*, const char*> lookups[] = {
        {&qryImposto, "select ID_IMPOSTO, IM_DESCRICAO from IMPOSTO order by IM_DESCRICAO"},
        {&qryTabela, "select ID_TABELA, TB_DESCRICAO from TABELA order by TB_DESCRICAO"},
        {&qryReceita, "select ID_RECEITA, RE_DESCRICAO from RECEITA order by RE_DESCRICAO"},
        {&qryFormula, "select ID_FORMULA, FO_DESCRICAO from FORMULA order by FO_DESCRICAO"},
        {&qryTabelaFator, "select ID_TABELA_FATOR, TF_DESCRICAO from TABELA_FATOR order by TF_DESCRICAO"}};
    for (const auto& [q, text] : lookups) {
        q->sql.lines = QStringList{QString::fromUtf8(text)};
        q->tag = 90;  // new taxes, tables or formulas saved elsewhere show up
        addComponent(q);
    }
}

void RegimeForm::SaveRecord()
{
    // Both an empty function and a null module are accepted; the regime is then simply saved, with
    // no cache to refresh.
    core::TsysDataModules_Fiscal* module = fiscalModule ? fiscalModule() : nullptr;
    // The module's current regime is loaded before the save, so that the comparison after it has a
    // regime to go by.
    if (module) module->LoadCurrentRegime();
    // The refresh has to follow the save, or the cache would be filled with the old taxes. If the
    // save throws, the refresh is not reached. With current regime 3, saving regime 3 refreshes
    // the cache and saving regime 4 does not.
    DataEntryForm::SaveRecord();
    if (!module) return;
    // The branch works on this regime: the assessment and the postings must
    // see its taxes as saved, without a restart.
    if (defTable.fieldByName("ID_REGIME").value().toInt() == module->currentRegime()) module->RefreshCache(0);
}

// ---- Book numbering ----------------------------------------------------------

LivroFiscalForm::LivroFiscalForm(FormContext context, bool rightsPresent, int rights)
    : DataEntryForm(std::move(context), rightsPresent, rights), qryNumero(context_.database, "qryNumero"),
      numeros(*this, qryNumero, QStringLiteral("sp_insert_numero_fiscal"),
              {{"ID_EMPRESA", "ID_EMPRESA", {}}, {"ID_FILIAL", "ID_FILIAL", {}}, {"ID_LIVRO", "ID_LIVRO", {}}},
              QStringLiteral("Deseja Excluir Registro"))
{
    defTable.tableName = QStringLiteral("livro_fiscal");
    // Books are kept by company and branch, so both flags are set and both columns also link the
    // numbering to its book.
    defTable.multiEmpresa = true;
    defTable.multiFilial = true;
    addFields(defTable, {{"ID_EMPRESA", FieldType::Integer, "Empresa"},
                         {"ID_FILIAL", FieldType::Integer, "Filial"},
                         {"ID_LIVRO", FieldType::Integer, "Código"},
                         {"LV_DESCRICAO", FieldType::String, "Descrição"},
                         {"LV_TIPO", FieldType::FixedChar, "Tipo"},
                         {"ID_USUARIO", FieldType::Integer, ""},
                         {"DT_UPDATE", FieldType::DateTime, ""}});
    // addFields hides only the stamp columns unless told otherwise, so the company and branch are
    // hidden here. They stay in the record because the detail's links copy them.
    defTable.fieldByName("ID_EMPRESA").visible = false;
    defTable.fieldByName("ID_FILIAL").visible = false;
    defTable.addCommand("ID_LIVRO", core::voKey).validTable = QStringLiteral("LIVRO_FISCAL");
    defTable.addCommand("LV_DESCRICAO", core::voNotEmpty).validTable = QStringLiteral("LIVRO_FISCAL");
    defStoredProc_Insert.storedProcName = QStringLiteral("sp_insert_livro_fiscal");
    QStringList columns{"ID_EMPRESA", "ID_FILIAL", "ID_LIVRO", "LV_ANO", "LV_PAGINA", "LV_NUMERO", "LV_INICIAL"};
    // The month is padded to two digits, giving LV_MES_01 to LV_MES_12. columnLabel recognises
    // this prefix, and columnType makes the columns integers.
    for (int m = 1; m <= 12; ++m) columns << QStringLiteral("LV_MES_%1").arg(m, 2, 10, QLatin1Char('0'));
    // The year completes the key: a book has one row of numbering for each year, the latest shown
    // first.
    describeDetail(qryNumero, QStringLiteral("NUMERO_FISCAL"), columns,
                   {"ID_EMPRESA", "ID_FILIAL", "ID_LIVRO", "LV_ANO"},
                   QStringLiteral("ID_EMPRESA = :ID_EMPRESA and ID_FILIAL = :ID_FILIAL and ID_LIVRO = :ID_LIVRO"),
                   QStringLiteral("LV_ANO desc"));
    // The year is only a suggestion taken from the computer's clock. As it belongs to the key, a
    // second row added in the same year needs another year typed in.
    numeros.onNewRow = [](TDataSet& ds) { ds.fieldByName("LV_ANO").setValue(QDate::currentDate().year()); };
    // A new book belongs to the company and branch worked on.
    defTable.afterInsert = [this](TDataSet&) {
        // Without a control object there is no chosen company or branch, so the two fields are
        // left unset rather than given numbers from an unused context.
        if (!context_.control) return;
        defTable.fieldByName("ID_EMPRESA").setValue(context_.working.company);
        defTable.fieldByName("ID_FILIAL").setValue(context_.working.branch);
    };
}

}  // namespace fiscal::movements
