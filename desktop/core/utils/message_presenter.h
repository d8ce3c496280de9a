#pragma once
// The boxes through which the desktop program talks to the user. Every box
// goes through one replaceable presenter, so that the engine asks without
// knowing of windows, and tests (and other programs) answer without a
// display or a blocking loop. The Qt boxes live with the dialogs.

#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace fiscal::core {

class DuplicationsModel;

enum class MessageKind { Error, Warning, Information };
enum class ConfirmResult { Yes, No, Cancel };

// The save dialog's question: its title, the file name it proposes, its
// filter in Qt's form ("TXT (*.txt)") and the extension added to a name
// typed without one.
struct SaveFileQuestion {
    QString title;
    QString fileName;
    QString filter;
    QString defaultSuffix;
};

// Titles and captions the boxes show.
QString messageTitle(MessageKind kind);  // "Erro", "Atenção!", "Informação"
QString confirmTitle();                  // "Confirmação"

class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    virtual void showMessage(MessageKind kind, const QString& message) = 0;
    virtual bool confirmYesNo(const QString& message) = 0;
    virtual ConfirmResult confirmYesNoCancel(const QString& message) = 0;
    // The typed text, or nothing when the box was cancelled.
    virtual std::optional<QString> input(const QString& caption, const QString& prompt,
                                         const QString& initial) = 0;
    // The entry selected when the alias list closed (empty: none).
    virtual QString selectAlias(const QStringList& aliases, const QString& preselected) = 0;
    // The duplications dialog over the model; true on OK.
    virtual bool editDuplicates(DuplicationsModel& model) = 0;
    // The file chosen in the save dialog, nothing when it was cancelled.
    virtual std::optional<QString> saveFile(const SaveFileQuestion& question) = 0;
};

// Answers given in advance and a record of what was shown. A question
// without a prepared answer is answered as if the box was closed with Esc
// (No, Cancel, cancelled input, nothing selected).
class ScriptedMessages : public MessagePresenter {
public:
    struct Shown {
        MessageKind kind;
        QString text;
    };
    struct Asked {
        QString what;  // "yesno", "yesnocancel", "input", "alias", "duplicates", "savefile"
        QString text;     // the message, the caption, the preselected alias or the save title|filter
        QString initial;  // the text an input box or the save dialog was preset with
    };

    void answerYesNo(bool yes) { yesNo_.push_back(yes); }
    void answerYesNoCancel(ConfirmResult r) { yesNoCancel_.push_back(r); }
    void answerInput(std::optional<QString> text) { inputs_.push_back({text.has_value(), text.value_or(QString())}); }
    void answerAlias(QString alias) { aliases_.push_back(std::move(alias)); }
    void answerDuplicates(bool ok) { duplicates_.push_back(ok); }
    void answerSaveFile(std::optional<QString> file) { saveFiles_.push_back({file.has_value(), file.value_or(QString())}); }

    const std::vector<Shown>& shown() const { return shown_; }
    const std::vector<Asked>& asked() const { return asked_; }
    void clear() { shown_.clear(); asked_.clear(); }

    void showMessage(MessageKind kind, const QString& message) override;
    bool confirmYesNo(const QString& message) override;
    ConfirmResult confirmYesNoCancel(const QString& message) override;
    std::optional<QString> input(const QString& caption, const QString& prompt, const QString& initial) override;
    QString selectAlias(const QStringList& aliases, const QString& preselected) override;
    bool editDuplicates(DuplicationsModel& model) override;
    std::optional<QString> saveFile(const SaveFileQuestion& question) override;

private:
    std::deque<bool> yesNo_;
    std::deque<ConfirmResult> yesNoCancel_;
    std::deque<std::pair<bool, QString>> inputs_;  // confirmed, text
    std::deque<QString> aliases_;
    std::deque<bool> duplicates_;
    std::deque<std::pair<bool, QString>> saveFiles_;  // chosen, file
    std::vector<Shown> shown_;
    std::vector<Asked> asked_;
};

// The presenter in force: the one a scope put in force, else the default
// (the Qt boxes wherever the dialogs' library is loaded, the error output
// in a program without it).
MessagePresenter& messagePresenter();
// The presenter in force where no scope put another; it must outlive its use.
void SetDefaultMessagePresenter(MessagePresenter& presenter);
// Puts a presenter in force for the life of this object.
class ScopedMessagePresenter {
public:
    explicit ScopedMessagePresenter(MessagePresenter& presenter);
    ~ScopedMessagePresenter();
    ScopedMessagePresenter(const ScopedMessagePresenter&) = delete;
    ScopedMessagePresenter& operator=(const ScopedMessagePresenter&) = delete;

private:
    MessagePresenter* previous_;
};

void ShowErrorMessage(const QString& message);
void ShowWarningMessage(const QString& message);
void ShowInfoMessage(const QString& message);
bool ConfirmYesNo(const QString& message);
ConfirmResult ConfirmYesNoCancel(const QString& message);

// The input box: true and the typed text in value when confirmed.
bool InputQuery(const QString& caption, const QString& prompt, QString& value);
// The typed text, or the initial text when cancelled.
QString InputBox(const QString& caption, const QString& prompt, const QString& initial);

// The alias choice list of the multi-alias start: the entry selected when
// the list closed, empty when none was.
QString SelectAlias(const QStringList& aliases, const QString& preselected);

// The save dialog: the chosen file, nothing when the user gave up.
std::optional<QString> AskSaveFile(const SaveFileQuestion& question);

// The client code of the hosted mode ("Informe o Código do Cliente"). The
// code names an alias and folders, so only letters, digits, "-" and "_"
// are taken; blanks around it are dropped. Nothing when cancelled, empty
// or not such a code.
std::optional<QString> AskClientCode();
bool IsAcceptableClientCode(const QString& code);

}  // namespace fiscal::core
