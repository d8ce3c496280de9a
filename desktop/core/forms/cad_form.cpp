/*
 * Builds a registration form from a plain table of field descriptions. The constructor copies the
 * table name, scope flags and insert procedure into the inherited dataset and procedure, then adds
 * a field per entry and a validation command where one is needed. It opens nothing: the inherited
 * Initialize does that later, when the fields must already exist.
 */
#include "forms/cad_form.h"

namespace fiscal::core {

const CadDescription& countriesDescription()
{
    // Built on the first call and shared afterwards; a CadForm keeps its own copy.
    static const CadDescription d{
        QStringLiteral("TDlgCadPais"),
        QStringLiteral("Cadastro de Países"),
        QStringLiteral("PAIS"),
        QStringLiteral("SP_INSERT_PAIS"),
        false,
        false,
        {
            {QStringLiteral("ID_PAIS"), FieldType::Integer, QStringLiteral("Código"), CadEditor::Line, voKey,
             QStringLiteral("PAIS")},
            {QStringLiteral("PA_CODIGO"), FieldType::String, QStringLiteral("Código Bacen"), CadEditor::Line,
             voNotEmpty | voCheckDuplic, QStringLiteral("PAIS"), 20},
            {QStringLiteral("PA_DESCRICAO"), FieldType::String, QStringLiteral("Descrição"), CadEditor::Line,
             voNotEmpty, {}, 60},
            {QStringLiteral("ID_USUARIO"), FieldType::Integer, QStringLiteral("Usuário"), CadEditor::Hidden},
            {QStringLiteral("DT_UPDATE"), FieldType::DateTime, QStringLiteral("Última alteração"), CadEditor::Hidden},
        }};
    return d;
}

CadForm::CadForm(const CadDescription& description, FormContext context, bool rightsPresent, int rights)
    : DataEntryForm(std::move(context), rightsPresent, rights), description_(description)
{
    defTable.tableName = description_.tableName;
    defTable.multiEmpresa = description_.multiEmpresa;
    defTable.multiFilial = description_.multiFilial;
    for (const auto& f : description_.fields) {
        TField& field = defTable.addField(f.name, f.type, f.label);
        field.size = f.width;
        // Hidden fields still exist in defTable, so CopyQueryToTable loads them too.
        field.visible = f.editor != CadEditor::Hidden;
        field.calculated = f.calculated;
        // PA_DESCRICAO has options but no validTable, so its command gets PAIS, the description's
        // own table.
        if (f.options != 0 || !f.validTable.isEmpty()) {
            TValidCommand& c = defTable.addCommand(f.name, f.options);
            c.validTable = f.validTable.isEmpty() ? description_.tableName : f.validTable;
        }
    }
    defStoredProc_Insert.storedProcName = description_.insertProcedure;
}

}  // namespace fiscal::core
