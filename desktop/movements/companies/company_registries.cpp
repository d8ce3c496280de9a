/*
 * Describes three registries for a generic editing form: each public function hands out one
 * CadDescription with titles, table, insert procedure and field list, and the tax offices and
 * states need nothing more. Municipalities also name a factory, because one of their fields lives
 * in a second table. MunicipioForm looks that code up when a record is copied into defTable,
 * checks it before the post and stores or deletes it after the base form's insert or update. The
 * descriptions are built on first use and shared from then on.
 */
#include "companies/company_registries.h"

#include "db/database.h"
#include "utils/sys_utils.h"

namespace fiscal::movements {

using core::CadEditor;
using core::CadField;
using core::FieldType;

namespace {

// Builds one field from positional values so the lists below read as tables. The label goes
// through fromUtf8 because it carries accents, while name and validTable are taken as Latin-1 and
// must stay plain ASCII. Width and decimals left at 0 are passed on as 0.
CadField field(const char* name, FieldType type, const char* label, CadEditor editor, core::ValidOptions options = 0,
               const char* validTable = "", int width = 0, int decimals = 0)
{
    CadField f;
    f.name = QLatin1String(name);
    f.type = type;
    f.label = QString::fromUtf8(label);
    f.editor = editor;
    f.options = options;
    f.validTable = QLatin1String(validTable);
    f.width = width;
    f.decimals = decimals;
    return f;
}

// Appends the user and the time of the last change as hidden fields. They come last, so the
// visible fields keep the positions given in each list.
std::vector<CadField> withStamp(std::vector<CadField> fields)
{
    fields.push_back(field("ID_USUARIO", FieldType::Integer, "Usuário", CadEditor::Hidden));
    fields.push_back(field("DT_UPDATE", FieldType::DateTime, "Última alteração", CadEditor::Hidden));
    return fields;
}

// The state's own code of the municipality (the five positions the state's
// declarations carry, where the IBGE code has seven) lives beside the
// registry, keyed by the IBGE code: the form reads it with the record and
// writes it with the save.
class MunicipioForm : public core::CadForm {
public:
    using core::CadForm::CadForm;

    // Fetches the state code before the base copy runs, since the copy may already post the row.
    // The code reaches the row by one of two ways: through a temporary beforePost hook when the
    // copy posts, or by direct assignment when the row is left in edit.
    void CopyQueryToTable(bool append, bool mute) override
    {
        const core::TField* ibge = defQuery.findField(QStringLiteral("MU_CODIGO_IBGE"));
        const db::Row r = !ibge || ibge->isNull()
                              ? db::Row()
                              : context().database->selectOne(
                                    QStringLiteral("select ME_CODIGO from MUNICIPIO_ESTADUAL where MU_CODIGO_IBGE = :C"),
                                    {{"C", ibge->value()}});
        // A record without an IBGE code, a missing row and a blank code all end as null, so the
        // field shows empty in the three cases.
        const db::Value code = r.isEmpty() || r.at(0).isNull() || r.at(0).toString().trimmed().isEmpty()
                                   ? db::Value()
                                   : db::Value(r.at(0).toString().trimmed());
        // The copy posts the row it appends: the code goes in with it.
        auto kept = defTable.beforePost;
        // The earlier hook runs first and the code is set after it, so nothing that hook does to
        // the field can replace the value read from the database.
        defTable.beforePost = [kept, code](core::TDataSet& d) {
            if (kept) kept(d);
            d.fieldByName(kStateCode).setValue(code);
        };
        try {
            core::CadForm::CopyQueryToTable(append, mute);
        } catch (...) {
            // The hook must come off on failure too; left in place, it would write this
            // municipality's code into whatever row is posted next.
            defTable.beforePost = kept;
            throw;
        }
        defTable.beforePost = kept;
        // The hook is gone by now, so a row still in edit gets the code here.
        if (!append && defTable.isEditing()) defTable.fieldByName(kStateCode).setValue(code);
    }

protected:
    // Blank is accepted and later means that no code is kept. After trimming, "00123" passes,
    // "123456" is refused for its six positions and "12A" for its letter.
    void defTableBeforePost() override
    {
        core::CadForm::defTableBeforePost();
        const QString code = defTable.fieldByName(kStateCode).asString().trimmed();
        if (!code.isEmpty() && (code.size() > 5 || !core::IsAllDigits(code)))
            defTable.AddError(QStringLiteral("Código Estadual: até 5 algarismos, o código do município na tabela do "
                                             "estado (\"%1\")")
                                  .arg(code),
                              nullptr, core::ekSystem, false);
    }

    void DatabaseInsert() override
    {
        // The municipality itself is written first; if that throws, the code table is not touched.
        core::CadForm::DatabaseInsert();
        writeStateCode();
    }
    void DatabaseUpdate() override
    {
        core::CadForm::DatabaseUpdate();
        writeStateCode();
    }

private:
    static inline const QString kStateCode = QStringLiteral("ME_CODIGO");

    // Brings MUNICIPIO_ESTADUAL in line with the posted row. A blank code removes the entry
    // instead of storing an empty one, and without an IBGE code there is no key to write under.
    void writeStateCode()
    {
        const db::Value ibge = defTable.fieldByName(QStringLiteral("MU_CODIGO_IBGE")).value();
        if (ibge.isNull()) return;
        const QString code = defTable.fieldByName(kStateCode).asString().trimmed();
        db::Connection& db = *context().database;
        if (code.isEmpty()) {
            db.execute(QStringLiteral("delete from MUNICIPIO_ESTADUAL where MU_CODIGO_IBGE = :C"), {{"C", ibge}});
            return;
        }
        // Matching on the IBGE code makes one statement serve both cases: a first code inserts a
        // row, a later one replaces the code and state of that row. ID_UF is trimmed and
        // upper-cased, so " ba" is stored as "BA".
        db.execute(QStringLiteral("update or insert into MUNICIPIO_ESTADUAL (MU_CODIGO_IBGE, ID_UF, ME_CODIGO)"
                                  " values (:C, :U, :M) matching (MU_CODIGO_IBGE)"),
                   {{"C", ibge},
                    {"U", defTable.fieldByName(QStringLiteral("ID_UF")).asString().trimmed().toUpper()},
                    {"M", code}});
    }
};

}  // namespace

// The static is built on the first call and lives until the program ends, so callers may keep the
// reference.
const core::CadDescription& infazDescription()
{
    using namespace core;
    static const CadDescription d{
        QStringLiteral("TDlgCadInfaz"),
        QStringLiteral("Cadastro de Infaz"),
        QStringLiteral("INFAZ"),
        QStringLiteral("SP_INSERT_INFAZ"),
        false,
        false,
        withStamp({
            field("ID_INFAZ", FieldType::Integer, "Código", CadEditor::Line, voKey, "INFAZ"),
            field("IN_DESCRICAO", FieldType::String, "Descrição", CadEditor::Line, voNotEmpty, "", 60),
            field("IN_TELEFONE", FieldType::String, "Telefone", CadEditor::Line, 0, "", 15),
            field("IN_CONTATO", FieldType::String, "Contato", CadEditor::Line, 0, "", 60),
        })};
    return d;
}

const core::CadDescription& municipioDescription()
{
    using namespace core;
    static const CadDescription d = [] {
        // The state is typed by its two letters and must exist.
        CadField uf = field("ID_UF", FieldType::String, "UF", CadEditor::Line, voNotEmpty | voForeign, "UF", 2);
        // The code the state's declarations (DMA, DME) carry.
        CadField stateCode = field("ME_CODIGO", FieldType::String, "Código Estadual", CadEditor::Line, 0, "", 5);
        // ME_CODIGO is not a column of MUNICIPIO; MunicipioForm fills it and saves it by itself.
        stateCode.calculated = true;
        return CadDescription{
            QStringLiteral("TDlgCadMunicipio"),
            QStringLiteral("Cadastro de Municípios"),
            QStringLiteral("MUNICIPIO"),
            QStringLiteral("SP_INSERT_MUNICIPIO"),
            false,
            false,
            withStamp({
                // The key is the municipality's IBGE code, typed.
                field("ID_MUNICIPIO", FieldType::Integer, "Código", CadEditor::Line, voKey | voNotEmpty,
                      "MUNICIPIO"),
                uf,
                field("MU_DESCRICAO", FieldType::String, "Descrição", CadEditor::Line, voNotEmpty, "", 50),
                field("MU_CODIGO_IBGE", FieldType::Integer, "Código IBGE", CadEditor::Line, voNotEmpty),
                stateCode,
            }),
            [](const CadDescription& d, FormContext context, bool rightsPresent, int rights)
                -> std::unique_ptr<CadForm> {
                // The factory makes the form that knows the second table; a plain CadForm would
                // leave the state code unread and unsaved.
                return std::make_unique<MunicipioForm>(d, std::move(context), rightsPresent, rights);
            }};
    }();
    return d;
}

// Here the key is text, the two letters that the municipality's ID_UF field is validated against.
// The two rates carry three decimals.
const core::CadDescription& ufDescription()
{
    using namespace core;
    static const CadDescription d{
        QStringLiteral("TDlgCadUf"),
        QStringLiteral("Cadastro de UF´S"),
        QStringLiteral("UF"),
        QStringLiteral("SP_INSERT_UF"),
        false,
        false,
        withStamp({
            field("ID_UF", FieldType::String, "UF", CadEditor::Line, voKey | voNotEmpty, "UF", 2),
            field("UF_DESCRICAO", FieldType::String, "Descrição", CadEditor::Line, voNotEmpty, "", 60),
            field("UF_ALIQUOTA_INT", FieldType::BCD, "Alíquota Interna", CadEditor::Number, 0, "", 0, 3),
            field("UF_ALIQUOTA_EXT", FieldType::BCD, "Alíquota Externa", CadEditor::Number, 0, "", 0, 3),
            field("UF_LOCAL_GEOGRAFICO", FieldType::String, "Local Geográfico", CadEditor::Line, 0, "", 1),
        })};
    return d;
}

}  // namespace fiscal::movements
