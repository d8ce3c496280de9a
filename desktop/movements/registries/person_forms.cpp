/*
 * Defines the data side of five registries: persons, products, accountants, cost centres and
 * fiscal printers. Each constructor describes its table to the shared data entry base (fields,
 * required columns, insert procedure, lookup queries) and hooks the table's callbacks. The
 * overrides here add their own steps around the base's loading, inserting and saving. For persons
 * and accountants, tax numbers are reduced to digits and checked before a post. A person also has
 * two EFD-Reinf values kept outside the table row: they are read after a record is loaded and
 * written after it is saved. The value lists are built on first use and then shared.
 */
#include "person_forms.h"

#include "dialogs/message_boxes.h"
#include "registries/registry_fields.h"
#include "settings/sys_control.h"
#include "utils/sys_utils.h"

#include <QFile>

#include <functional>

namespace fiscal::movements {

using core::DataEntryForm;
using core::FieldType;
using core::FormContext;
using core::TDataSet;

namespace values {

const QStringList& personKinds()
{
    // The part before the equals sign is the stored code, and other code depends on it: "0" means
    // both roles, so the dependants page accepts "0" and "2", while the product's supplier query
    // accepts "0" and "1". Renumbering these entries would break both conditions and the rows
    // already stored.
    static const QStringList v{"0=Cliente/Fornecedor", "1=Fornecedor", "2=Cliente",
                               "3=Consignatário/Remetente/Transportador"};
    return v;
}

// Unlike the other lists, these entries are bare codes without a description; the persons window
// uses the same string as the shown text and as the stored value.
const QStringList& reinfServiceKinds()
{
    static const QStringList v = [] {
        QStringList out;
        // The width of 2 and the fill character pad on the left: k = 1 gives "01" and k = 31 gives
        // "31". The padding matters because the codes are later compared as strings, so "1" would
        // not be found in the list.
        for (int k = 1; k <= 31; ++k) out << QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0'));
        return out;
    }();
    return v;
}

const QStringList& reinfRegistrationKinds()
{
    // The persons window splits each entry at the equals sign and keeps the left part as an
    // integer, so the codes here must stay numeric.
    static const QStringList v{"1=CNPJ", "4=CNO"};
    return v;
}

namespace {

// One of the code tables built into the library: "code,description" lines
// after a header, a description quoted when it holds a comma.
QStringList codeTable(const char* file, const std::function<bool(const QString&)>& keep = {})
{
    // The ":/" prefix makes this a Qt resource path, so the table is read from the program itself
    // and not from the disk.
    QFile f(QStringLiteral(":/tax_codes/") + QLatin1String(file));
    QStringList out;
    // A table that cannot be opened gives an empty list, not an error. The callers keep the result
    // in a static, so it stays empty until the program ends.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return out;
    // Drops the header line; without this it would turn up as the first code of the list.
    f.readLine();
    while (!f.atEnd()) {
        // readLine keeps the line end, so the trim is also what lets the test for a closing quote
        // below succeed.
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        // Only the first comma separates the code from the description; later ones belong to the
        // text.
        const int comma = line.indexOf(QLatin1Char(','));
        // Skips blank lines and lines without a comma (indexOf gives -1) as well as lines with an
        // empty code (it gives 0).
        if (comma <= 0) continue;
        const QString code = line.left(comma);
        QString text = line.mid(comma + 1);
        if (text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
            text = text.mid(1, text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        // Without a filter each line is kept; with one, only the codes it accepts. The result has
        // the same "code=description" form as the lists written out by hand above.
        if (!keep || keep(code)) out << code + QLatin1Char('=') + text;
    }
    return out;
}

}  // namespace

const QStringList& goodsOrigins()
{
    // The table is read at the first call only, and later calls return the same list. The
    // reference stays valid because the static lives until the program ends.
    static const QStringList v = codeTable("origem_mercadoria.csv");
    return v;
}

// One list serves both the entry and the exit column of a product, as the product window passes it
// for the two of them.
const QStringList& icmsSituations()
{
    static const QStringList v = codeTable("cst_icms.csv");
    return v;
}

const QStringList& ipiSituations()
{
    static const QStringList v = codeTable("cst_ipi.csv");
    return v;
}

// Entry and exit codes come from one table, divided at 50: code 50 lands here and code 49 in the
// exit list. The two filters are exact complements, so no code is in both lists and none is lost.
const QStringList& pisCofinsEntrySituations()
{
    static const QStringList v = codeTable("cst_pis_cofins.csv", [](const QString& c) { return c.toInt() >= 50; });
    return v;
}

const QStringList& pisCofinsExitSituations()
{
    // toInt gives 0 for a code that is not a number, so such a line would appear in this list and
    // not in the entry one.
    static const QStringList v = codeTable("cst_pis_cofins.csv", [](const QString& c) { return c.toInt() < 50; });
    return v;
}

}  // namespace values

// Returns the message instead of raising an error, so the caller decides how to report it; an
// empty result means there is nothing to report.
QString CnpjMessage(const QString& cnpj)
{
    const QString digits = core::OnlyDigits(cnpj);
    // Emptiness is judged on the text as entered, not on its digits. A text such as "---"
    // therefore does not pass as a blank number but goes on to the check, with no digits left.
    if (cnpj.trimmed().isEmpty() || core::IsValidCNPJ(digits)) return {};
    return QStringLiteral("C.N.P.J. Inválido !");
}

// Follows the same steps as CnpjMessage, with the C.P.F. check in place of the C.N.P.J. one.
QString CpfMessage(const QString& cpf)
{
    const QString digits = core::OnlyDigits(cpf);
    if (cpf.trimmed().isEmpty() || core::IsValidCPF(digits)) return {};
    return QStringLiteral("C.P.F. Inválido !");
}

namespace {

// These registries belong to the chosen company (and branch): the window
// fills those keys itself.
void addFields(core::TSysTable& table, std::initializer_list<registry::Column> columns)
{
    registry::addFields(table, columns, {"ID_EMPRESA", "ID_FILIAL"});
}

// Prepares a query that takes no parameters and registers it with the form. The form is handed its
// address, so the query has to be a member that lives as long as the form does, as it is for the
// callers here.
void lookup(DataEntryForm& form, core::TSysQuery& q, const char* sql)
{
    // The statement is decoded as UTF-8 and replaces any lines the query held before.
    q.sql.lines = QStringList{QString::fromUtf8(sql)};
    q.tag = 90;  // registered elsewhere, offered here without a restart
    form.addComponent(&q);
}

// The municipalities, twice by name: the search's columns, and the list
// whose items carry their state (many names repeat from state to state).
void municipalityLists(DataEntryForm& form, core::TSysQuery& search, core::TSysQuery& list)
{
    // This query gets titled columns, because the search shows them to the user; the list below
    // needs no titles and builds its text in SQL.
    lookup(form, search, "select ID_MUNICIPIO, MU_DESCRICAO, ID_UF from MUNICIPIO order by MU_DESCRICAO");
    search.addField("ID_MUNICIPIO", FieldType::Integer, QStringLiteral("Código"));
    search.addField("MU_DESCRICAO", FieldType::String, QStringLiteral("Município"));
    search.addField("ID_UF", FieldType::String, QStringLiteral("UF"));
    // A name and its state are joined into one text, for example "Bom Jesus - PI", and sorted by
    // name and then state so that equal names stand together in a steady order.
    lookup(form, list,
           "select ID_MUNICIPIO, MU_DESCRICAO || ' - ' || ID_UF as MU_NOME_UF, ID_UF from MUNICIPIO "
           "order by MU_DESCRICAO, ID_UF");
}

// Reads a column as trimmed text, so that blanks around a value, such as the padding of a
// fixed-width column, do not affect comparisons and emptiness tests.
QString text(const TDataSet& ds, const char* name) { return ds.fieldByName(name).asString().trimmed(); }

// The columns keep a document's digits only (as typed with its punctuation
// it would not fit); an invalid one is reported as typed.
void keepDigits(core::TSysTable& table, const char* name)
{
    // Works on the table's own field, so the checks that follow and the post both see the reduced
    // value. For example, 12.345.678/0001-95 becomes 12345678000195.
    core::TField& f = table.fieldByName(name);
    const QString typed = f.asString().trimmed();
    if (typed.isEmpty()) return;
    const QString digits = core::OnlyDigits(typed);
    // Writes only when something changes. A text without a single digit is left in place, because
    // storing the empty result would make a wrong entry look like a blank one and it would pass
    // the check.
    if (digits != typed && !digits.isEmpty()) f.setValue(digits);
}

}  // namespace

// ---- Persons -----------------------------------------------------------------

RepresentanteForm::RepresentanteForm(FormContext context, bool rightsPresent, int rights)
    : DataEntryForm(std::move(context), rightsPresent, rights), qryDependente(context_.database, "qryDependente"),
      qryRegime(context_.database, "qryRegime"), qryMunicipio(context_.database, "qryMunicipio"),
      qryMunicipioUf(context_.database, "qryMunicipioUf"), qryPais(context_.database, "qryPais"),
      dependentes(*this, qryDependente, QString(),
                  {{"ID_EMPRESA", "ID_EMPRESA", {}}, {"ID_REPRESENTANTE", "ID_REPRESENTANTE", {}}},
                  QStringLiteral("Deseja Excluir o Dependente"))
{
    // The grid of dependants was already built on qryDependente in the initialiser list. That
    // relies on the header declaring the query before the grid, since C++ initialises members in
    // declaration order.
    defTable.tableName = QStringLiteral("Representante");
    defTable.multiEmpresa = true;
    addFields(defTable, {{"ID_EMPRESA", FieldType::Integer, "Empresa"},
                         {"ID_REPRESENTANTE", FieldType::Integer, "Código"},
                         {"RE_RAZAO_SOCIAL", FieldType::String, "Razão Social"},
                         {"RE_TIPO", FieldType::FixedChar, "Tipo"},
                         {"RE_CGC", FieldType::String, "C.N.P.J."},
                         {"RE_CPF", FieldType::String, "C.P.F."},
                         {"RE_INSCRICAO_ESTADUAL", FieldType::String, "Inscrição Estadual"},
                         {"RE_CONTRIBUINTE", FieldType::FixedChar, "Contribuinte"},
                         {"ID_REGIME", FieldType::Integer, "Regime Tributário"},
                         {"RE_ENDERECO", FieldType::String, "Endereço"},
                         {"RE_COMPLEMENTO", FieldType::String, "Complemento"},
                         {"RE_BAIRRO", FieldType::String, "Bairro"},
                         {"RE_CEP", FieldType::String, "C.E.P."},
                         {"RE_TELEFONE", FieldType::String, "Telefone"},
                         {"ID_MUNICIPIO", FieldType::Integer, "Município"},
                         {"ID_PAIS", FieldType::Integer, "País"},
                         {"RE_CNPJ_ID", FieldType::Integer, "Identificação do C.N.P.J."},
                         {"ID_USUARIO", FieldType::Integer, ""},
                         {"DT_UPDATE", FieldType::DateTime, ""}});
    // The commands mark the key and the columns that must be filled in: the name and the kind. The
    // kind must be present because the dependants page and the supplier list are both decided by
    // it.
    defTable.addCommand("ID_REPRESENTANTE", core::voKey).validTable = QStringLiteral("REPRESENTANTE");
    defTable.addCommand("RE_RAZAO_SOCIAL", core::voNotEmpty).validTable = QStringLiteral("REPRESENTANTE");
    defTable.addCommand("RE_TIPO", core::voNotEmpty).validTable = QStringLiteral("REPRESENTANTE");
    defStoredProc_Insert.storedProcName = QStringLiteral("sp_insert_representante");

    // The two parameters carry the names of the key columns paired in the grid's constructor,
    // which link the dependants to the person shown. Renaming one means renaming it in both
    // places.
    qryDependente.selectText = QStringLiteral(
        "select ID_EMPRESA, ID_REPRESENTANTE, ID_DEPENDENTE, DE_NOME, DE_CPF, DE_DATA_NASCIMENTO from DEPENDENTE "
        "where ID_EMPRESA = :ID_EMPRESA and ID_REPRESENTANTE = :ID_REPRESENTANTE order by DE_NOME");
    qryDependente.insertSql = QStringLiteral(
        "insert into DEPENDENTE (ID_EMPRESA, ID_REPRESENTANTE, ID_DEPENDENTE, DE_NOME, DE_CPF, DE_DATA_NASCIMENTO) "
        "values (:ID_EMPRESA, :ID_REPRESENTANTE, :ID_DEPENDENTE, :DE_NOME, :DE_CPF, :DE_DATA_NASCIMENTO)");
    // The dependant's number alone is enough to find the row, since the sequence below numbers
    // dependants across all companies. The company and person columns are left out of the update,
    // so a dependant cannot move to another person by editing.
    qryDependente.modifySql = QStringLiteral(
        "update DEPENDENTE set DE_NOME = :DE_NOME, DE_CPF = :DE_CPF, DE_DATA_NASCIMENTO = :DE_DATA_NASCIMENTO "
        "where ID_DEPENDENTE = :OLD_ID_DEPENDENTE");
    qryDependente.deleteSql = QStringLiteral("delete from DEPENDENTE where ID_DEPENDENTE = :OLD_ID_DEPENDENTE");
    qryDependente.clearFields();
    // The fields are declared by hand after clearFields, with the same names as in the select and
    // in the statements' parameters; a column added to one has to be added to the others.
    qryDependente.addField("ID_EMPRESA", FieldType::Integer, QStringLiteral("Empresa"));
    qryDependente.addField("ID_REPRESENTANTE", FieldType::Integer, QStringLiteral("Pessoa"));
    qryDependente.addField("ID_DEPENDENTE", FieldType::Integer, QStringLiteral("Código"));
    qryDependente.addField("DE_NOME", FieldType::String, QStringLiteral("Nome"));
    qryDependente.addField("DE_CPF", FieldType::String, QStringLiteral("C.P.F."));
    qryDependente.addField("DE_DATA_NASCIMENTO", FieldType::Date, QStringLiteral("Nascimento"));
    // Dependants are numbered by their own sequence, across companies.
    dependentes.onNewRow = [this](TDataSet& ds) {
        // RDB$DATABASE is Firebird's one-row system table, used here to fetch a single sequence
        // value. Sequences work outside transactions, so a number taken for a row that is then
        // dropped is not given out again, and gaps are normal.
        const db::Row r = context_.database->selectOne(
            QStringLiteral("select next value for GEN_DEPENDENTE from RDB$DATABASE"));
        ds.fieldByName("ID_DEPENDENTE").setValue(r.at(0).toInt());
    };

    // These queries fill the lists of the person's tax regime, municipality and country; the
    // window refers to them by the names given in the initialiser list.
    lookup(*this, qryRegime, "select ID_REGIME, RE_DESCRICAO from REGIME_TRIBUTARIO order by RE_DESCRICAO");
    municipalityLists(*this, qryMunicipio, qryMunicipioUf);
    lookup(*this, qryPais, "select ID_PAIS, PA_DESCRICAO from PAIS order by PA_DESCRICAO");

    defTable.afterInsert = [this](TDataSet&) {
        // The company is filled in by code, as it is a key the user does not type. It is only
        // known when the context has its control object.
        if (context_.control) defTable.fieldByName("ID_EMPRESA").setValue(context_.working.company);
        // The EFD-Reinf kinds are not fields of the table, so a new row does not clear them.
        // Without this reset a new person would take over the kinds of the one shown before.
        tipoServico = QStringLiteral("31");
        tipoInsc = 1;
    };
    // Kinds chosen in an edit that is cancelled go back to the stored ones
    // (those of the person shown again after a cancelled new one).
    defTable.afterCancel = [this](TDataSet&) { readReinfKinds(); };
}

// Decides from the current field values, so the answer can change while the user is still typing a
// C.P.F. or picking a kind.
bool RepresentanteForm::DependentsShown() const
{
    // An empty table still counts while it is being edited, which covers the first person being
    // entered. Without an active table there are no values to read, so this test must come first.
    if (!defTable.active() || (!defTable.isEditing() && defTable.isEmpty())) return false;
    const QString kind = text(defTable, "RE_TIPO");
    // The C.P.F. only has to contain a digit here; its validity is left to the check before the
    // post. With kind "1" or "3" the result is false whatever the C.P.F. holds.
    return !core::OnlyDigits(text(defTable, "RE_CPF")).isEmpty() &&
           (kind == QLatin1String("0") || kind == QLatin1String("2"));
}

// Runs the person's own checks and then the base's. It does not return at the first problem, so a
// wrong C.N.P.J., C.P.F. and state registration can all be reported from one attempt to save.
void RepresentanteForm::defTableBeforePost()
{
    // The reduction comes before the checks, so that what is checked is also what will be stored.
    keepDigits(defTable, "RE_CGC");
    keepDigits(defTable, "RE_CPF");
    const QString cnpj = CnpjMessage(text(defTable, "RE_CGC"));
    if (!cnpj.isEmpty()) defTable.AddError(cnpj, nullptr, core::ekSystem, false);
    const QString cpf = CpfMessage(text(defTable, "RE_CPF"));
    if (!cpf.isEmpty()) defTable.AddError(cpf, nullptr, core::ekSystem, false);
    // A state registration is checked against the state of the person's municipality.
    const QString ie = text(defTable, "RE_INSCRICAO_ESTADUAL");
    // A blank state registration is accepted and costs no query.
    if (!ie.isEmpty()) {
        // The state is not a column of the person, so it is looked up through the municipality. If
        // none is chosen the parameter is null, no row matches, and the check below gets an empty
        // state.
        const db::Row r = context_.database->selectOne(
            QStringLiteral("select ID_UF from MUNICIPIO where ID_MUNICIPIO = :M"),
            {{QStringLiteral("M"), defTable.fieldByName("ID_MUNICIPIO").value()}});
        const QString uf = r.isEmpty() ? QString() : r.at(0).toString().trimmed();
        if (!core::IsValidIE(ie, uf))
            defTable.AddError(QStringLiteral("Inscr. Estadual inválida para o estado !"), nullptr, core::ekSystem,
                              false);
    }
    DataEntryForm::defTableBeforePost();
}

// The base save has to come first: for a new person the insert procedure supplies the number, and
// the update below needs it to find the row.
void RepresentanteForm::SaveRecord()
{
    DataEntryForm::SaveRecord();
    const int id = defTable.fieldByName("ID_REPRESENTANTE").value().toInt();
    // Without a positive number there is no stored person to update.
    if (id <= 0) return;
    try {
        // The kinds go in by a statement of their own, because they are not among the table's
        // fields. Company and person together identify the row.
        context_.database->execute(
            QStringLiteral("update REPRESENTANTE set TIPO_SERVICO = :S, TIPO_INSC = :I "
                           "where ID_EMPRESA = :E and ID_REPRESENTANTE = :R"),
            {{QStringLiteral("S"), tipoServico},
             {QStringLiteral("I"), tipoInsc},
             {QStringLiteral("E"), defTable.fieldByName("ID_EMPRESA").value()},
             {QStringLiteral("R"), id}});
        Commit();
    } catch (const db::Error& e) {
        // Undoes only the failed update and reports it; the error is not passed on, so the caller
        // sees the save as completed.
        Rollback();
        // The person stays saved; only its EFD-Reinf kinds are missing.
        core::ShowErrorMessage(QStringLiteral("Os tipos EFD-Reinf da pessoa %1 - %2 não foram gravados:\n%3")
                                   .arg(id)
                                   .arg(text(defTable, "RE_RAZAO_SOCIAL"), e.message()));
    }
}

// The base fills the table first, because readReinfKinds takes the company and person numbers from
// the row that was just loaded.
void RepresentanteForm::CopyQueryToTable(bool append, bool mute)
{
    DataEntryForm::CopyQueryToTable(append, mute);
    readReinfKinds();
}

// Brings the two kinds in line with the person now in the table. It is used both after loading a
// record and after a cancelled edit, so it must also cope with an empty table.
void RepresentanteForm::readReinfKinds()
{
    // Starting from the defaults keeps the previous person's kinds from showing through when there
    // is no row or a column is null.
    tipoServico = QStringLiteral("31");
    tipoInsc = 1;
    if (defTable.active() && !defTable.isEmpty()) {
        const db::Row r = context_.database->selectOne(
            QStringLiteral("select TIPO_SERVICO, TIPO_INSC from REPRESENTANTE where ID_EMPRESA = :E and "
                           "ID_REPRESENTANTE = :R"),
            {{QStringLiteral("E"), defTable.fieldByName("ID_EMPRESA").value()},
             {QStringLiteral("R"), defTable.fieldByName("ID_REPRESENTANTE").value()}});
        // Each column is tested by itself: a row with a null TIPO_SERVICO and a TIPO_INSC of 4
        // gives "31" and 4.
        if (!r.isEmpty() && !r.at(0).isNull()) tipoServico = r.at(0).toString().trimmed();
        if (!r.isEmpty() && !r.at(1).isNull()) tipoInsc = r.at(1).toInt();
    }
    // Called in the default case too, so a listener also refreshes when there is no person to
    // show.
    if (onReinfKindsRead) onReinfKindsRead();
}

// ---- Products ----------------------------------------------------------------

ProdutoForm::ProdutoForm(FormContext context, bool rightsPresent, int rights)
    : DataEntryForm(std::move(context), rightsPresent, rights), qryFornecedor(context_.database, "qryFornecedor")
{
    defTable.tableName = QStringLiteral("PRODUTO");
    defTable.multiEmpresa = true;
    addFields(defTable, {{"ID_EMPRESA", FieldType::Integer, "Empresa"},
                         {"ID_PRODUTO", FieldType::Integer, "Código"},
                         {"PR_NOME", FieldType::String, "Nome"},
                         {"PR_TIPO", FieldType::FixedChar, "Tipo"},
                         {"PR_UNIDADE", FieldType::FixedChar, "Unidade"},
                         {"PR_REFERENCIA", FieldType::FixedChar, "Referência"},
                         {"PR_NCM", FieldType::String, "N.C.M."},
                         {"PR_GENERO", FieldType::FixedChar, "Gênero"},
                         {"PR_EX_TIPI", FieldType::String, "Ex TIPI"},
                         {"PR_CNPJ_PRODUTOR_IPI", FieldType::String, "Fornecedor"},
                         {"ID_CODIGO_SERVICO", FieldType::Integer, "Código do serviço"},
                         {"PR_ORIGEM_MERCADORIA", FieldType::FixedChar, "Origem"},
                         {"PR_TRIBUTACAO", FieldType::FixedChar, "Situação ICMS (entrada)"},
                         {"PR_TRIBUTACAO_SAIDA", FieldType::FixedChar, "Situação ICMS (saída)"},
                         {"PR_ICMS", FieldType::BCD, "ICMS"},
                         {"PR_SITUACAO_TRIB_IPI", FieldType::FixedChar, "Situação IPI (entrada)"},
                         {"PR_SITUACAO_TRIB_IPI_S", FieldType::FixedChar, "Situação IPI (saída)"},
                         {"PR_IPI_E", FieldType::BCD, "IPI (entrada)"},
                         {"PR_IPI_S", FieldType::BCD, "IPI (saída)"},
                         {"PR_ISS", FieldType::BCD, "ISS"},
                         {"PR_SITUACAO_TRIB_PIS_E", FieldType::FixedChar, "Situação PIS (entrada)"},
                         {"PR_SITUACAO_TRIB_COFINS_E", FieldType::FixedChar, "Situação COFINS (entrada)"},
                         {"PR_PIS_E", FieldType::BCD, "PIS (entrada)"},
                         {"PR_COFINS_E", FieldType::BCD, "COFINS (entrada)"},
                         {"PR_SITUACAO_TRIB_PIS_S", FieldType::FixedChar, "Situação PIS (saída)"},
                         {"PR_SITUACAO_TRIB_COFINS_S", FieldType::FixedChar, "Situação COFINS (saída)"},
                         {"PR_PIS_S", FieldType::BCD, "PIS (saída)"},
                         {"PR_COFINS_S", FieldType::BCD, "COFINS (saída)"},
                         {"ID_USUARIO", FieldType::Integer, ""},
                         {"DT_UPDATE", FieldType::DateTime, ""}});
    // Only the key and the name are marked; the tax columns may stay empty, and the window handles
    // null rates when it opens the recalculation.
    defTable.addCommand("ID_PRODUTO", core::voKey).validTable = QStringLiteral("PRODUTO");
    defTable.addCommand("PR_NOME", core::voNotEmpty).validTable = QStringLiteral("PRODUTO");
    defStoredProc_Insert.storedProcName = QStringLiteral("SP_INSERT_PRODUTO");
    // The product keeps its supplier (the producer of the IPI) by its
    // C.N.P.J.: only suppliers with one can be chosen.
    qryFornecedor.sql.lines = QStringList{QStringLiteral(
        "select ID_REPRESENTANTE, RE_RAZAO_SOCIAL, RE_CGC, RE_CPF from REPRESENTANTE "
        "where ID_EMPRESA = :E and RE_TIPO in ('0', '1') and coalesce(RE_CGC, '') <> '' "
        "order by RE_RAZAO_SOCIAL")};
    // The company is taken when the form is built, so the supplier list belongs to the company
    // that was current at that moment. The coalesce in the statement treats a null C.N.P.J. like
    // an empty one.
    qryFornecedor.sql.params = {{QStringLiteral("E"), context_.working.company}};
    qryFornecedor.tag = 90;
    addComponent(&qryFornecedor);
    defTable.afterInsert = [this](TDataSet&) {
        if (context_.control) defTable.fieldByName("ID_EMPRESA").setValue(context_.working.company);
    };
}

// Editing rules it out because the recalculation reads its rates and codes from the table's
// fields, which during an edit may hold values that are not saved yet.
bool ProdutoForm::RecalculationEnabled() const
{
    return defTable.active() && !defTable.isEditing() && !defTable.isEmpty() &&
           defTable.fieldByName("ID_PRODUTO").value().toInt() > 0;
}

// ---- Accountants -------------------------------------------------------------

ContadorForm::ContadorForm(FormContext context, bool rightsPresent, int rights)
    : DataEntryForm(std::move(context), rightsPresent, rights), qryMunicipio(context_.database, "qryMunicipio"),
      qryMunicipioUf(context_.database, "qryMunicipioUf")
{
    // There is no company column and multiEmpresa is not set, so accountants are shared by the
    // companies.
    defTable.tableName = QStringLiteral("Contador");
    addFields(defTable, {{"ID_CONTADOR", FieldType::Integer, "Código"},
                         {"CO_NOME", FieldType::String, "Nome"},
                         {"CO_CRC", FieldType::String, "C.R.C."},
                         {"CO_CPF", FieldType::FixedChar, "C.P.F."},
                         {"CO_CNPJ", FieldType::String, "C.N.P.J."},
                         {"CO_CEI", FieldType::String, "C.E.I."},
                         {"CO_TIPO_PESSOA", FieldType::FixedChar, "Tipo de pessoa"},
                         {"CO_ENDERECO", FieldType::String, "Endereço"},
                         {"CO_NUMERO", FieldType::String, "Número"},
                         {"CO_COMPLEMENTO", FieldType::String, "Complemento"},
                         {"CO_BAIRRO", FieldType::String, "Bairro"},
                         {"CO_CEP", FieldType::FixedChar, "C.E.P."},
                         {"CO_TELEFONE", FieldType::String, "Telefone"},
                         {"ID_MUNICIPIO", FieldType::Integer, "Município"},
                         {"ID_USUARIO", FieldType::Integer, ""},
                         {"DT_UPDATE", FieldType::DateTime, ""}});
    defTable.addCommand("ID_CONTADOR", core::voKey).validTable = QStringLiteral("CONTADOR");
    defTable.addCommand("CO_NOME", core::voNotEmpty).validTable = QStringLiteral("CONTADOR");
    // The municipality is required here, unlike in the persons registry, where it may stay empty.
    defTable.addCommand("ID_MUNICIPIO", core::voNotEmpty).validTable = QStringLiteral("CONTADOR");
    defStoredProc_Insert.storedProcName = QStringLiteral("sp_insert_contador");
    municipalityLists(*this, qryMunicipio, qryMunicipioUf);
}

// As for persons, the numbers are reduced to digits first, so the check and the stored value
// agree, and the base's own checks run last.
void ContadorForm::defTableBeforePost()
{
    keepDigits(defTable, "CO_CPF");
    keepDigits(defTable, "CO_CNPJ");
    const QString cpf = CpfMessage(text(defTable, "CO_CPF"));
    if (!cpf.isEmpty()) defTable.AddError(cpf, nullptr, core::ekSystem, false);
    DataEntryForm::defTableBeforePost();
}

// ---- Cost centres ------------------------------------------------------------

CentroCustoForm::CentroCustoForm(FormContext context, bool rightsPresent, int rights)
    : DataEntryForm(std::move(context), rightsPresent, rights)
{
    defTable.tableName = QStringLiteral("CENTRO_CUSTO");
    defTable.multiEmpresa = true;
    addFields(defTable, {{"ID_EMPRESA", FieldType::Integer, "Empresa"},
                         {"ID_CUSTO", FieldType::Integer, "Código"},
                         {"CU_DESCRICAO", FieldType::String, "Descrição"},
                         {"CU_OBSERVACAO", FieldType::String, "Observação"},
                         {"ID_CUSTO_CONTABIL", FieldType::Integer, "Código contábil"},
                         {"ID_USUARIO", FieldType::Integer, ""},
                         {"DT_UPDATE", FieldType::DateTime, ""}});
    // The accounting code is not marked as required, as it can be settled by the insert procedure
    // and read back afterwards.
    defTable.addCommand("ID_CUSTO", core::voKey).validTable = QStringLiteral("CENTRO_CUSTO");
    defTable.addCommand("CU_DESCRICAO", core::voNotEmpty).validTable = QStringLiteral("CENTRO_CUSTO");
    defStoredProc_Insert.storedProcName = QStringLiteral("SP_INSERT_CUSTO");
    defTable.afterInsert = [this](TDataSet&) {
        if (context_.control) defTable.fieldByName("ID_EMPRESA").setValue(context_.working.company);
    };
}

// Copies the accounting code returned by the insert procedure into the open row, so that the
// screen shows what was stored. The field's present value is passed along as well.
void CentroCustoForm::AfterDatabaseInsert()
{
    core::TField& f = defTable.fieldByName("ID_CUSTO_CONTABIL");
    f.setValue(core::ReadResultParam(defStoredProc_Insert, QStringLiteral("ID_CUSTO_CONTABIL"), f.value()));
}

// ---- Fiscal printers ---------------------------------------------------------

EcfForm::EcfForm(FormContext context, bool rightsPresent, int rights)
    : DataEntryForm(std::move(context), rightsPresent, rights)
{
    defTable.tableName = QStringLiteral("ecf");
    defTable.multiEmpresa = true;
    // Printers belong to a branch, so this is the one registry here that is also limited by
    // branch, and its key columns include ID_FILIAL.
    defTable.multiFilial = true;
    addFields(defTable, {{"ID_EMPRESA", FieldType::Integer, "Empresa"},
                         {"ID_FILIAL", FieldType::Integer, "Filial"},
                         {"ID_ECF", FieldType::Integer, "Código"},
                         {"ECF_DESCRICAO", FieldType::String, "Descrição"},
                         {"ECF_NUMERO", FieldType::String, "Número"},
                         {"ECF_SERIE_FABRICACAO", FieldType::String, "Série de fabricação"},
                         {"ID_USUARIO", FieldType::Integer, ""},
                         {"DT_UPDATE", FieldType::DateTime, ""}});
    defTable.addCommand("ID_ECF", core::voKey).validTable = QStringLiteral("ECF");
    defTable.addCommand("ECF_DESCRICAO", core::voNotEmpty).validTable = QStringLiteral("ECF");
    // The number and the manufacturing series are required along with the description.
    defTable.addCommand("ECF_NUMERO", core::voNotEmpty).validTable = QStringLiteral("ECF");
    defTable.addCommand("ECF_SERIE_FABRICACAO", core::voNotEmpty).validTable = QStringLiteral("ECF");
    defStoredProc_Insert.storedProcName = QStringLiteral("SP_INSERT_ECF");
    defTable.afterInsert = [this](TDataSet&) {
        // Company and branch are set together or not at all; both come from the same working
        // context.
        if (!context_.control) return;
        defTable.fieldByName("ID_EMPRESA").setValue(context_.working.company);
        defTable.fieldByName("ID_FILIAL").setValue(context_.working.branch);
    };
}

}  // namespace fiscal::movements
