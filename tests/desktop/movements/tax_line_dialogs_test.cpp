// The tax-line dialogs typed through their widgets, offscreen.
#include "entries/tax_line_dialogs.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::movements;

namespace {

// Replaces the text through key events. QLineEdit does not emit textEdited for setText(), so a
// dialog that recalculates on typing would miss a value set that way.
void retype(QLineEdit* edit, const QString& text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Runs the step on the next modal dialog; a dialog left open is rejected
// so that a failing test cannot hang.
template <typename Dialog>
void onModal(std::function<void(Dialog&)> step)
{
    // Call this before the code that opens the dialog: the timer fires once an event loop runs,
    // and that is the dialog's own loop. The step is captured by value because onModal() has
    // returned by then; whatever the step refers to must still be alive.
    QTimer::singleShot(0, [step] {
        auto* d = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
        // With no modal dialog, or one of another type, the step is not run.
        if (!d) return;
        step(*d);
        if (d->isVisible()) d->reject();
    });
}

// The asker's fiscal-detail dialog needs a connection; these tests never open it.
struct NoDatabase {
    db::Connection connection;
};

}  // namespace

TEST(TaxLineDialogs, SubstitutionTypedInTheDialogAndThenAccumulated)
{
    // The remembered values are not tied to one object, so they are reset to keep earlier tests
    // from filling the dialog.
    AutoCalculation::resetMemory();
    EntryContext c;
    c.entryTaxes = {{6, "00", "ICMS SUBST.", "0", "3", "0", "0", true}};
    c.branchUf = "BA";
    c.personUf = "SP";
    EntryRunState run;
    EntryLines lines(c, run);
    NoDatabase none;
    DialogEntryAsker asker(none.connection, [&]() -> EntryLines& { return lines; });

    QString shownTax;
    onModal<TsysDlgCalculoAutomatico>([&](TsysDlgCalculoAutomatico& d) {
        EXPECT_EQ(d.editImposto->text(), "ICMS SUBST.");
        EXPECT_EQ(d.editCfop->text(), "2.403");
        retype(d.editBase, "1000");
        retype(d.editTVA, "40");
        retype(d.editAliq, "18");
        retype(d.editValor_ICMS, "120");
        // Read before OK is pressed, which shows that the tax follows the typing: 1000 plus 40% is
        // 1400, 18% of that is 252, less 120 gives 132.
        shownTax = d.editValor_Imposto->text();
        d.ckbAuto->setChecked(true);
        d.btnOk->click();
    });
    TaxLine line;
    line.taxId = 6;
    line.cfop = "2.403";
    ASSERT_TRUE(lines.post(line, -1, asker));
    EXPECT_EQ(shownTax, "132,00");
    EXPECT_EQ(lines.lines()[0].tax, test::money("132"));
    EXPECT_EQ(lines.lines()[0].base, test::money("1000"));
    EXPECT_TRUE(lines.autoCalculation.accumulate);

    // Accumulating: the next line is filled without the dialog.
    bool shown = false;
    onModal<TsysDlgCalculoAutomatico>([&](TsysDlgCalculoAutomatico&) { shown = true; });
    line.cfop = "2.401";
    line.base = test::money("500");
    ASSERT_TRUE(lines.post(line, -1, asker));
    // Lets the waiting timer fire while no dialog is open. Left pending, it would fire inside the
    // next dialog and reject it in place of the step meant for it.
    QApplication::processEvents();
    EXPECT_FALSE(shown);
    EXPECT_EQ(lines.lines()[1].tax, test::money("6"));  // (500 x 40% + 500) x 18% - 120

    // Cancelled: the line is not kept.
    lines.autoCalculation.accumulate = false;
    // The flag and the box ticked earlier are both cleared, so that the next post asks again.
    asker.calculo().ckbAuto->setChecked(false);
    onModal<TsysDlgCalculoAutomatico>([&](TsysDlgCalculoAutomatico& d) { d.reject(); });
    line.cfop = "2.405";
    EXPECT_FALSE(lines.post(line, -1, asker));
    EXPECT_EQ(lines.lines().size(), 2u);
}

TEST(TaxLineDialogs, BaseReductionAnswersTotalPercentAndDestination)
{
    struct Case {
        bool launch;
        int list;
        int destination;
    } cases[] = {{true, 0, 0}, {true, 1, 1}, {false, 1, -1}};
    // The third case picks list entry 1 with the box unticked and gets -1: without the tick the
    // list does not count.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        onModal<TsysFormReducao>([&](TsysFormReducao& d) {
            EXPECT_EQ(d.editBase->text(), "1.000,00");
            EXPECT_EQ(d.cboReducao->currentText(), "Isentas");
            retype(d.editReducao, "40");
            d.ckbReducao->setChecked(c.launch);
            d.cboReducao->setCurrentIndex(c.list);
            d.btnOk->click();
        });
        const auto r = TsysFormReducao::Executa(test::money("1000"), test::money("0"));
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->total, test::money("1000"));
        EXPECT_EQ(r->percent, test::money("40"));
        EXPECT_EQ(r->destination, c.destination);

        TaxLine line;
        line.rate = test::money("18");
        // 1000 less 40% is 600, and 18% of that is 108. The destination changes neither figure.
        applyBaseReduction(line, r->total, r->percent, r->destination);
        EXPECT_EQ(line.base, test::money("600"));
        EXPECT_EQ(line.tax, test::money("108"));
    }
    onModal<TsysFormReducao>([](TsysFormReducao& d) { d.reject(); });
    // A cancelled dialog gives an empty optional, which a caller can tell from a reduction of
    // zero.
    EXPECT_FALSE(TsysFormReducao::Executa(test::money("1000"), test::money("0")).has_value());
}
