#include "assessment/dlg_cad_formula.h"

#include <QLayout>
#include <limits>
#include <QLineEdit>
#include <QVBoxLayout>

namespace fiscal::assessment {

const core::CadDescription& formulaDescription()
{
    using namespace core;
    static const CadDescription d{
        QStringLiteral("TDlgCadFormula"),
        QStringLiteral("Fórmula"),
        QStringLiteral("Formula"),
        QStringLiteral("sp_insert_formula"),
        false,
        false,
        {
            {QStringLiteral("ID_FORMULA"), FieldType::Integer, QStringLiteral("Código"), CadEditor::Line, voKey,
             QStringLiteral("FORMULA")},
            {QStringLiteral("FO_DESCRICAO"), FieldType::String, QStringLiteral("Descrição"), CadEditor::Line,
             voNotEmpty, {}, 60},
            {QStringLiteral("FO_FORMULA"), FieldType::Memo, QStringLiteral("Fórmula"), CadEditor::Hidden},
            {QStringLiteral("ID_USUARIO"), FieldType::Integer, QStringLiteral("Usuário"), CadEditor::Hidden},
            {QStringLiteral("DT_UPDATE"), FieldType::DateTime, QStringLiteral("Última alteração"), CadEditor::Hidden},
        }};
    return d;
}

TDlgCadFormula::TDlgCadFormula(core::FormContext context, bool rightsPresent, int rights, QWidget* parent)
    : core::TDlgCad(formulaDescription(), context, rightsPresent, rights, parent)
{
    editor_ = new FormulaEditor(tabMain());
    relay_ = new QLineEdit(tabMain());
    relay_->hide();
    bindLineEdit(relay_, QStringLiteral("FO_FORMULA"));
    relay_->setMaxLength(std::numeric_limits<int>::max());
    if (QLayout* layout = tabMain()->layout()) layout->addWidget(editor_);
    else (new QVBoxLayout(tabMain()))->addWidget(editor_);

    // Showing a row puts its formula into the editor. The window fills its
    // editors with their signals blocked, so the table's events say when
    // the row changed (read from the field: a line editor would not keep the
    // line breaks).
    auto sync = [this] {
        if (loading_) return;
        const core::TField* f = logic().defTable.findField(QStringLiteral("FO_FORMULA"));
        const QString text = f ? f->asString() : QString();
        if (text != editor_->text()) editor_->setText(text);
    };
    core::TSysTable& table = logic().defTable;
    auto chain = [sync](std::function<void(core::TDataSet&)>& event) {
        event = [previous = event, sync](core::TDataSet& d) {
            if (previous) previous(d);
            sync();
        };
    };
    chain(table.onStateChange);
    chain(table.afterCancel);
    chain(table.afterOpen);
    chain(table.afterPost);
    logic().onRecordChanged = [previous = logic().onRecordChanged, sync] {
        if (previous) previous();
        sync();
    };
    // Typing in the editor puts the row into editing with the new text.
    connect(editor_, &FormulaEditor::textEdited, this, [this] {
        loading_ = true;
        emit relay_->textEdited(editor_->text());
        loading_ = false;
    });
    showRecord();
    sync();
}

}  // namespace fiscal::assessment
