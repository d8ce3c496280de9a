/*
 * Routes messages and questions to one presenter picked at call time: the one a scope put in
 * force, else the default. The free Show, Confirm, Input, Select and Ask functions go through
 * messagePresenter(), and AskClientCode also checks the typed text. The scripted presenter records
 * a question, then takes the oldest prepared answer of that kind; the stream presenter inherits
 * these queues empty, so its questions get the refusing answers. Presenters are borrowed through
 * plain pointers and must stay alive while in force.
 */
#include "utils/message_presenter.h"

#include <QtGlobal>

namespace fiscal::core {

QString messageTitle(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Error: return QStringLiteral("Erro");
    case MessageKind::Warning: return QStringLiteral("Atenção!");
    case MessageKind::Information: return QStringLiteral("Informação");
    }
    return {};
}

QString confirmTitle() { return QStringLiteral("Confirmação"); }

// ---- scripted answers ----

void ScriptedMessages::showMessage(MessageKind kind, const QString& message) { shown_.push_back({kind, message}); }

bool ScriptedMessages::confirmYesNo(const QString& message)
{
    // Recorded before the answer is looked up, so a question without a prepared answer still shows
    // in asked().
    asked_.push_back({QStringLiteral("yesno"), message, {}});
    if (yesNo_.empty()) return false;
    const bool r = yesNo_.front();
    yesNo_.pop_front();
    return r;
}

ConfirmResult ScriptedMessages::confirmYesNoCancel(const QString& message)
{
    asked_.push_back({QStringLiteral("yesnocancel"), message, {}});
    if (yesNoCancel_.empty()) return ConfirmResult::Cancel;
    const ConfirmResult r = yesNoCancel_.front();
    yesNoCancel_.pop_front();
    return r;
}

std::optional<QString> ScriptedMessages::input(const QString& caption, const QString& prompt,
                                               const QString& initial)
{
    asked_.push_back({QStringLiteral("input"), caption + u'|' + prompt, initial});
    if (inputs_.empty()) return std::nullopt;
    // The flag keeps a prepared cancel apart from a confirmed empty text. The pair is copied
    // because pop_front destroys the original.
    const auto [confirmed, text] = inputs_.front();
    inputs_.pop_front();
    if (!confirmed) return std::nullopt;
    return text;
}

QString ScriptedMessages::selectAlias(const QStringList&, const QString& preselected)
{
    asked_.push_back({QStringLiteral("alias"), preselected, {}});
    if (aliases_.empty()) return {};
    QString r = aliases_.front();
    aliases_.pop_front();
    return r;
}

bool ScriptedMessages::editDuplicates(DuplicationsModel&)
{
    // The model is left as it is: a prepared true stands for OK without an edit.
    asked_.push_back({QStringLiteral("duplicates"), {}, {}});
    if (duplicates_.empty()) return false;
    const bool r = duplicates_.front();
    duplicates_.pop_front();
    return r;
}

std::optional<QString> ScriptedMessages::saveFile(const SaveFileQuestion& question)
{
    asked_.push_back({QStringLiteral("savefile"), question.title + u'|' + question.filter, question.fileName});
    if (saveFiles_.empty()) return std::nullopt;
    const auto [chosen, file] = saveFiles_.front();
    saveFiles_.pop_front();
    if (!chosen) return std::nullopt;
    return file;
}

// ---- the presenter in force ----

namespace {

MessagePresenter*& current()
{
    // Null means that no scope is active, which is how messagePresenter() knows to use the
    // default.
    static MessagePresenter* presenter = nullptr;
    return presenter;
}

// Where no window library put its boxes in place (a program without a
// display): the messages go to the error output and every question is
// answered as if its box was closed with Esc.
class StreamMessages : public ScriptedMessages {
public:
    void showMessage(MessageKind kind, const QString& message) override
    {
        qWarning("%s: %s", qUtf8Printable(messageTitle(kind)), qUtf8Printable(message));
    }
};

MessagePresenter*& fallback()
{
    // Built on first use, so a default can be set during static initialization without depending
    // on the order of modules.
    static StreamMessages stream;
    static MessagePresenter* presenter = &stream;
    return presenter;
}

}  // namespace

void SetDefaultMessagePresenter(MessagePresenter& presenter) { fallback() = &presenter; }

MessagePresenter& messagePresenter() { return current() ? *current() : *fallback(); }

// Remembers the presenter it displaces, so scopes can nest. They must end in reverse order, or an
// outer one's presenter would be put back after its scope has ended.
ScopedMessagePresenter::ScopedMessagePresenter(MessagePresenter& presenter) : previous_(current())
{
    current() = &presenter;
}

ScopedMessagePresenter::~ScopedMessagePresenter() { current() = previous_; }

void ShowErrorMessage(const QString& message) { messagePresenter().showMessage(MessageKind::Error, message); }
void ShowWarningMessage(const QString& message) { messagePresenter().showMessage(MessageKind::Warning, message); }
void ShowInfoMessage(const QString& message) { messagePresenter().showMessage(MessageKind::Information, message); }
bool ConfirmYesNo(const QString& message) { return messagePresenter().confirmYesNo(message); }
ConfirmResult ConfirmYesNoCancel(const QString& message) { return messagePresenter().confirmYesNoCancel(message); }

bool InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    const auto typed = messagePresenter().input(caption, prompt, value);
    // On a cancel value keeps the caller's text; a confirmed text overwrites it, even an empty
    // one.
    if (!typed) return false;
    value = *typed;
    return true;
}

QString InputBox(const QString& caption, const QString& prompt, const QString& initial)
{
    QString value = initial;
    return InputQuery(caption, prompt, value) ? value : initial;
}

QString SelectAlias(const QStringList& aliases, const QString& preselected)
{
    return messagePresenter().selectAlias(aliases, preselected);
}

std::optional<QString> AskSaveFile(const SaveFileQuestion& question) { return messagePresenter().saveFile(question); }

bool IsAcceptableClientCode(const QString& code)
{
    if (code.isEmpty()) return false;
    for (QChar ch : code) {
        const char16_t c = ch.unicode();
        // The ranges are spelled out in ASCII because QChar's letter test would let accented
        // letters through: "loja-01" passes, "são" and "a b" do not.
        const bool ok = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                        c == u'-' || c == u'_';
        if (!ok) return false;
    }
    return true;
}

std::optional<QString> AskClientCode()
{
    QString code;
    if (!InputQuery(QStringLiteral("Informe o Código do Cliente"), QStringLiteral("Código do Cliente"), code))
        return std::nullopt;
    // Trimmed before the test, which refuses blanks: " ab1 " gives "ab1", while "ab 1" gives
    // nothing.
    code = code.trimmed();
    if (!IsAcceptableClientCode(code)) return std::nullopt;
    return code;
}

}  // namespace fiscal::core
