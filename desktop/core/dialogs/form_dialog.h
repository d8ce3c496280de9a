#pragma once
// The base of the utility dialogs: a header strip with a heading and a
// description, a body for the descendant, and a "&Cancelar" button. In the
// hosted multi-client mode the generated files of a dialog go to the
// client's own folder and the user types only a file name.

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace fiscal::core {

// What the dialogs need of the settings; the program fills it at start-up.
struct DialogContext {
    bool hosted = false;          // "MultiAliasWeb"
    QString magneticFolder;       // "DiretorioMagneticos"
    QString clientCode;
    QString generatedFilesFolder; // outside the hosted mode
};
void setDialogContext(const DialogContext& context);
const DialogContext& dialogContext();

// The folder of the generated files as the dialogs last computed it.
QString generatedFilesFolder();

// A file-name edit with a browse button.
class FileNameEdit : public QWidget {
    Q_OBJECT
public:
    explicit FileNameEdit(QWidget* parent = nullptr);
    QLineEdit* edit() const { return edit_; }
    QToolButton* browseButton() const { return browse_; }
    QString text() const;
    void setText(const QString& text);

private:
    QLineEdit* edit_;
    QToolButton* browse_;
};

// The hosted-mode rule, apart from any dialog so that it can be applied
// and checked on its own.
struct HostedFileRule {
    // The magnetic-files folder followed by the client code and "/".
    static QString clientFolder(const DialogContext& context);
    // Disables every file-name edit, puts the folder into the edits named
    // "edtArquivo" or "edtArquivoDirf" (any letter case) and captions the
    // control named "gbFile" "Informe Somente o Nome do Arquivo".
    static void apply(QWidget* dialog, const QString& folder);
    // The file a name typed in the hosted mode stands for: a bare name only
    // (no separator, no "..", no root or drive), joined to the client's
    // folder, the canonical result lying inside it. Anything else gives no
    // file, for the client's files must never reach another client's.
    static std::optional<QString> typedFile(const QString& folder, const QString& typed);
    // "Informe somente o nome do arquivo: ..." for a refused name.
    static QString refusedNameMessage(const QString& typed);
};

class FormDialog : public QDialog {
public:
    explicit FormDialog(QWidget* parent = nullptr, bool stayOnTop = true);

    void setHeading(const QString& text);
    void setDescription(const QString& text);
    QLabel* heading() const { return heading_; }
    QLabel* description() const { return description_; }
    QPushButton* cancelButton() const { return cancel_; }
    // Where the descendant puts its controls, and its buttons beside Cancel.
    QVBoxLayout* body() const { return body_; }
    void addButton(QPushButton* button);

    // Told about every dialog that closes (the main window's page list).
    static void setChildFormClosedHandler(std::function<void(QWidget*)> handler);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    QLabel* heading_;
    QLabel* description_;
    QPushButton* cancel_;
    QVBoxLayout* body_;
    QWidget* buttonRow_;
};

}  // namespace fiscal::core
