/*
 * A window that edits a report template as plain text and writes it back to its file. The
 * constructor loads the file into the editor and connects the buttons. Saving runs the text
 * through parseTemplate() and goes on to the disk only when that returns without throwing. The
 * status label carries the outcome of the last save, and lastError() reads that same label.
 */
#include "report/template_editor.h"

#include "report/report_template.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace fiscal::report {

TemplateEditor::TemplateEditor(const QString& fileName, QWidget* parent)
    : QWidget(parent, Qt::Window), fileName_(fileName)
{
    // Closing destroys the window, so a pointer the caller kept is dead from then on.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("def_ppDesigner"));
    setWindowTitle(QStringLiteral("Editor de Relatórios - %1").arg(QFileInfo(fileName).fileName()));
    auto* layout = new QVBoxLayout(this);
    edit_ = new QPlainTextEdit(this);
    edit_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFile f(fileName);
    if (f.open(QIODevice::ReadOnly)) edit_->setPlainText(QString::fromUtf8(f.readAll()));
    layout->addWidget(edit_, 1);
    status_ = new QLabel(this);
    status_->setWordWrap(true);
    layout->addWidget(status_);
    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton(QStringLiteral("&Salvar"), this);
    auto* close = new QPushButton(QStringLiteral("&Fechar"), this);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    setGeometry(100, 50, 600, 400);
}

bool TemplateEditor::save()
{
    const QString text = edit_->toPlainText();
    try {
        // The parsed template is dropped; only the throw matters.
        parseTemplate(text, QFileInfo(fileName_).fileName());
    } catch (const ReportError& e) {
        status_->setText(e.message());
        return false;
    }
    // QSaveFile replaces the target in commit(), so a failed or short write leaves the old
    // template in place.
    QSaveFile f(fileName_);
    const QByteArray bytes = text.toUtf8();
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        status_->setText(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(fileName_));
        return false;
    }
    status_->setText(QStringLiteral("Modelo gravado."));
    return true;
}

// After a good save this is the confirmation text, so failure is told by the result of save().
QString TemplateEditor::lastError() const { return status_->text(); }

}  // namespace fiscal::report
