#pragma once
// What the windows of every posting (entries, exits, service invoices) do
// alike on the base data-entry window: the form made and initialised for
// it, a step of the rules run with the record shown afterwards, the person
// typed into the header, and a detail row deleted from its grid.

#include "entries/posting_form.h"

#include "forms/dlg_default.h"

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QTableWidget;

namespace fiscal::movements {

// A read-only grid of single rows with the titles.
QTableWidget* readOnlyGrid(QWidget* parent, const QStringList& titles);
// The rows of a dataset in a read-only grid, by column names.
void fillReadOnlyGrid(QTableWidget* grid, core::TDataSet& ds, const QStringList& columns);

class PostingWindow : public core::TDlgDefault {
    Q_OBJECT
public:
    QLabel* lblCaption;
    QLineEdit *editLancamento, *editPessoa;

protected:
    // The kind's form, made and initialised (set up first when asked).
    template <class Form>
    static std::unique_ptr<core::DataEntryForm> made(core::FormContext context, bool rightsPresent, int rights,
                                                     core::TsysDataModules_Fiscal& fiscal,
                                                     const std::function<void(Form&)>& setUp = {})
    {
        auto form = std::make_unique<Form>(std::move(context), rightsPresent, rights, fiscal);
        if (setUp) setUp(*form);
        form->Initialize();
        return form;
    }

    PostingWindow(std::unique_ptr<core::DataEntryForm> form, const QString& title, QWidget* parent);

    PostingForm& postingForm() const { return static_cast<PostingForm&>(logic()); }

    void act(const std::function<void()>& f);
    virtual void showPosting() = 0;
    // The person typed into editPessoa, once it differs from the header's.
    void personTyped();
    // The grid's current row of the detail goes, after the question when asked.
    void deleteCurrentRow(QTableWidget* grid, core::TDetailQuery& d, bool ask);

    bool showing_ = false;
};

}  // namespace fiscal::movements
