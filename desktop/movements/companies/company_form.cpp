/*
 * Edits a company together with its branches, held in the memory table tbFilial until the company
 * is saved. CarregaFiliais fills that table, and the handlers and delete methods mark in
 * DATA_STATE what happened to a row. SaveRecord posts the open row, asks its questions and runs
 * the inherited save, in which PostDetails turns the states into database calls; then the list is
 * read again. While checksOff_ is set, the row handlers do nothing, which the code needs when it
 * changes rows itself. exercicio_, the first day of the working month, dates new records and
 * selects those that are read.
 */
#include "companies/company_form.h"

#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"
#include "utils/finally.h"
#include "utils/sys_utils.h"

namespace fiscal::movements {

using core::FieldType;
using core::Finally;
using core::TDataSet;
using core::TField;

namespace {

// The first message is for a company without branch rows, the second for one whose count of head
// offices is not exactly one.
const QString kSemMatriz = QStringLiteral("Empresa deve ter uma MATRIZ");
const QString kUmaMatriz = QStringLiteral("A Empresa deve ter uma Matriz");

// A field the table does not have reads as empty, like a blank one, so callers need a single test.
QString text(const TDataSet& ds, const char* field)
{
    const TField* f = ds.findField(QLatin1String(field));
    return f ? f->asString().trimmed() : QString();
}

// Missing and null both read as 0, which callers take as "not filled in" for ids and regimes.
int integer(const TDataSet& ds, const char* field)
{
    const TField* f = ds.findField(QLatin1String(field));
    return f && !f->isNull() ? f->value().toInt() : 0;
}

QDate date(const TDataSet& ds, const char* field)
{
    const TField* f = ds.findField(QLatin1String(field));
    return f ? f->value().toDate() : QDate();
}

// Missing and null both read as a zero amount, so a balance left blank is written as zero.
Currency money(const TDataSet& ds, const char* field)
{
    const TField* f = ds.findField(QLatin1String(field));
    return f && !f->isNull() ? f->value().toCurrency() : Currency();
}

// Unlike the readers above, this goes through fieldByName, so the field must have been described
// first.
void setValue(TDataSet& ds, const char* field, const db::Value& v) { ds.fieldByName(QLatin1String(field)).setValue(v); }

// Records are dated by month: 17 May 2024 becomes 1 May 2024. An invalid date stays invalid.
QDate monthOf(const QDate& d) { return d.isValid() ? QDate(d.year(), d.month(), 1) : QDate(); }

// One row of a field table. The size comes last with a default of 0, so that numbers and dates can
// leave it out.
struct FieldSpec {
    const char* name;
    FieldType type;
    const char* label;
    int size = 0;
};

// tipo goes to the database as the book's type and descricao as its title, which is UTF-8 and must
// be decoded as such.
struct Book {
    const char* tipo;
    const char* descricao;
};

// The six statutory books every new branch starts with.
constexpr Book kBooks[] = {
    {"00", "LIVRO DE ENTRADAS"},
    {"01", "LIVRO DE SAÍDAS"},
    {"02", "LIVRO DE SERVIÇOS"},
    {"03", "LIVRO DE APURAÇÃO DO ICMS"},
    {"04", "LIVRO DE APURAÇÃO DO ICMS SUBSTITUIDO"},
    {"05", "LIVRO DE APURAÇÃO DO IPI"},
};

}  // namespace

// The context has been moved into the base class by the time the members are built, so they take
// the database from context_ and not from the emptied parameter.
CompanyForm::CompanyForm(core::FormContext context, bool rightsPresent, int rights,
                         core::TsysDataModules_Fiscal& fiscal)
    : DataEntryForm(std::move(context), rightsPresent, rights),
      tbFilial(QStringLiteral("tbFilial")),
      qryPropriedade(context_.database, QStringLiteral("qryPropriedade")),
      fiscal_(fiscal)
{
    describeTable();
    describeBranches();
    describeProperties();
}

// Builds the field list and the four SQL statements from one table, so a column added to specs
// reaches the select, insert and update together. ID_EMPRESA must stay first, because the update
// leaves out the first column.
void CompanyForm::describeProperties()
{
    const FieldSpec specs[] = {
        {"ID_EMPRESA", FieldType::Integer, "Empresa"},
        {"ID_REGIME", FieldType::Integer, "Regime Tributário Padrão"},
        {"ID_REPRESENTANTE", FieldType::Integer, "Cliente Consumidor"},
        {"EM_ATIV_COMERCIAL", FieldType::String, "Ativ. Comercial", 1},
        {"PR_IND_SIT_ESPECIAL", FieldType::String, "Ind. Sit. Especial", 1},
        {"ID_CONTADOR", FieldType::Integer, "Nome contador"},
        {"PR_COD_INCIDENCIA_TRIBUTARIA", FieldType::String, "Código Incidência Tributária", 1},
        {"PR_IND_APROPRIACAO_CREDITO", FieldType::String, "Apropriação de Crédito", 1},
        {"PR_COD_TIPO_CONTRIBUICAO", FieldType::String, "Tipo de Contribuição", 1},
        {"PR_IND_REG_CUM", FieldType::String, "Regime Cumulativo", 1},
    };
    QStringList columns;
    for (const FieldSpec& s : specs) {
        qryPropriedade.addField(QLatin1String(s.name), s.type, QString::fromUtf8(s.label)).size = s.size;
        columns << QLatin1String(s.name);
    }
    qryPropriedade.fieldByName(QStringLiteral("ID_EMPRESA")).visible = false;
    qryPropriedade.masterSource = &defTable;
    qryPropriedade.tag = 9990;  // no stamp columns
    const QString list = columns.join(QStringLiteral(", "));
    qryPropriedade.selectText =
        QStringLiteral("select %1 from PROPRIEDADE_EMPRESA where ID_EMPRESA = :ID_EMPRESA").arg(list);
    // The second list is joined with ", :" after a leading colon, so ID_EMPRESA and ID_REGIME
    // become ":ID_EMPRESA, :ID_REGIME", one parameter for each column.
    qryPropriedade.insertSql = QStringLiteral("insert into PROPRIEDADE_EMPRESA (%1) values (:%2)")
                                   .arg(list, columns.join(QStringLiteral(", :")));
    QStringList sets;
    // mid(1) drops the key: it belongs in the where clause, not among the assigned columns.
    // ID_REGIME, for instance, becomes "ID_REGIME = :ID_REGIME".
    for (const QString& c : columns.mid(1)) sets << c + QStringLiteral(" = :") + c;
    qryPropriedade.modifySql = QStringLiteral("update PROPRIEDADE_EMPRESA set %1 where ID_EMPRESA = :OLD_ID_EMPRESA")
                                   .arg(sets.join(QStringLiteral(", ")));
    qryPropriedade.deleteSql = QStringLiteral("delete from PROPRIEDADE_EMPRESA where ID_EMPRESA = :OLD_ID_EMPRESA");
    // Touching the properties calls EditMaster first, so the company is brought into edit along
    // with them.
    qryPropriedade.beforeInsert = [this](TDataSet& d) { EditMaster(d); };
    qryPropriedade.beforeEdit = [this](TDataSet& d) { EditMaster(d); };
    addComponent(&qryPropriedade);
}

// 0 while a new company has no number yet; callers test for a value above 0 before they rely on
// it.
int CompanyForm::company() const { return integer(defTable, "ID_EMPRESA"); }
int CompanyForm::user() const { return context_.working.user; }

void CompanyForm::describeTable()
{
    using namespace core;
    defTable.tableName = QStringLiteral("EMPRESA");
    defTable.addField(QStringLiteral("ID_EMPRESA"), FieldType::Integer, QStringLiteral("Código"));
    defTable.addField(QStringLiteral("EM_NOMERAZAO"), FieldType::String, QStringLiteral("Razão Social")).size = 60;
    defTable.addField(QStringLiteral("EM_FANTASIA"), FieldType::String, QStringLiteral("Nome Fantasia")).size = 60;
    defTable.addField(QStringLiteral("ID_USUARIO"), FieldType::Integer, QStringLiteral("Usuário")).visible = false;
    defTable.addField(QStringLiteral("DT_UPDATE"), FieldType::DateTime, QStringLiteral("Última alteração")).visible =
        false;
    defTable.fieldByName(QStringLiteral("ID_EMPRESA")).readOnly = true;
    const QString table = QStringLiteral("EMPRESA");
    defTable.addCommand(QStringLiteral("ID_EMPRESA"), voKey).validTable = table;
    defTable.addCommand(QStringLiteral("EM_NOMERAZAO"), voNotEmpty | voCheckDuplic).validTable = table;
    defTable.addCommand(QStringLiteral("EM_FANTASIA"), voNotEmpty | voCheckDuplic).validTable = table;
    defStoredProc_Insert.storedProcName = QStringLiteral("SP_INSERT_EMPRESA");
    // The branches are read first because LoadReinf takes its branch from the current row of
    // tbFilial.
    defTable.afterCancel = [this](TDataSet&) {
        CarregaFiliais();
        LoadReinf();  // what was typed on the pages is dropped too
    };
    defTable.afterInsert = [this](TDataSet&) {
        // A record copied in is no new company.
        if (defTable.muted) return;
        // A new company starts with its head office.
        tbFilial.emptyTable();
        reinf.load(0, 0, QString());  // nor records of the company before
        // The table has just been emptied, so NovaFilial finds no visible row and the new branch
        // is marked as head office.
        NovaFilial();
    };
}

// The fields cover the branch record, its opening balances and three working fields that steer the
// save: DATA_STATE, EXERCICIO_EDICAO and NOVO_REGISTRO. The handlers set below keep those fields
// in step with what the user does, so a row changed by code must switch them off through
// checksOff_.
void CompanyForm::describeBranches()
{
    const FieldSpec specs[] = {
        {"ID_EMPRESA", FieldType::Integer, "Empresa"},
        {"ID_FILIAL", FieldType::Integer, "Filial"},
        {"FL_NOME", FieldType::String, "Estabelecimento * ", 60},
        {"FL_CGC", FieldType::String, "C.N.P.J.", 14},
        {"FL_TIPO", FieldType::String, "Tipo(NO)", 10},
        {"FL_SITUACAO", FieldType::String, "Situação da Empresa *", 20},
        {"FL_EXERCICIO_ABERTURA", FieldType::Date, "Data Abertura *"},
        {"FL_INICIO_ATIVIDADE", FieldType::Date, "Data Início de atividade"},
        {"ID_REGIME", FieldType::Integer, "Regime Tributário *"},
        {"ID_INFAZ", FieldType::Integer, "Cód. Infaz *"},
        {"ID_MUNICIPIO", FieldType::Integer, "Município *"},
        {"FL_INSCRICAOESTADUAL", FieldType::String, "Inscrição Estadual", 15},
        {"FL_INSCRICAOMUNICIPAL", FieldType::String, "Inscrição Municipal", 20},
        {"FL_RESPONSAVEL", FieldType::String, "Responsável *", 60},
        {"FL_RESPONSAVEL_CPF", FieldType::String, "CPF Responsável", 11},
        {"FL_ENDERECO", FieldType::String, "Endereço", 60},
        {"FL_COMPLEMENTO", FieldType::String, "Número", 60},
        {"FL_BAIRRO", FieldType::String, "Bairro", 60},
        {"FL_CEP", FieldType::String, "Cep", 8},
        {"FL_CONTATO", FieldType::String, "Contato *", 60},
        {"FL_TEL", FieldType::String, "Telefone", 14},
        {"FL_FAX", FieldType::String, "Fax", 14},
        {"FL_EXERCICIO", FieldType::Date, "Exercício *"},
        {"FL_MATRIZ", FieldType::String, "É Matriz ?", 1},
        {"PAR_GERAR_GRANDE_TOTAL", FieldType::String, "Gerar Grande Total nas Saídas ?", 1},
        {"PAR_CGA_INCRICAO", FieldType::String, "C.G.A. Incrição", 20},
        {"PAR_CGA_ORDEM", FieldType::String, "C.G.A. Ordem", 20},
        {"PAR_CGA_DIGITO", FieldType::String, "C.G.A. Digito", 20},
        {"PAR_TABELA_20", FieldType::String, "Tabela 20 (DAM/ISS)", 20},
        {"PAR_CODIGO_21", FieldType::String, "Código 21 (DAM/ISS)", 20},
        {"PAR_ITEM_22", FieldType::String, "Item 22 (DAM/ISS)", 20},
        {"PAR_ALIQUOTA_23", FieldType::String, "Aliquota 23 (DAM/ISS)", 20},
        {"PAR_EMPRESA_24", FieldType::String, "Empresa 24 (DAM/ISS)", 20},
        {"PAR_ATIVIDADE_MUNICIPAL", FieldType::String, "Código Atividade Municipal", 20},
        {"PAR_ATIVIDADE_ESTADUAL", FieldType::String, "Código Atividade Estadual", 20},
        {"PAR_DIFERENCA_CONTABIL", FieldType::String, "Lançar diferença do Valor Contábil em Outras ?", 20},
        {"PAR_NUMERO_EMPREGADO", FieldType::Integer, "Número de Empregados"},
        {"PAR_NUMERO_EMPREGADO_SERV", FieldType::Integer, "Número de Empregados Prestadores de Serviço"},
        {"PAR_ALIQ_FIXA_ISS", FieldType::String, "Aliquota Fixa ISS ?", 1},
        {"PAR_MES_MUDA_LUCRO_PRESUMIDO", FieldType::Integer, "Faixa do Lucro Presumido sobre Serviço (0) ou (1)"},
        {"PAR_GERAR_DEMONSTRATIVO", FieldType::String, "", 1},
        {"PAR_CART_JUCEB", FieldType::String, "Cartório/JUCEB?", 1},
        {"PAR_NUMERO_JUCEB", FieldType::String, "Número Cartório/JUCEB", 20},
        {"PAR_DATA_JUCEB", FieldType::Date, "Data de cadastro Cartório/JUCEB"},
        {"PAR_INFORMACAO_CARTORIO", FieldType::String, "Informações para Cartório", 40},
        {"SD_INICIAL_ICMS", FieldType::Currency, "Saldo Inicial ICMS"},
        {"SD_INICIAL_IPI", FieldType::Currency, "Saldo Inicial IPI"},
        {"SD_FAT_BRUTO_ANTERIOR", FieldType::Currency, "Faturamento Bruto Anterior"},
        {"FL_DTVALIDADENF", FieldType::Date, "Validade da Nota Fiscal de Saída"},
        {"FL_DTVALIDADENF_SERVICO", FieldType::Date, "Validade da Nota Fiscal de Serviço"},
        {"ID_FILIAL_CONTABIL", FieldType::Integer, "Código Filial Contábil"},
        {"FL_ANEXO_SIMPLES", FieldType::String, "Anexo Simples ", 1},
        {"FL_PEGAR_ACUMULADO_FOLHA", FieldType::String, "Pegar acumulado do vrk Folha para cálculo do S.Simles?", 1},
        {"FL_ACUMULADO_FOLHA", FieldType::Currency,
         "Valor Acumulado da Folha de Pagamento para cálculo do S.Simples"},
        {"ID_USUARIO", FieldType::Integer, "Usuário"},
        {"DT_UPDATE", FieldType::DateTime, "Última alteração"},
        {"DATA_STATE", FieldType::Integer, "Estado"},
        // The exercise of the record when its edit began, and the answer
        // given for it before the save (S a new record, N a correction).
        {"EXERCICIO_EDICAO", FieldType::Date, "Exercício na edição"},
        {"NOVO_REGISTRO", FieldType::String, "Novo registro", 1},
    };
    // Names are plain ASCII, but the labels hold accented letters and must be decoded as UTF-8.
    for (const FieldSpec& s : specs)
        tbFilial.addField(QLatin1String(s.name), s.type, QString::fromUtf8(s.label)).size = s.size;
    for (const char* hidden :
         {"ID_EMPRESA", "ID_FILIAL", "FL_EXERCICIO", "PAR_TABELA_20", "PAR_CODIGO_21", "PAR_ITEM_22",
          "PAR_ALIQUOTA_23", "PAR_EMPRESA_24", "PAR_NUMERO_EMPREGADO", "PAR_GERAR_DEMONSTRATIVO",
          "ID_FILIAL_CONTABIL", "ID_USUARIO", "DT_UPDATE", "DATA_STATE", "EXERCICIO_EDICAO", "NOVO_REGISTRO"})
        tbFilial.fieldByName(QLatin1String(hidden)).visible = false;

    // Fills a branch the user adds. Rows appended by CarregaFiliais skip this: they would
    // otherwise be marked New and inserted a second time at the next save.
    tbFilial.afterInsert = [this](TDataSet& t) {
        if (checksOff_) return;
        setValue(t, "DATA_STATE", int(New));
        // Null until the company has its number. The save does not depend on it, since
        // insertBranch passes company() itself.
        setValue(t, "ID_EMPRESA", company() > 0 ? db::Value(company()) : db::Value());
        // firstRow_ is set by NovaFilial just before the append, so the first branch becomes the
        // head office and later ones do not.
        setValue(t, "FL_MATRIZ", firstRow_ ? "S" : "N");
        setValue(t, "FL_EXERCICIO", exercicio_);
        setValue(t, "PAR_GERAR_GRANDE_TOTAL", "N");
        setValue(t, "PAR_MES_MUDA_LUCRO_PRESUMIDO", 0);
        setValue(t, "PAR_GERAR_DEMONSTRATIVO", "N");
        setValue(t, "PAR_DIFERENCA_CONTABIL", "N");
        setValue(t, "FL_ANEXO_SIMPLES", "N");
    };
    tbFilial.afterEdit = [this](TDataSet& t) {
        if (checksOff_) return;
        // Only the first edit of a loaded row does this. On a second edit FL_EXERCICIO already
        // holds the working month, and copying it again would lose the month of the stored record.
        // A New row stays New, so it is still inserted.
        if (integer(t, "DATA_STATE") == Loaded) {
            // The old month must be kept before FL_EXERCICIO is overwritten below; PostDetails
            // needs it to find the record to update.
            setValue(t, "EXERCICIO_EDICAO", date(t, "FL_EXERCICIO"));
            setValue(t, "DATA_STATE", int(Changed));
            setValue(t, "FL_EXERCICIO", exercicio_);
        }
    };
    tbFilial.beforePost = [this](TDataSet& t) {
        if (checksOff_) return;
        // Throws on the first rule broken, before the row is changed, so the row stays in edit
        // with what was typed.
        CheckBranchRow(t);
        // A tax number typed with its punctuation is kept as its digits,
        // the width of the column.
        const QString digits = core::OnlyDigits(text(t, "FL_CGC"));
        // A number typed in full with punctuation has 18 characters and comes down to 14 digits.
        // Text with another count of digits is left as typed.
        if (digits.size() == 11 || digits.size() == 14) setValue(t, "FL_CGC", digits);
        const QString cpf = core::OnlyDigits(text(t, "FL_RESPONSAVEL_CPF"));
        if (cpf.size() == 11) setValue(t, "FL_RESPONSAVEL_CPF", cpf);
        setValue(t, "DT_UPDATE", QDateTime::currentDateTime());
        setValue(t, "ID_USUARIO", user());
    };
    tbFilial.open();
}

void CompanyForm::Initialize()
{
    // Set before the inherited part runs, because reading the branches passes this month to the
    // database. Without control data it stays an invalid date.
    exercicio_ = context_.control ? QDate(context_.working.year, context_.working.month, 1) : QDate();
    DataEntryForm::Initialize();
}

// Throws EsysDatabaseError with the message for the first rule that fails, so the user sees one
// problem at a time. It changes nothing in the row; the digits are put in place by beforePost once
// these checks pass.
void CompanyForm::CheckBranchRow(const TDataSet& row) const
{
    auto fail = [](const QString& message) { throw core::EsysDatabaseError(message); };
    if (integer(row, "ID_REGIME") == 0) fail(QStringLiteral("O campo [Regime Tributário] deve ser preenchido !"));
    if (!date(row, "FL_EXERCICIO_ABERTURA").isValid())
        fail(QStringLiteral("O campo [Data Abertura] deve ser preenchido !"));
    if (integer(row, "ID_INFAZ") == 0) fail(QStringLiteral("O campo [Infaz] deve ser preenchido !"));
    if (text(row, "FL_RESPONSAVEL").isEmpty()) fail(QStringLiteral("O campo [Responsável] deve ser preenchido !"));
    if (text(row, "FL_CONTATO").isEmpty()) fail(QStringLiteral("O campo [Contato] deve ser preenchido !"));
    const QString cpf = text(row, "FL_RESPONSAVEL_CPF");
    // The number may be left blank; once something is typed, its digits must form a valid one.
    if (!cpf.isEmpty() && !core::IsValidCPF(core::OnlyDigits(cpf))) fail(QStringLiteral("C.P.F Responsável inválido !"));
    const QString ie = text(row, "FL_INSCRICAOESTADUAL");
    // The state declarations (Sintegra, DeSTDA) carry it in their first
    // record: a branch without one is a file the state refuses later.
    if (ie.trimmed().isEmpty())
        fail(QStringLiteral("O campo [Inscrição Estadual] deve ser preenchido ! Informe a inscrição ou \"ISENTO\"."));
    {
        // The state registration is checked by the rules of a state, and the row holds only the
        // municipality, so the state is looked up through it.
        db::Query q(*context_.database, QStringLiteral("select ID_UF from MUNICIPIO where ID_MUNICIPIO = :M"));
        q.setReadOnly(true);
        q.bind({{QStringLiteral("M"), integer(row, "ID_MUNICIPIO")}});
        const db::Row r = q.first();
        const QString uf = r.isEmpty() ? QString() : r.at(0).toString().trimmed();
        if (!core::IsValidIE(ie, uf)) fail(QStringLiteral("Inscr. Estadual inválida para o estado !"));
    }
    // The field takes either kind of tax number, and the count of digits decides which check
    // applies: 11 for a person, 14 for a company.
    const QString digits = core::OnlyDigits(text(row, "FL_CGC"));
    if (digits.size() == 11 && !core::IsValidCPF(digits)) fail(QStringLiteral("C.P.F inválido !"));
    if (digits.size() == 14 && !core::IsValidCNPJ(digits)) fail(QStringLiteral("C.N.P.J. inválido !"));
}

// Gives the positions of the rows whose state lies below DeleteBranch. The result is also empty
// while a row is in edit, so callers must post first if they want to know whether there are
// branches.
std::vector<int> CompanyForm::VisibleRows() const
{
    // Walked only while browsing: a row in edit is not yet in the list.
    std::vector<int> out;
    // Reading the rows means moving the table's cursor, hence the cast; the position is put back
    // before returning.
    auto& t = const_cast<TDataSet&>(tbFilial);
    if (t.isEditing() || t.isEmpty()) return out;
    const int current = t.recNo();
    t.first();
    for (int i = 0; i < t.recordCount(); ++i, t.next())
        if (integer(t, "DATA_STATE") < DeleteBranch) out.push_back(i);
    const_cast<CompanyForm*>(this)->GoToRow(current);
    return out;
}

// Positions count from 0: index 2 takes two steps from the first row. A walk past the end stops
// there, and an index of 0 or less stays on the first row.
void CompanyForm::GoToRow(int index)
{
    tbFilial.first();
    for (int i = 0; i < index && tbFilial.next(); ++i) {
    }
}

// Posting runs the row checks, so this throws when the typed row is refused, and whatever the
// caller had planned next does not happen.
void CompanyForm::PostFilial()
{
    if (tbFilial.isEditing()) tbFilial.post();
}

// The open row is posted first: a refused row stops the new one from being added, and VisibleRows
// would report an empty list while a row is in edit, which would make this branch a second head
// office.
void CompanyForm::NovaFilial()
{
    PostFilial();
    if (!defTable.isEditing()) EditRecord();
    // Must be known before the append, because afterInsert reads it to fill FL_MATRIZ.
    firstRow_ = VisibleRows().empty();
    tbFilial.append();
}

void CompanyForm::AlterarFilial()
{
    if (tbFilial.isEditing() || tbFilial.isEmpty()) return;
    // Branches are written as part of the company's save, so the company has to be in edit as
    // well.
    if (!defTable.isEditing()) EditRecord();
    tbFilial.edit();
}

// Changes the state of the current row without its handlers: afterEdit would first mark a loaded
// row as Changed, and beforePost would refuse to mark an old row that breaks today's rules.
void CompanyForm::setRowState(int state)
{
    checksOff_ = true;
    // Clears the flag even when the edit or post throws. It does not restore an earlier value, so
    // code that has the flag set must not call this and still count on it afterwards.
    Finally on{[&] { checksOff_ = false; }};
    tbFilial.edit();
    setValue(tbFilial, "DATA_STATE", state);
    tbFilial.post();
}

// Only marks or drops the row in memory; the database is changed when the company is saved. False
// means there was no row or the user declined.
bool CompanyForm::ExcluirFilial()
{
    if (!tbFilial.isEditing() && tbFilial.isEmpty()) return false;
    const QString name = text(tbFilial, "FL_NOME");
    if (!core::ConfirmYesNo(QStringLiteral("Deseja excluir a Filial [") + name + QStringLiteral("] ? "))) return false;
    if (!defTable.isEditing()) EditRecord();
    // A branch that has not been saved exists only in memory, so removing the row is enough and
    // nothing is left for the save to do.
    if (tbFilial.state() == core::DataSetState::Insert || integer(tbFilial, "DATA_STATE") == New) {
        tbFilial.deleteRecord();
    } else {
        // Typed changes are dropped first, so that the mark goes on the posted row.
        if (tbFilial.isEditing()) tbFilial.cancel();
        setRowState(DeleteBranch);
    }
    return true;
}

// Takes away one dated record of the branch, where ExcluirFilial takes away the branch itself. The
// steps are the same, and the different state makes PostDetails call the stored procedure for a
// single record.
bool CompanyForm::ExcluirRegistroFilial()
{
    if (!tbFilial.isEditing() && tbFilial.isEmpty()) return false;
    const QString name = text(tbFilial, "FL_NOME");
    const QString exercise = date(tbFilial, "FL_EXERCICIO").toString(QStringLiteral("dd/MM/yyyy"));
    if (!core::ConfirmYesNo(QStringLiteral("Deseja excluir o registro: ") + exercise + QStringLiteral(" da filial [") +
                            name + QStringLiteral("] ? ")))
        return false;
    if (!defTable.isEditing()) EditRecord();
    if (tbFilial.state() == core::DataSetState::Insert || integer(tbFilial, "DATA_STATE") == New) {
        tbFilial.deleteRecord();
    } else {
        if (tbFilial.isEditing()) tbFilial.cancel();
        setRowState(DeleteRecord);
    }
    return true;
}

// Opening balances are kept under December of the year before. A record of March 2024 gives 1
// December 2023; for the branch being worked in, the working year counts instead, so with 2025 it
// gives 1 December 2024. Reading and writing both go through here and so agree on the date.
QDate CompanyForm::balanceDate(int branch, const QDate& recordMonth) const
{
    const bool working = context_.control && company() == context_.working.company && branch > 0 &&
                         branch == context_.working.branch;
    const int year = working ? context_.working.year : recordMonth.year();
    return QDate(year - 1, 12, 1);
}

// Finds the regime's tax of the given type, the one with the lowest id if there are several. 0
// means the regime has none, and callers then leave out that balance.
int CompanyForm::regimeTax(int regime, const char* kind) const
{
    db::Query q(*context_.database,
                QStringLiteral("select first 1 R.ID_IMPOSTO from IMPOSTO_REGIME R join IMPOSTO I on "
                               "I.ID_IMPOSTO = R.ID_IMPOSTO where R.ID_REGIME = :R and I.IM_TIPO = :T "
                               "order by R.ID_IMPOSTO"));
    q.setReadOnly(true);
    q.bind({{QStringLiteral("R"), regime}, {QStringLiteral("T"), QString::fromLatin1(kind)}});
    const db::Row r = q.first();
    return r.isEmpty() || r.at(0).isNull() ? 0 : r.at(0).toInt();
}

void CompanyForm::CopyQueryToTable(bool append, bool mute)
{
    DataEntryForm::CopyQueryToTable(append, mute);
    // Only a company read in anew brings its list; a record read again for
    // an edit keeps the branches being typed.
    if (!append) return;
    // The order matters: the branch pages are loaded for the first row of the new list, and
    // listeners are told once both are in place.
    CarregaFiliais();
    LoadReinf();
    if (onRecordChanged) onRecordChanged();
}

// Throws away the rows in memory, with their edits and delete marks, and reads the branches as
// they stand for the working month. A company without a number leaves the list empty. The handlers
// are off throughout, so the rows arrive unchecked and are not taken for new ones.
void CompanyForm::CarregaFiliais()
{
    checksOff_ = true;
    Finally on{[&] { checksOff_ = false; }};
    if (tbFilial.isEditing()) tbFilial.cancel();
    tbFilial.emptyTable();
    if (company() <= 0) return;
    db::Query q(*context_.database,
                QStringLiteral("select * from SP_LOCATE_FILIAIS(:X) where RID_EMPRESA = :E order by RID_FILIAL"));
    q.setReadOnly(true);
    q.bind({{QStringLiteral("X"), exercicio_}, {QStringLiteral("E"), company()}});
    std::vector<db::Row> rows;
    for (q.execute(); q.next();) rows.push_back(q.row());
    for (const db::Row& r : rows) {
        tbFilial.append();
        // The procedure's columns carry one extra letter in front: RID_FILIAL loses its R and
        // fills ID_FILIAL. Columns with no matching field are skipped.
        for (int i = 0; i < r.size(); ++i)
            if (TField* f = tbFilial.findField(r.names()[i].mid(1))) f->setValue(r.at(i));
        // Set after the copy. From here on, afterEdit can tell a row the user touches from one
        // that is only on display.
        setValue(tbFilial, "DATA_STATE", int(Loaded));
        tbFilial.post();
    }
    // Runs while the handlers are still off, and leaves the cursor at the end, so the first row is
    // selected again afterwards.
    readBalances();
    tbFilial.first();
}

// Adds the balances, which are not copied from the branch columns but asked for row by row. It
// edits and posts each row, so the caller must have set checksOff_, or the loaded rows would turn
// into Changed ones.
void CompanyForm::readBalances()
{
    tbFilial.first();
    for (int i = 0; i < tbFilial.recordCount(); ++i, tbFilial.next()) {
        const int branch = integer(tbFilial, "ID_FILIAL");
        const QDate at = balanceDate(branch, date(tbFilial, "FL_EXERCICIO"));
        const int regime = integer(tbFilial, "ID_REGIME");
        tbFilial.edit();
        for (auto [kind, field] : {std::pair{"02", "SD_INICIAL_ICMS"}, std::pair{"03", "SD_INICIAL_IPI"}}) {
            Currency value;
            // With no such tax in the regime, or no stored balance, the value stays zero and is
            // still written to the field.
            if (const int tax = regimeTax(regime, kind)) {
                const db::Row r = context_.database->lookupProcedure(
                    QStringLiteral("SP_SALDO_INICIAL"), {{"PID_EMPRESA", company()},
                                                         {"PID_FILIAL", branch},
                                                         {"PID_IMPOSTO", tax},
                                                         {"PSD_EXERCICIO", at},
                                                         {"PSD_SALDO", db::Value()},
                                                         {"PTIPO", "X"}});
                if (!r.isEmpty() && !r.at(0).isNull()) value = r.at(0).toCurrency();
            }
            setValue(tbFilial, field, value);
        }
        setValue(tbFilial, "SD_FAT_BRUTO_ANTERIOR", fiscal_.Get_SaldoFilial(company(), branch, at, "06").valor);
        tbFilial.post();
    }
}

// The counterpart of readBalances: the same tax types, fields and date rule, so what is saved here
// is what the next load shows. recordMonth must be the month of the record actually written.
void CompanyForm::writeBalances(int branch, const TDataSet& row, const QDate& recordMonth)
{
    const QDate at = balanceDate(branch, recordMonth);
    const int regime = integer(row, "ID_REGIME");
    for (auto [kind, field] : {std::pair{"02", "SD_INICIAL_ICMS"}, std::pair{"03", "SD_INICIAL_IPI"}}) {
        const int tax = regimeTax(regime, kind);
        // There is no tax to store the balance under, so an amount typed in that field is not
        // saved.
        if (tax == 0) continue;
        context_.database->executeProcedure(QStringLiteral("SP_SALDO_INICIAL"), {{"PID_EMPRESA", company()},
                                                                                 {"PID_FILIAL", branch},
                                                                                 {"PID_IMPOSTO", tax},
                                                                                 {"PSD_EXERCICIO", at},
                                                                                 {"PSD_SALDO", money(row, field)},
                                                                                 {"PTIPO", "U"}});
    }
    fiscal_.GravarSaldoFilial(company(), branch, at, QStringLiteral("06"), Currency(),
                              money(row, "SD_FAT_BRUTO_ANTERIOR"));
}

void CompanyForm::createBooks(int branch, int year)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Numbered from the opening year through the working year: a branch
    // opened in an earlier year prints its books of this year at once.
    const int lastYear = std::max(year, exercicio_.isValid() ? exercicio_.year() : year);
    for (const Book& b : kBooks) {
        const db::Row r = context_.database->executeProcedure(
            QStringLiteral("SP_INSERT_LIVRO_FISCAL"), {{"PID_EMPRESA", company()},
                                                       {"PID_FILIAL", branch},
                                                       {"PID_LIVRO", db::Value()},
                                                       {"PLV_DESCRICAO", QString::fromUtf8(b.descricao)},
                                                       {"PLV_TIPO", b.tipo},
                                                       {"PID_USUARIO", user()},
                                                       {"PDT_UPDATE", now}});
        // The book's id comes back from the insert above, so the book must exist before its
        // numbers. The loop includes both ends.
        for (int y = year; y <= lastYear; ++y)
            context_.database->executeProcedure(QStringLiteral("SP_INSERT_NUMERO_FISCAL"),
                                                {{"PID_EMPRESA", company()},
                                                 {"PID_FILIAL", branch},
                                                 {"PID_LIVRO", r.value(QStringLiteral("RID_LIVRO"))},
                                                 {"PLV_ANO", y},
                                                 {"PLV_PAGINA", 2},
                                                 {"PLV_NUMERO", 1},
                                                 {"PLV_INICIAL", 2}});
    }
}

// Serves two cases. With branch 0 the id is passed as null and the new one is taken from
// RID_FILIAL; with an existing id it adds a further dated record to that branch.
int CompanyForm::insertBranch(const TDataSet& row, int branch, const QDate& exercise)
{
    core::TSysStoredProc proc(context_.database, QStringLiteral("SP_INSERT_FILIAL"));
    // Fills the parameters from the row first. The calls after it must stay after it: they replace
    // the row's company, branch and month, which may be null or belong to another record.
    core::FillProcParams(proc, row);
    proc.setParam(QStringLiteral("PID_EMPRESA"), company());
    proc.setParam(QStringLiteral("PID_FILIAL"), branch > 0 ? db::Value(branch) : db::Value());
    proc.setParam(QStringLiteral("PFL_EXERCICIO"), exercise);
    proc.execProc();
    return proc.outputs().value(QStringLiteral("RID_FILIAL")).toInt();
}

// The month passed in decides which record is changed. The row's own FL_EXERCICIO will not do,
// since afterEdit has already set it to the working month.
void CompanyForm::updateBranch(const TDataSet& row, const QDate& exercise)
{
    core::TSysStoredProc proc(context_.database, QStringLiteral("SP_UPDATE_FILIAL"));
    core::FillProcParams(proc, row);
    proc.setParam(QStringLiteral("PID_EMPRESA"), company());
    proc.setParam(QStringLiteral("PFL_EXERCICIO"), exercise);
    proc.execProc();
}

// Gives the reason the company cannot be saved, or an empty text when it can. It walks the table
// and does not put the cursor back, so the caller must read what it needs from the current row
// beforehand.
QString CompanyForm::companyRefusal() const
{
    auto& t = const_cast<TDataSet&>(tbFilial);
    if (t.isEmpty()) return kSemMatriz;
    // The R-1000 typed on the panel is refused with the company: nothing
    // half-saved.
    if (const QString r1000 = reinf.r1000Refusal(); !r1000.isEmpty()) return r1000;
    int heads = 0;
    t.first();
    for (int i = 0; i < t.recordCount(); ++i, t.next())
        if (integer(t, "DATA_STATE") != DeleteBranch && text(t, "FL_MATRIZ") == QLatin1String("S")) ++heads;
    return heads == 1 ? QString() : kUmaMatriz;
}

// Uses the current row of tbFilial, so the cursor must stand on the branch to be shown. Without
// branches the id is 0.
void CompanyForm::LoadReinf()
{
    reinf.load(company(), tbFilial.isEmpty() ? 0 : integer(tbFilial, "ID_FILIAL"),
               CompanyReinf::period(exercicio_.year(), exercicio_.month()));
}

// The order is: post the typed row, save the page records of a branch that already exists, ask
// about changed branches, then run the inherited save and reload. For something still being
// inserted the page records come last, with the new ids. Called outside an edit, it skips the
// preparation.
void CompanyForm::SaveRecord()
{
    const bool saving = defTable.isEditing();
    // The branch row whose records the save writes: the one shown.
    QString branchNumber;
    int branchId = 0;
    bool stageAfter = false;
    const QString period = CompanyReinf::period(exercicio_.year(), exercicio_.month());
    if (saving) {
        // The row being typed is checked as it is posted; a refused row
        // stays in edit and nothing is saved.
        PostFilial();
        // Read now, because companyRefusal and the question loop below both move the cursor away
        // from the row shown.
        if (!tbFilial.isEmpty()) {
            branchNumber = text(tbFilial, "FL_CGC");
            branchId = integer(tbFilial, "ID_FILIAL");
        }
        // Remembers the position rather than the id, because a new branch has no id yet.
        // PostDetails compares it with its loop counter to find the id that row was given.
        stageRow_ = tbFilial.isEmpty() ? -1 : tbFilial.recNo();
        // A company or branch being inserted has no ids yet: its records
        // wait for the save, so that none points at a row that does not
        // exist. Otherwise they go first and an error stops the save.
        stageAfter = defTable.state() == core::DataSetState::Insert || company() <= 0 || branchId <= 0;
        if (!stageAfter && companyRefusal().isEmpty()) reinf.save(company(), branchId, branchNumber, period);
        // Only a save the company checks let through asks its questions,
        // once, before the save's transaction starts.
        if (companyRefusal().isEmpty()) {
            // The rows were checked when they were posted; writing the answer must not check and
            // stamp them again.
            checksOff_ = true;
            Finally on{[&] { checksOff_ = false; }};
            tbFilial.first();
            for (int i = 0; i < tbFilial.recordCount(); ++i, tbFilial.next()) {
                if (integer(tbFilial, "DATA_STATE") != Changed) continue;
                const QDate before = date(tbFilial, "EXERCICIO_EDICAO");
                QString answer = QStringLiteral("N");
                // A record that began in January and is edited while working in June could mean
                // either thing, so the user decides. If it began in the working month there is
                // nothing to choose, and the answer stays N.
                if (before.isValid() && before != exercicio_) {
                    const QString name = text(tbFilial, "FL_NOME");
                    const core::ConfirmResult r = core::ConfirmYesNoCancel(
                        QStringLiteral("ATENÇÃO!!! Você realizou uma alteração no cadastro da filial [") + name +
                        QStringLiteral("]. ") + QChar('\r') +
                        QStringLiteral("Se esta alteração é para vigorar a partir do mês que está no ") +
                        QChar('\r') + QStringLiteral("roda-pé do sistema, responda SIM.") + QStringLiteral("\r\n") +
                        QStringLiteral("Responda NÃO caso esta alteração seja uma correção."));
                    if (r == core::ConfirmResult::Yes) answer = QStringLiteral("S");
                }
                tbFilial.edit();
                setValue(tbFilial, "NOVO_REGISTRO", answer);
                tbFilial.post();
            }
        }
    }
    const bool working = context_.control && company() > 0 && company() == context_.working.company;
    // PostDetails sets these again. Should the save not get that far, 0 keeps the page records at
    // the end from being written under ids left over from an earlier save.
    savedCompany_ = savedBranch_ = 0;
    DataEntryForm::SaveRecord();
    // The rows come back as Loaded with their real ids. Without this, branches still marked New
    // would be inserted again by the next save.
    CarregaFiliais();
    // Other parts work from what is held in memory for the working company, and its regime may
    // just have changed.
    if (working) {
        fiscal_.RefreshCache(0);
        fiscal_.LoadCurrentRegime();
    }
    // Reached only when the save went through: the ids are those it gave.
    if (saving && stageAfter && savedCompany_ > 0) reinf.save(savedCompany_, savedBranch_, branchNumber, period);
}

// Records the refusal as an error on the table instead of throwing. SaveRecord makes the same test
// earlier, but only to decide whether to go on with its questions.
void CompanyForm::defTableBeforePost()
{
    DataEntryForm::defTableBeforePost();
    // Counted before anything is written: a company without exactly one
    // head office is refused whole.
    const QString refusal = companyRefusal();
    if (!refusal.isEmpty()) defTable.AddError(refusal, nullptr, core::ekSystem, false);
}

// The inherited insert comes first because the rows added here refer to the company's number.
void CompanyForm::DatabaseInsert()
{
    DataEntryForm::DatabaseInsert();
    db::Connection& db = *context_.database;
    // The default cost centre is added only if number 1 is not there yet, so one that already
    // exists is not doubled.
    const db::Row cost = db.selectOne(
        QStringLiteral("select count(*) from CENTRO_CUSTO where ID_EMPRESA = :E and ID_CUSTO = 1"), {{"E", company()}});
    if (cost.at(0).toInt() == 0)
        db.executeProcedure(QStringLiteral("SP_INSERT_CUSTO"), {{"PID_EMPRESA", company()},
                                                                {"PID_CUSTO", 1},
                                                                {"PCU_DESCRICAO", "ADM"},
                                                                {"PCU_OBSERVACAO", "CENTRO DE CUSTO PADRÃO"},
                                                                {"PID_USUARIO", user()},
                                                                {"PDT_UPDATE", QDateTime::currentDateTime()},
                                                                {"PID_CUSTO_CONTABIL", 1}});
    db.executeProcedure(QStringLiteral("SP_INSERT_CONFIGURACAO_INICIAL"), {{"PID_EMPRESA", company()}});
}

// Writes the branch rows according to their state. The position, not the id, links a row to the
// one that was on show, and both saved ids are set afresh on each round, so a repeated round does
// not keep an id from a failed one.
void CompanyForm::PostDetails()
{
    DataEntryForm::PostDetails();
    db::Connection& db = *context_.database;
    checksOff_ = true;
    Finally on{[&] { checksOff_ = false; }};
    // The memory rows are only read here: a round tried again starts from
    // the same rows.
    // The ids the records of the branch shown take after the save.
    savedCompany_ = company();
    savedBranch_ = 0;
    tbFilial.first();
    for (int i = 0; i < tbFilial.recordCount(); ++i, tbFilial.next()) {
        const TDataSet& row = tbFilial;
        const int branch = integer(row, "ID_FILIAL");
        // Holds for a branch that already has its id; a New row replaces this further down with
        // the id it is given.
        if (i == stageRow_) savedBranch_ = branch;
        switch (integer(row, "DATA_STATE")) {
        case New: {
            // A new branch is dated from the month it opened, not from the working month: opened
            // on 15 March 2024, its record starts on 1 March. The row checks guarantee a valid
            // opening date.
            const QDate exercise = monthOf(date(row, "FL_EXERCICIO_ABERTURA"));
            const int id = insertBranch(row, 0, exercise);
            if (i == stageRow_) savedBranch_ = id;
            // Balances, books and access all refer to the branch, so they can be written only
            // after the insert has returned its id.
            writeBalances(id, row, exercise);
            createBooks(id, exercise.year());
            db.executeProcedure(QStringLiteral("SP_EMP_ACESSO"), {{"PID_EMPRESA", company()},
                                                                  {"PID_FILIAL", id},
                                                                  {"PID_USUARIO", user()},
                                                                  {"PAC_BROWSE", "S"}});
            break;
        }
        case Changed: {
            const QDate before = date(row, "EXERCICIO_EDICAO");
            QDate exercise = date(row, "FL_EXERCICIO");
            // For a record of January edited in June, S adds a record for June under the same
            // branch id and leaves January as it was. N goes to the other path and corrects the
            // January record in place.
            if (before.isValid() && before != exercicio_ && text(row, "NOVO_REGISTRO") == QLatin1String("S")) {
                insertBranch(row, branch, exercicio_);
                exercise = exercicio_;
            } else {
                if (before.isValid()) exercise = before;
                updateBranch(row, exercise);
            }
            // exercise is by now the month of the record just written, so the balances fall under
            // the same year as that record.
            writeBalances(branch, row, exercise);
            break;
        }
        case DeleteBranch:
            db.execute(QStringLiteral("delete from Filial where id_empresa=:id_empresa and id_filial=:id_filial"),
                       {{"id_empresa", company()}, {"id_filial", branch}});
            break;
        case DeleteRecord:
            db.execute(QStringLiteral("execute procedure sp_delete_filial(:id_empresa,:id_filial,:fl_exercicio)"),
                       {{"id_empresa", company()}, {"id_filial", branch}, {"fl_exercicio", date(row, "FL_EXERCICIO")}});
            break;
        // Rows that are still Loaded were not touched and need no write.
        default:
            break;
        }
    }
}

// Closes only the row being typed. The other changed rows stay as they are until afterCancel reads
// the list again.
void CompanyForm::CancelDetails()
{
    DataEntryForm::CancelDetails();
    // The list of the record the cancel goes back to is read once the
    // company row is back (afterCancel).
    checksOff_ = true;
    Finally on{[&] { checksOff_ = false; }};
    if (tbFilial.isEditing()) tbFilial.cancel();
}

}  // namespace fiscal::movements
