#include "companies/company_registries.h"

namespace fiscal::movements {

using core::CadEditor;
using core::CadField;
using core::FieldType;

namespace {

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

std::vector<CadField> withStamp(std::vector<CadField> fields)
{
    fields.push_back(field("ID_USUARIO", FieldType::Integer, "Usuário", CadEditor::Hidden));
    fields.push_back(field("DT_UPDATE", FieldType::DateTime, "Última alteração", CadEditor::Hidden));
    return fields;
}

}  // namespace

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
            })};
    }();
    return d;
}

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
