#pragma once
// The Qt boxes of the message presenter. Loading this library puts them in
// place as the program's boxes, and the wait cursor with them; the
// presenter itself and the boxes' functions live with the utilities, where
// the engine reaches them without a widget. A window that includes this
// header loads the library, even when all it calls are the functions below.

#include "utils/message_presenter.h"

namespace fiscal::core {

// The Qt boxes (modal, owned by the active window).
class WidgetMessagePresenter : public MessagePresenter {
public:
    void showMessage(MessageKind kind, const QString& message) override;
    bool confirmYesNo(const QString& message) override;
    ConfirmResult confirmYesNoCancel(const QString& message) override;
    std::optional<QString> input(const QString& caption, const QString& prompt, const QString& initial) override;
    QString selectAlias(const QStringList& aliases, const QString& preselected) override;
    bool editDuplicates(DuplicationsModel& model) override;
    std::optional<QString> saveFile(const SaveFileQuestion& question) override;
};

// True once the Qt boxes are in place; taken by address below so that the
// linker keeps this library in every program whose windows include this
// header (it drops a library nothing is taken from).
extern const bool widgetBoxesInPlace;

}  // namespace fiscal::core

// Outside the core's names: a reference to the core's library, no copy of
// its code.
namespace {
[[gnu::used]] const bool* const keepFiscalWidgetBoxes = &fiscal::core::widgetBoxesInPlace;
}  // namespace
