// The page walk of the wizards over the fiscal wizard's sequences, and the
// wizard base form driven through its buttons.
#include "exchange/forms/dlg_export_import.h"
#include "exchange/wizard_pages.h"

#include "dialogs/message_boxes.h"
#include "table/sys_dataset.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <stdexcept>

using namespace fiscal::exchange;

namespace {

// The fiscal wizard's rows: export, participant copy, import; page 9 ends.
void fiscalSequences(WizardPages& w)
{
    w.DefinePaginas(0, {0, 1, 2, 3, 4, 5, 9});
    w.DefinePaginas(1, {0, 1, 6, 5, 9});
    w.DefinePaginas(2, {0, 7, 5, 9});
    w.setUltimaPagina(9);
}

// Runs the moves ('>' next, '<' back, a digit picks that action) and
// writes after each one the page shown, its step, "C" when the forward
// button reads "&Concluir" and "V" when "< &Voltar" is enabled.
QString walk(WizardPages& w, const char* moves)
{
    QStringList out;
    for (const char* m = moves; *m; ++m) {
        if (*m == '>') w.ProximaPagina();
        else if (*m == '<') w.PaginaAnterior();
        else w.setAcao(*m - '0');
        QString s = QStringLiteral("%1/%2").arg(w.paginaMostrada()).arg(w.passo());
        if (w.textoAvancar() == u"&Concluir") s += u'C';
        else EXPECT_EQ(w.textoAvancar(), u"&Avançar >");
        if (w.voltarHabilitado()) s += u'V';
        out << s;
    }
    return out.join(u' ');
}

TEST(WizardPages, WalksTheFiscalSequences)
{
    struct Case {
        const char* moves;
        const char* trace;
    } cases[] = {
        // Each action to its end and one step past it, which stays put.
        {"0>>>>>>>", "0/0 1/1V 2/2V 3/3V 4/4V 5/5V 9/6CV 9/6CV"},
        {"1>>>>>", "0/0 1/1V 6/2V 5/3V 9/4CV 9/4CV"},
        {"2>>>>", "0/0 7/1V 5/2V 9/3CV 9/3CV"},
        // Back on the first step does nothing; back from the end retraces.
        {"<<", "0/0 0/0"},
        {"2>>><<<<", "0/0 7/1V 5/2V 9/3CV 5/2V 7/1V 0/0 0/0"},
        // Switching the row keeps the step and the page shown; the walk goes
        // on in the new row.
        {">>1><", "1/1V 2/2V 2/2V 5/3V 6/2V"},
        // On a step the new row does not use, forward finds nothing and back
        // reaches the row's last used step.
        {">>>>>>2><", "1/1V 2/2V 3/3V 4/4V 5/5V 9/6CV 9/6CV 9/6CV 9/3CV"},
    };
    for (const Case& c : cases) {
        WizardPages w;
        fiscalSequences(w);
        EXPECT_EQ(walk(w, c.moves), QString::fromLatin1(c.trace)) << c.moves;
    }
}

TEST(WizardPages, StartsOnTheFirstStepAndRefusesRowsOutOfTheTable)
{
    WizardPages w;
    EXPECT_EQ(w.passo(), 0);
    EXPECT_EQ(w.ultimaPagina(), 0);
    EXPECT_FALSE(w.voltarHabilitado());
    for (int a = 0; a < WizardPages::kAcoes; ++a)
        for (int s = 0; s < WizardPages::kPassos; ++s) ASSERT_EQ(w.pagina(a, s), WizardPages::kSemPagina);
    EXPECT_FALSE(w.ProximaPagina());  // an undefined row has nowhere to go

    // A row given again loses its old later steps.
    w.DefinePaginas(3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    w.DefinePaginas(3, {0, 4});
    EXPECT_EQ(w.pagina(3, 1), 4);
    EXPECT_EQ(w.pagina(3, 2), WizardPages::kSemPagina);
    EXPECT_EQ(w.pagina(3, 10), WizardPages::kSemPagina);

    EXPECT_THROW(w.DefinePaginas(11, {0}), std::out_of_range);
    EXPECT_THROW(w.DefinePaginas(-1, {0}), std::out_of_range);
    EXPECT_THROW(w.DefinePaginas(0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), std::out_of_range);
    EXPECT_THROW(w.setAcao(11), std::out_of_range);
    EXPECT_EQ(w.acao(), 0);
}

// A wizard as the derived forms make one: ten pages, the fiscal rows, its
// last page, and a page check that can refuse.
class TestWizard : public TsysDlgExport_Import {
public:
    TestWizard()
    {
        for (int i = 0; i < 10; ++i) notebook()->addWidget(new QLabel(QStringLiteral("Página %1").arg(i)));
        fiscalSequences(paginas());
        btnAvancar()->setEnabled(true);
    }
    void ValidaPagina() override
    {
        ++validated;
        if (!refusal.isEmpty()) fiscal::core::RaiseDatabaseError(refusal);
    }
    QString refusal;
    int validated = 0;
};

TEST(WizardForm, LooksAsDesignedAtStart)
{
    TsysDlgExport_Import w;
    EXPECT_EQ(w.windowTitle(), u"Assistente de Exportação e Importação");
    EXPECT_EQ(w.size(), QSize(715, 370));
    EXPECT_EQ(w.heading()->text(), u"Exportando e Importando dados");
    EXPECT_EQ(w.description()->text(), u"Selecione abaixo as opções e clique em Avançar.");
    EXPECT_EQ(w.labAssistente()->text(), u"Assistente Tarvel®");
    EXPECT_FALSE(w.imgAssistente()->pixmap().isNull());
    EXPECT_EQ(w.btnVoltar()->text(), u"< &Voltar");
    EXPECT_EQ(w.btnAvancar()->text(), u"&Avançar >");
    EXPECT_FALSE(w.btnVoltar()->isEnabled());
    EXPECT_FALSE(w.btnAvancar()->isEnabled());
    EXPECT_EQ(w.cancelButton()->text(), u"&Cancelar");
    w.show();  // its controls fit the client area
    EXPECT_EQ(w.size(), QSize(715, 370));
}

TEST(WizardForm, ButtonsWalkTheNotebookAndFinishOnTheLastPage)
{
    fiscal::core::ScriptedMessages messages;
    fiscal::core::ScopedMessagePresenter scope(messages);
    TestWizard w;
    w.paginas().setAcao(1);
    w.show();

    w.btnVoltar()->click();  // disabled on the first step: nothing happens
    EXPECT_EQ(w.notebook()->currentIndex(), 0);
    w.btnVoltarClick();  // even called directly
    EXPECT_EQ(w.paginas().passo(), 0);

    QList<int> shown;
    for (int i = 0; i < 4; ++i) {
        w.btnAvancar()->click();
        shown << w.notebook()->currentIndex();
    }
    EXPECT_EQ(shown, (QList<int>{1, 6, 5, 9}));
    EXPECT_EQ(w.btnAvancar()->text(), u"&Concluir");
    EXPECT_TRUE(w.btnVoltar()->isEnabled());

    w.btnVoltar()->click();
    EXPECT_EQ(w.notebook()->currentIndex(), 5);
    EXPECT_EQ(w.btnAvancar()->text(), u"&Avançar >");

    // A refused page keeps the wizard where it is and says why.
    w.refusal = QStringLiteral("Selecione o arquivo de importação!");
    w.btnAvancar()->click();
    EXPECT_EQ(w.notebook()->currentIndex(), 5);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, fiscal::core::MessageKind::Error);
    EXPECT_EQ(messages.shown()[0].text, w.refusal);

    w.refusal.clear();
    w.btnAvancar()->click();
    EXPECT_EQ(w.notebook()->currentIndex(), 9);
    EXPECT_TRUE(w.isVisible());
    w.btnAvancar()->click();  // "&Concluir" closes the wizard, checked first
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.validated, 7);
}

TEST(WizardForm, TheDerivedFormsNotebookTakesThePlaceOfTheBaseOne)
{
    TestWizard w;
    auto* own = new QStackedWidget;
    for (int i = 0; i < 10; ++i) own->addWidget(new QLabel(QString::number(i)));
    w.setNotebook(own);
    EXPECT_EQ(w.notebook(), own);
    w.btnAvancar()->click();
    EXPECT_EQ(own->currentIndex(), 1);
    EXPECT_TRUE(own->isVisibleTo(&w));
}

}  // namespace
