/*
 * Builds the common frame of the dialogs and applies the hosted-mode file rule to them. The
 * program sets a context shared by all dialogs; the constructor and showEvent derive the
 * generated-files folder from it, and the last dialog built or shown decides its value. When a
 * hosted dialog is shown, HostedFileRule rewrites its file controls, and typedFile later resolves
 * the name the user typed. Closing passes through done, which tells the one registered handler.
 */
#include "form_dialog.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace fiscal::core {
namespace {

DialogContext g_context;
QString g_generatedFolder;
std::function<void(QWidget*)> g_childClosed;

QFrame* bevel(QWidget* parent, const char* name)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

void setDialogContext(const DialogContext& context)
{
    g_context = context;
    // Set here too, so the folder can be read before any dialog is built.
    g_generatedFolder = context.generatedFilesFolder;
}

const DialogContext& dialogContext() { return g_context; }
QString generatedFilesFolder() { return g_generatedFolder; }

FileNameEdit::FileNameEdit(QWidget* parent) : QWidget(parent), edit_(new QLineEdit(this)), browse_(new QToolButton(this))
{
    browse_->setText(QStringLiteral("..."));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit_);
    layout->addWidget(browse_);
    connect(browse_, &QToolButton::clicked, this, [this] {
        // A cancelled picker returns an empty name, and the text typed before is kept.
        const QString name = QFileDialog::getSaveFileName(this, QString(), edit_->text());
        if (!name.isEmpty()) edit_->setText(name);
    });
}

QString FileNameEdit::text() const { return edit_->text(); }
void FileNameEdit::setText(const QString& text) { edit_->setText(text); }

QString HostedFileRule::clientFolder(const DialogContext& context)
{
    // Nothing is put between the two parts, so magneticFolder must end with its own separator:
    // "/dados/" and "0012" give "/dados/0012/", but "/dados" would give "/dados0012/".
    return context.magneticFolder + context.clientCode + u'/';
}

void HostedFileRule::apply(QWidget* dialog, const QString& folder)
{
    for (FileNameEdit* e : dialog->findChildren<FileNameEdit*>()) e->setEnabled(false);
    for (QLineEdit* e : dialog->findChildren<QLineEdit*>()) {
        // The search is recursive and also finds the line edit inside a FileNameEdit, which is
        // left with its text.
        if (qobject_cast<FileNameEdit*>(e->parentWidget())) continue;
        const QString name = e->objectName();
        if (name.compare(u"edtArquivo", Qt::CaseInsensitive) == 0 ||
            name.compare(u"edtArquivoDirf", Qt::CaseInsensitive) == 0)
            e->setText(folder);
    }
    const QString caption = QStringLiteral("Informe Somente o Nome do Arquivo");
    // The name may belong to a group box, a label or a button, and each takes its caption through
    // a different call.
    for (QWidget* w : dialog->findChildren<QWidget*>(QStringLiteral("gbFile"))) {
        if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(caption);
        else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(caption);
        else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(caption);
    }
}

std::optional<QString> HostedFileRule::typedFile(const QString& folder, const QString& typed)
{
    const QString name = typed.trimmed();
    // Two dots are refused anywhere in the name, so "a..b.txt" fails as well.
    if (name.isEmpty() || name == u"." || name.contains(u"..") || name.contains(u'/') || name.contains(u'\\') ||
        name.contains(u':') || name.contains(u'\0'))
        return std::nullopt;
    const QFileInfo folderInfo(folder);
    // The canonical path needs an existing folder; one not made yet is only cleaned as text.
    const QString root = folderInfo.exists() ? folderInfo.canonicalFilePath() : QDir::cleanPath(folderInfo.absoluteFilePath());
    if (root.isEmpty()) return std::nullopt;
    const QString joined = root + u'/' + name;
    // An existing file may be a link: where it really lies must be inside.
    const QFileInfo file(joined);
    if (file.isSymLink() && !file.exists()) return std::nullopt;  // a dangling link points anywhere
    // A new file has no canonical path, so its joined path is compared instead.
    const QString real = file.exists() ? file.canonicalFilePath() : QDir::cleanPath(joined);
    // The parent must equal the root exactly. With root "/dados/0012", a link "a.txt" leading to
    // "/dados/0013/a.txt" has the parent "/dados/0013" and is refused, and so is a link into a
    // subfolder of the root.
    if (QFileInfo(real).absolutePath() != root) return std::nullopt;
    return real;
}

QString HostedFileRule::refusedNameMessage(const QString& typed)
{
    return QStringLiteral("Informe somente o nome do arquivo, sem pasta: %1").arg(typed);
}

FormDialog::FormDialog(QWidget* parent, bool stayOnTop)
    : QDialog(parent), heading_(new QLabel(QStringLiteral("Comentário"))),
      description_(new QLabel(QStringLiteral("Descrição do comentário"))),
      cancel_(new QPushButton(QStringLiteral("&Cancelar"))), body_(new QVBoxLayout), buttonRow_(new QWidget)
{
    if (stayOnTop) setWindowFlag(Qt::WindowStaysOnTopHint);
    // Starts from the folder outside the hosted mode; in the hosted mode showEvent replaces it, so
    // until then generatedFilesFolder does not give the client's folder.
    g_generatedFolder = g_context.generatedFilesFolder;

    auto* shape = new QFrame(this);
    shape->setObjectName(QStringLiteral("def_Shape"));
    // White to the light blue of the program's dialogs.
    shape->setStyleSheet(QStringLiteral(
        "#def_Shape { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #ffffff, stop:1 #cfe0f4); }"));
    heading_->setObjectName(QStringLiteral("def_labComentario"));
    QFont bold = heading_->font();
    bold.setBold(true);
    heading_->setFont(bold);
    description_->setObjectName(QStringLiteral("def_labDescComentario"));
    description_->setWordWrap(true);
    // The placeholder is for the dialogs to replace: one that gives no
    // description shows none rather than "Descrição do comentário".
    description_->setVisible(false);
    auto* header = new QVBoxLayout(shape);
    header->addWidget(heading_);
    header->addWidget(description_);

    cancel_->setObjectName(QStringLiteral("def_btnCancelar"));
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    auto* row = new QHBoxLayout(buttonRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(shape);
    layout->addWidget(bevel(this, "def_Bevel"));
    // The stretch gives the body the spare height, while the header and the button row keep
    // theirs.
    layout->addLayout(body_, 1);
    layout->addWidget(bevel(this, "def_Bevel1"));
    layout->addWidget(buttonRow_);
}

void FormDialog::setHeading(const QString& text) { heading_->setText(text); }
void FormDialog::setDescription(const QString& text)
{
    description_->setText(text);
    description_->setVisible(!text.isEmpty());
}

void FormDialog::addButton(QPushButton* button)
{
    auto* row = static_cast<QHBoxLayout*>(buttonRow_->layout());
    // Cancel is the last item and must stay so. With the stretch and Cancel the count is 2 and the
    // first button goes in at 1; the next goes in at 2, so buttons read left to right in the order
    // added.
    row->insertWidget(row->count() - 1, button);
}

// One handler serves all dialogs: a later call replaces it, and an empty one turns the notice off.
void FormDialog::setChildFormClosedHandler(std::function<void(QWidget*)> handler) { g_childClosed = std::move(handler); }

// The rule waits for the show because a descendant's controls do not exist yet while this base is
// constructed. It runs at every show, so a dialog shown again gets the folder put back into its
// edits.
void FormDialog::showEvent(QShowEvent* event)
{
    if (g_context.hosted) {
        g_generatedFolder = HostedFileRule::clientFolder(g_context);
        HostedFileRule::apply(this, g_generatedFolder);
    }
    QDialog::showEvent(event);
}

// Accepting, rejecting and the window's close box all end here. The handler runs last, when the
// dialog is already hidden and its result set.
void FormDialog::done(int result)
{
    QDialog::done(result);
    if (g_childClosed) g_childClosed(this);
}

}  // namespace fiscal::core
