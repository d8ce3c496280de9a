// Persons, accountants, cost centres and fiscal printers against a real
// database: the document checks, the dependants' page and grid, the
// EFD-Reinf kinds kept beside the person, and the accounting code of a
// cost centre.
#include "dialogs/message_boxes.h"
#include "registries/person_forms.h"
#include "registries/person_windows.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include "forms/locate_file.h"
#include "forms/locate_page.h"

#include <QComboBox>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QAbstractItemView>

using namespace fiscal;
using namespace fiscal::core;
using namespace fiscal::movements;

namespace {

// Puts the person, accountant, cost-centre, printer and product registries through their saves,
// first on the forms alone and then in their windows, and checks the outcome by SQL. A form keeps
// its record in defTable: acNew or acEdit starts an edit, fields are set, and SaveRecord either
// writes or leaves its messages in the table's errors with the edit still open. On a bare form a
// refused save also throws SilentAbort, whereas window.run keeps it inside. Questions are answered
// ahead, so answerYesNo has to come before the step that asks. make, newPerson and locate build
// the states that the tests share.
const char* const kValidCpf = "52998224725";
// Its last two digits follow from the first twelve. Weighted 5 4 3 2 9 8 7 6 5 4 3 2 they sum to
// 102, which leaves 3 modulo 11, so the first is 8. With that 8 added and the weights starting at
// 6, the sum is 120, which leaves 10, so the second is 1.
const char* const kValidCnpj = "11222333000181";

// Holds one working choice, company 1 and branch 1, which forms made without a context of their
// own take from the settings.
class PersonRegistries : public ::testing::Test {
public:
    void SetUp() override
    {
        // Opened first, as the seed rows below are written through this connection.
        data.TarvelServer().connection().open(test::schemaDatabase());
        control.user = 2;
        control.company = 1;
        control.branch = 1;
        // Held by pointer because it is made here and not with the members. Being declared last,
        // it is destroyed before the messages it refers to.
        presenter = std::make_unique<ScopedMessagePresenter>(messages);
        // Base rows that the registries refer to: the company, one state and two of its
        // municipalities. MATCHING turns a repeated insert into an update, so existing rows do no
        // harm.
        for (const char* s : {
                 "UPDATE OR INSERT INTO EMPRESA (ID_EMPRESA, EM_NOMERAZAO) VALUES (1, 'EMPRESA TESTE') MATCHING (ID_EMPRESA)",
                 "UPDATE OR INSERT INTO UF (ID_UF, UF_DESCRICAO) VALUES ('SP', 'SAO PAULO') MATCHING (ID_UF)",
                 "UPDATE OR INSERT INTO MUNICIPIO (ID_MUNICIPIO, ID_UF, MU_DESCRICAO) VALUES (99102, 'SP', 'CAMPINAS') "
                 "MATCHING (ID_MUNICIPIO)",
                 "UPDATE OR INSERT INTO MUNICIPIO (ID_MUNICIPIO, ID_UF, MU_DESCRICAO) VALUES (99103, 'SP', 'VILA TESTE') "
                 "MATCHING (ID_MUNICIPIO)",
             })
            database.execute(s);
    }

    template <class Form>
    std::unique_ptr<Form> make()
    {
        // The context carries pointers to the connection and the settings, so a form must not
        // outlive the fixture that owns them.
        auto f = std::make_unique<Form>(FormContext{&database, &control, nullptr, test::tempDir()}, true, 31);
        f->Initialize();
        // An empty function takes the place of the form's wait, so tests lose no time where the
        // form calls it.
        f->pause = [](int) {};
        return f;
    }
    // Returns the first column of a single row as a number, so it also serves to read one integer
    // field, as with ID_CUSTO_CONTABIL.
    int count(const QString& sql, const db::Params& p = {}) { return database.selectOne(sql, p).at(0).toInt(); }
    // Gives just the texts, in order, so that a comparison with a whole list fails on a missing
    // message as well as on an extra one.
    static QStringList errors(const DataEntryForm& f)
    {
        QStringList out;
        for (const auto& e : f.defTable.errors()) out << e.message;
        return out;
    }
    // A new person of the kind, named and placed, its documents as given.
    void newPerson(RepresentanteForm& f, const QString& kind, const QString& cnpj, const QString& cpf)
    {
        // The record is left in edit and unsaved, so a test can change more fields before it
        // saves.
        f.acNew();
        f.defTable.fieldByName("RE_RAZAO_SOCIAL").setValue("PESSOA TESTE");
        f.defTable.fieldByName("RE_TIPO").setValue(kind);
        // One of the municipalities seeded in SetUp, in the state SP.
        f.defTable.fieldByName("ID_MUNICIPIO").setValue(99102);
        // An empty argument leaves the field untouched instead of writing an empty text into it.
        if (!cnpj.isEmpty()) f.defTable.fieldByName("RE_CGC").setValue(cnpj);
        if (!cpf.isEmpty()) f.defTable.fieldByName("RE_CPF").setValue(cpf);
    }
    void locate(RepresentanteForm& f, int id)
    {
        // SelectRecord takes its key from a dataset of one row, so one is built by hand here: the
        // fields first, then the row, then open.
        TDataSet keys;
        keys.addField("ID_EMPRESA", FieldType::Integer);
        keys.addField("ID_REPRESENTANTE", FieldType::Integer);
        keys.appendRow({1, id});
        keys.open();
        f.SelectRecord(keys);
        // A failed ASSERT returns from this helper only; the calling test goes on and is marked as
        // failed.
        ASSERT_EQ(f.defTable.fieldByName("ID_REPRESENTANTE").value().toInt(), id);
    }

    // The order matters: the data module is built on the settings, and the connection below is a
    // reference into the data module.
    TsysControl control{test::tempDir(), test::tempDir()};
    TsysDataModules data{control};
    db::Connection& database = data.database();
    ScriptedMessages messages;
    std::unique_ptr<ScopedMessagePresenter> presenter;
};

// The document checks of persons and accountants, on the digits of what
// was typed, with or without its punctuation.
TEST_F(PersonRegistries, DocumentChecksGiveTheirMessagesAndWriteNothing)
{
    struct Case {
        const char* cnpj;
        const char* cpf;
        const char* message;  // "" when it saves
    };
    // The check digits decide. For 529982247 the weights 10 down to 2 give 295, and 2950 modulo 11
    // is 2; with that 2 added, weights 11 down to 2 give 347, and 3470 modulo 11 is 5, hence 25 at
    // the end. 111.111.111-11 would pass this sum and is refused because its digits are all the
    // same.
    const Case cases[] = {
        {"11222333000181", "", ""},
        {"11.222.333/0001-81", "", ""},
        {"11222333000182", "", "C.N.P.J. Inválido !"},
        {"11.222.333/0001-80", "", "C.N.P.J. Inválido !"},
        {"", "52998224725", ""},
        {"", "529.982.247-25", ""},
        {"", "52998224724", "C.P.F. Inválido !"},
        {"", "529.982.247-26", "C.P.F. Inválido !"},
        {"", "111.111.111-11", "C.P.F. Inválido !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cnpj) + c.cpf);
        // Each case leaves one document empty, and an empty document gives no message, so the
        // joined text is that of the other one.
        EXPECT_EQ(CnpjMessage(c.cnpj) + CpfMessage(c.cpf), QString::fromUtf8(c.message));

        auto person = make<RepresentanteForm>();
        // Counted anew in each round, since the valid cases before it have added their rows.
        const int before = count("select count(*) from REPRESENTANTE where ID_EMPRESA = 1");
        newPerson(*person, "0", c.cnpj, c.cpf);
        if (*c.message) {
            EXPECT_THROW(person->SaveRecord(), SilentAbort);
            // Comparing the whole list also shows that the bad document is the one thing reported.
            EXPECT_EQ(errors(*person), QStringList{QString::fromUtf8(c.message)});
            EXPECT_EQ(count("select count(*) from REPRESENTANTE where ID_EMPRESA = 1"), before);
            // A refused save keeps the record open, so the user can mend the field and save again.
            EXPECT_TRUE(person->defTable.isEditing());
        } else {
            person->SaveRecord();
            EXPECT_EQ(count("select count(*) from REPRESENTANTE where ID_EMPRESA = 1"), before + 1);
        }

        // Accountants check only their CPF.
        if (!*c.cpf) continue;
        // A form of its own for each round, so that errors of an earlier refused accountant cannot
        // be mistaken for new ones.
        auto accountant = make<ContadorForm>();
        const int accountants = count("select count(*) from CONTADOR");
        accountant->acNew();
        accountant->defTable.fieldByName("CO_NOME").setValue("CONTADOR TESTE");
        accountant->defTable.fieldByName("ID_MUNICIPIO").setValue(99102);
        // Passed on as typed, with or without dots, to show that the accountant's check works on
        // the digits too.
        accountant->defTable.fieldByName("CO_CPF").setValue(c.cpf);
        if (*c.message) {
            EXPECT_THROW(accountant->SaveRecord(), SilentAbort);
            EXPECT_EQ(errors(*accountant), QStringList{QString::fromUtf8(c.message)});
            EXPECT_EQ(count("select count(*) from CONTADOR"), accountants);
        } else {
            accountant->SaveRecord();
            EXPECT_EQ(count("select count(*) from CONTADOR"), accountants + 1);
        }
    }
}

TEST_F(PersonRegistries, AStateRegistrationIsCheckedAgainstTheMunicipalitysState)
{
    auto f = make<RepresentanteForm>();
    newPerson(*f, "1", kValidCnpj, "");
    // The municipality set by newPerson lies in SP, so three digits are judged by that state's
    // rule.
    f->defTable.fieldByName("RE_INSCRICAO_ESTADUAL").setValue("123");
    EXPECT_THROW(f->SaveRecord(), SilentAbort);
    EXPECT_EQ(errors(*f), QStringList{"Inscr. Estadual inválida para o estado !"});
    // The word for an exempt person is accepted although it holds no digits.
    f->defTable.fieldByName("RE_INSCRICAO_ESTADUAL").setValue("ISENTO");
    // Clears the message of the refused save, so that what errors() holds next belongs to the
    // second try.
    f->defTable.ClearErrors();
    f->SaveRecord();
    EXPECT_EQ(count("select count(*) from REPRESENTANTE where RE_INSCRICAO_ESTADUAL = 'ISENTO'"), 1);
}

TEST_F(PersonRegistries, TheReinfKindsAreSavedAndReadBackWhenAPersonIsLocated)
{
    auto f = make<RepresentanteForm>();
    newPerson(*f, "1", kValidCnpj, "");
    // A new person starts with service kind "31" and registration kind 1, before anything is
    // chosen.
    EXPECT_EQ(f->tipoServico, "31");
    EXPECT_EQ(f->tipoInsc, 1);
    // The two kinds are plain members of the form and not fields of its record, so saving and
    // reading them back needs steps of its own.
    f->tipoServico = "07";
    f->tipoInsc = 4;
    f->SaveRecord();
    const int id = f->defTable.fieldByName("ID_REPRESENTANTE").value().toInt();
    ASSERT_GT(id, 0);
    const db::Row r = database.selectOne("select TIPO_SERVICO, TIPO_INSC from REPRESENTANTE where ID_EMPRESA = 1 "
                                         "and ID_REPRESENTANTE = :R",
                                         {{"R", id}});
    EXPECT_EQ(r.at(0).toString(), "07");
    EXPECT_EQ(r.at(1).toInt(), 4);

    // A second form starts from the defaults, so "07" and 4 can only have come from the table.
    auto other = make<RepresentanteForm>();
    locate(*other, id);
    EXPECT_EQ(other->tipoServico, "07");
    EXPECT_EQ(other->tipoInsc, 4);
    // The list runs from "01" to "31", and its last entry is the one a new person starts with.
    EXPECT_EQ(values::reinfServiceKinds().size(), 31);
    EXPECT_EQ(values::reinfServiceKinds().front(), "01");
    EXPECT_EQ(values::reinfServiceKinds().back(), "31");
}

TEST_F(PersonRegistries, TheDependantsPageIsForCpfPersonsOfKindZeroOrTwo)
{
    struct Case {
        const char* kind;
        const char* cnpj;
        const char* cpf;
        bool shown;
    };
    // Kinds "0" and "2" show the page with a CPF. Kind "0" appears again with a CNPJ, to show that
    // the kind alone is not enough.
    const Case cases[] = {
        {"0", "", kValidCpf, true},  {"2", "", kValidCpf, true},  {"1", "", kValidCpf, false},
        {"3", "", kValidCpf, false}, {"0", kValidCnpj, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + c.cnpj + c.cpf);
        auto f = make<RepresentanteForm>();
        newPerson(*f, c.kind, c.cnpj, c.cpf);
        // Asked before the save and again after locating in another form, since the answer has to
        // follow both typed and stored values.
        EXPECT_EQ(f->DependentsShown(), c.shown);
        f->SaveRecord();
        const int id = f->defTable.fieldByName("ID_REPRESENTANTE").value().toInt();
        auto located = make<RepresentanteForm>();
        locate(*located, id);
        EXPECT_EQ(located->DependentsShown(), c.shown);
    }
    // Changing the kind, then cancelling, follows the record.
    auto f = make<RepresentanteForm>();
    newPerson(*f, "0", "", kValidCpf);
    f->SaveRecord();
    f->acEdit();
    f->defTable.fieldByName("RE_TIPO").setValue("1");
    // The answer changes as soon as the field does, without a save.
    EXPECT_FALSE(f->DependentsShown());
    // The answer is prepared first because acCancel asks before it drops a changed record.
    messages.answerYesNo(true);  // the change is dropped
    f->acCancel();
    EXPECT_FALSE(f->defTable.isEditing());
    // The kind is "0" again after the cancel, so the page has to return with it.
    EXPECT_TRUE(f->DependentsShown());
}

TEST_F(PersonRegistries, ADependantIsAddedThenDeletedAfterTheQuestion)
{
    auto f = make<RepresentanteForm>();
    newPerson(*f, "0", "", kValidCpf);
    // The dependant is entered while the person has no stored id yet. post ends the row, and
    // SaveRecord then writes both.
    f->dependentes.append();
    f->qryDependente.fieldByName("DE_NOME").setValue("FILHO TESTE");
    f->qryDependente.fieldByName("DE_DATA_NASCIMENTO").setValue(QDate(2015, 4, 2));
    f->qryDependente.post();
    f->SaveRecord();
    const int id = f->defTable.fieldByName("ID_REPRESENTANTE").value().toInt();
    const QString rows = "select count(*) from DEPENDENTE where ID_EMPRESA = 1 and ID_REPRESENTANTE = :R";
    // Found under the id the person received in the same save, so that id did reach the
    // dependant's row.
    EXPECT_EQ(count(rows, {{"R", id}}), 1);

    auto located = make<RepresentanteForm>();
    locate(*located, id);
    // Loads the dependants of the person just located, which the count on the next line relies on.
    located->RefreshDetails();
    ASSERT_EQ(located->qryDependente.recordCount(), 1);
    EXPECT_EQ(located->qryDependente.fieldByName("DE_NOME").asString(), "FILHO TESTE");
    located->dependentes.enter();
    messages.answerYesNo(true);
    // Returns true when the question was answered with yes and the row was taken out.
    EXPECT_TRUE(located->dependentes.deleteCurrent());
    ASSERT_EQ(messages.asked().size(), 1u);
    EXPECT_EQ(messages.asked()[0].text, "Deseja Excluir o Dependente");
    located->SaveRecord();
    // Counted after the person was saved, when the deletion has to be in the table.
    EXPECT_EQ(count(rows, {{"R", id}}), 0);
}

TEST_F(PersonRegistries, ACostCentresAccountingCodeIsItsOwnIdAndPrintersBelongToTheBranch)
{
    auto f = make<CentroCustoForm>();
    f->acNew();
    f->defTable.fieldByName("CU_DESCRICAO").setValue("ADMINISTRATIVO");
    f->SaveRecord();
    const int id = f->defTable.fieldByName("ID_CUSTO").value().toInt();
    ASSERT_GT(id, 0);
    // Checked in the form first and then in the table, so the copied id is both shown and stored.
    EXPECT_EQ(f->defTable.fieldByName("ID_CUSTO_CONTABIL").value().toInt(), id);
    EXPECT_EQ(count("select ID_CUSTO_CONTABIL from CENTRO_CUSTO where ID_EMPRESA = 1 and ID_CUSTO = :C", {{"C", id}}),
              id);

    // A duplicate description is refused and nothing written.
    const int centres = count("select count(*) from CENTRO_CUSTO");
    f->acNew();
    f->defTable.fieldByName("CU_DESCRICAO").setValue("ADMINISTRATIVO");
    EXPECT_THROW(f->SaveRecord(), SilentAbort);
    EXPECT_EQ(count("select count(*) from CENTRO_CUSTO"), centres);
    // The refused record is still open, so it is dropped before the test moves on to printers.
    f->acCancel();

    auto ecf = make<EcfForm>();
    // Saved in reverse order of their names; the two share number and serial number and differ in
    // description alone, which is accepted.
    for (const char* description : {"CAIXA 2", "CAIXA 1"}) {
        ecf->acNew();
        ecf->defTable.fieldByName("ECF_DESCRICAO").setValue(description);
        ecf->defTable.fieldByName("ECF_NUMERO").setValue("001");
        ecf->defTable.fieldByName("ECF_SERIE_FABRICACAO").setValue("BE0123");
        ecf->SaveRecord();
    }
    // No form field was given a branch, so finding both rows under branch 1 shows that it came
    // from the settings.
    const auto printers = database.selectAll("select ECF_DESCRICAO from ECF where ID_EMPRESA = :E and ID_FILIAL = :F "
                                             "order by ECF_DESCRICAO",
                                             {{"E", 1}, {"F", 1}});
    ASSERT_EQ(printers.size(), 2u);
    EXPECT_EQ(printers[0].at(0).toString(), "CAIXA 1");
    EXPECT_EQ(printers[1].at(0).toString(), "CAIXA 2");
}

// The person window, offscreen: the CPF check through the save, the EFD-Reinf
// kinds read back on locating, and the page "Dependente" following the person.
TEST_F(PersonRegistries, ThePersonWindowChecksSavesAndShowsItsDependants)
{
    // The window builds its own form. The test reaches it through logic() and works on it directly
    // where no widget is needed.
    TDlgCadRepresentante window(FormContext{&database, &control, nullptr, test::tempDir()}, true, 31);
    window.show();
    // logic() returns the base type. The cast is not checked at run time, so it has to name the
    // form this window is built with.
    auto& form = static_cast<RepresentanteForm&>(window.logic());
    DetailGridView* page = window.gridView();
    // Checks that the window has an editor for the field, then sets the value through the record
    // and not by key presses. Its ASSERT leaves the lambda only.
    const auto type = [&](const char* field, const QString& text) {
        ASSERT_NE(window.editor(field), nullptr) << field;
        form.defTable.fieldByName(field).setValue(text);
    };
    const int before = count("select count(*) from REPRESENTANTE");

    window.run([&] { form.acNew(); });
    type("RE_RAZAO_SOCIAL", "PESSOA FISICA");
    form.defTable.fieldByName("RE_TIPO").setValue("0");
    form.defTable.fieldByName("ID_MUNICIPIO").setValue(99102);
    type("RE_CPF", "529.982.247-24");
    // The page goes by the presence of a CPF and not by its check digits: this number ends in 24
    // where 25 is right, and the page shows all the same.
    EXPECT_TRUE(page->isVisible());  // a CPF person of kind "0"
    // Called through run, the refused save ends without an exception reaching the test, so the
    // errors are read from the table instead.
    window.run([&] { form.SaveRecord(); });
    EXPECT_EQ(errors(form), QStringList{"C.P.F. Inválido !"}) << errors(form).join("|").toStdString();
    EXPECT_EQ(count("select count(*) from REPRESENTANTE"), before);

    // Mended: saved with a dependant added through the page.
    type("RE_CPF", "529.982.247-25");
    form.defTable.ClearErrors();
    // Insert pressed in the grid adds the row, as it would for a user.
    QTest::keyClick(page, Qt::Key_Insert);
    ASSERT_EQ(page->rowCount(), 1);
    // The column is found by its title, so the test does not depend on the order of the columns.
    int name = -1;
    for (int c = 0; c < page->columnCount(); ++c)
        if (page->horizontalHeaderItem(c)->text() == "Nome") name = c;
    ASSERT_GE(name, 0);
    // Writing into the cell has to reach the dependants' dataset, otherwise the count after the
    // save would be zero.
    page->item(0, name)->setText("FILHA TESTE");
    window.run([&] { form.SaveRecord(); });
    EXPECT_TRUE(form.defTable.errors().empty());
    EXPECT_EQ(count("select count(*) from REPRESENTANTE"), before + 1);
    const int person = form.defTable.fieldByName("ID_REPRESENTANTE").value().toInt();
    EXPECT_EQ(count("select count(*) from DEPENDENTE where ID_REPRESENTANTE = :R", {{"R", person}}), 1);

    // The dependant deleted after the question.
    form.RefreshDetails();
    page->refresh();
    // The person has to be in edit before the Delete key can take a dependant away.
    window.run([&] { form.acEdit(); });
    messages.answerYesNo(true);
    QTest::keyClick(page, Qt::Key_Delete);
    // Asserted because back() on an empty list is undefined.
    ASSERT_FALSE(messages.asked().empty());
    EXPECT_EQ(messages.asked().back().text, "Deseja Excluir o Dependente");
    window.run([&] { form.SaveRecord(); });
    EXPECT_EQ(count("select count(*) from DEPENDENTE where ID_REPRESENTANTE = :R", {{"R", person}}), 0);

    // Kind "1": no page.
    window.run([&] { form.acEdit(); });
    form.defTable.fieldByName("RE_TIPO").setValue("1");
    // The page is hidden while the edit is still open, as soon as the kind no longer fits.
    EXPECT_FALSE(page->isVisible());
    messages.answerYesNo(true);
    window.run([&] { form.acCancel(); });
    // The cancel brings back kind "0", and the window has to follow the record without being told.
    EXPECT_TRUE(page->isVisible());

    // A CNPJ person of service kind "07" and registration kind 4: no page,
    // and both kinds shown again once located.
    window.run([&] { form.acNew(); });
    type("RE_RAZAO_SOCIAL", "PESSOA JURIDICA");
    form.defTable.fieldByName("RE_TIPO").setValue("0");
    form.defTable.fieldByName("ID_MUNICIPIO").setValue(99102);
    type("RE_CGC", "11.222.333/0001-81");
    // Kind "0" would show the page, but this person has a CNPJ.
    EXPECT_FALSE(page->isVisible());
    // Setting the index by code does not emit activated, which Qt sends only on a user's choice.
    // The signal is therefore emitted by hand, so that the form takes the value over.
    window.serviceKind()->setCurrentIndex(window.serviceKind()->findData("07"));
    emit window.serviceKind()->activated(window.serviceKind()->currentIndex());
    window.registrationKind()->setCurrentIndex(window.registrationKind()->findData(4));
    emit window.registrationKind()->activated(window.registrationKind()->currentIndex());
    // The members of the form are checked before saving, to show that the lists passed their
    // values on.
    EXPECT_EQ(form.tipoServico, "07");
    EXPECT_EQ(form.tipoInsc, 4);
    window.run([&] { form.SaveRecord(); });
    ASSERT_TRUE(form.defTable.errors().empty()) << form.defTable.errors()[0].message.toStdString();
    // Holds the ID_REPRESENTANTE of the person just saved, which is passed to locate further down.
    const int company = form.defTable.fieldByName("ID_REPRESENTANTE").value().toInt();
    TDlgCadRepresentante again(FormContext{&database, &control, nullptr, test::tempDir()}, true, 31);
    again.show();
    auto& other = static_cast<RepresentanteForm&>(again.logic());
    // Before locating, the new window shows the starting kind, so the "07" seen later must come
    // from the stored person.
    EXPECT_EQ(again.serviceKind()->currentText(), "31");
    again.run([&] { locate(other, company); });
    EXPECT_EQ(other.tipoServico, "07");
    EXPECT_EQ(other.tipoInsc, 4);
    EXPECT_EQ(again.serviceKind()->currentText(), "07");
    // The list shows a name where the record keeps a number: data 4 reads "CNO".
    EXPECT_EQ(again.registrationKind()->currentText(), "CNO");
    // Typed with dots, slash and hyphen, stored as digits alone.
    EXPECT_EQ(other.defTable.fieldByName("RE_CGC").asString(), "11222333000181");
    // Running the update once more must not bring the page back for this person.
    again.updateDependentsPage();
    EXPECT_FALSE(again.gridView()->isVisible());
}

// A refused EFD-Reinf update after the save is told with the database's
// message and the person's name; the person stays saved.
TEST_F(PersonRegistries, AFailedReinfUpdateIsToldAndThePersonStaysSaved)
{
    auto f = make<RepresentanteForm>();
    newPerson(*f, "1", kValidCnpj, "");
    f->tipoServico = "0701";  // longer than the column takes
    // No exception is expected: the person's own row has been stored by the time the kinds are
    // refused.
    f->SaveRecord();
    const int id = f->defTable.fieldByName("ID_REPRESENTANTE").value().toInt();
    ASSERT_GT(id, 0);
    EXPECT_EQ(count("select count(*) from REPRESENTANTE where ID_EMPRESA = 1 and ID_REPRESENTANTE = :R", {{"R", id}}),
              1);
    ASSERT_EQ(messages.shown().size(), 1u);
    // The text has to name the person and the EFD-Reinf part, so the user knows what was kept and
    // what was not.
    const QString text = messages.shown()[0].text;
    EXPECT_TRUE(text.contains("PESSOA TESTE")) << text.toStdString();
    EXPECT_TRUE(text.contains("EFD-Reinf")) << text.toStdString();
    // The engine may word an overlong text as a truncation or as an overflow, so either is
    // accepted.
    EXPECT_TRUE(text.contains("truncat", Qt::CaseInsensitive) || text.contains("overflow", Qt::CaseInsensitive))
        << text.toStdString();
    // The refused value left nothing behind, and the row shows the starting kind.
    EXPECT_EQ(database.selectOne("select TIPO_SERVICO from REPRESENTANTE where ID_EMPRESA = 1 and "
                                 "ID_REPRESENTANTE = :R",
                                 {{"R", id}})
                  .at(0)
                  .toString(),
              "31");
    // The failed update must close its transaction, or later work on this connection would run
    // inside it.
    EXPECT_FALSE(database.inTransaction());
}

// The product window keeps the place of "Recalcular Pis/Cofins": enabled
// only while a saved product is shown, it asks for that product.
TEST_F(PersonRegistries, TheRecalculationButtonIsForASavedProduct)
{
    // The working month the window opens on.
    control.year = 2024;
    control.month = 5;
    // Built after the working month is set, as the dialog it opens takes its dates from there.
    TDlgCadProduto window(FormContext{&database, &control, nullptr, test::tempDir()}, true, 31);
    window.show();
    auto& form = static_cast<ProdutoForm&>(window.logic());
    ASSERT_NE(window.recalculation(), nullptr);
    EXPECT_EQ(window.recalculation()->text(), "Recalcular Pis/Cofins");
    // There is no product on show yet, so there is nothing to recalculate.
    EXPECT_FALSE(window.recalculation()->isEnabled());
    window.run([&] { form.acNew(); });
    form.defTable.fieldByName("PR_NOME").setValue("PRODUTO TESTE");
    // A distinct rate that is looked for in the dialog further down.
    form.defTable.fieldByName("PR_PIS_S").setValue(test::money("0.65"));
    // A new product has no stored id before its save, so the button stays disabled while it is
    // being typed.
    EXPECT_FALSE(window.recalculation()->isEnabled());
    window.run([&] { form.SaveRecord(); });
    ASSERT_TRUE(form.defTable.errors().empty()) << form.defTable.errors()[0].message.toStdString();
    EXPECT_TRUE(window.recalculation()->isEnabled());
    int asked = 0;
    // Connected before the click, since the signal is sent during it. Starting from zero lets the
    // last check tell a real id from no signal at all.
    QObject::connect(&window, &TDlgCadProduto::recalculationRequested, [&](int product) { asked = product; });
    window.recalculation()->click();
    EXPECT_EQ(asked, form.defTable.fieldByName("ID_PRODUTO").value().toInt());
    EXPECT_GT(asked, 0);
    // The dialog opens for that product, with its rates and codes, on the
    // working month.
    TsysDlgRecalcularPisCofins* dialog = window.recalculationDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Recalcular Pis/Cofins");
    // The worker is set to the product of the signal, so both ways out of the click name the same
    // one.
    EXPECT_EQ(dialog->worker().produto, asked);
    // Both dates start on the first day of the working month, May 2024.
    EXPECT_EQ(dialog->editDataInicial->date(), QDate(2024, 5, 1));
    EXPECT_EQ(dialog->editDataFinal->date(), QDate(2024, 5, 1));
    // The rate saved with the product has reached the worker without being typed again.
    EXPECT_EQ(dialog->worker().pisSaida, test::money("0.65"));
    dialog->close();
}

// A rate is typed as people type it: the box keeps each key where it
// falls (no reformatting under the cursor), a decimal beyond the column's
// two is refused, and the saved row holds what was typed.
TEST_F(PersonRegistries, RatesTypedWithACommaAreKeptAsTyped)
{
    TDlgCadProduto window(FormContext{&database, &control, nullptr, test::tempDir()}, true, 31);
    window.show();
    auto& form = static_cast<ProdutoForm&>(window.logic());
    window.run([&] { form.acNew(); });
    // Real key presses on the editor, unlike tests that set the record's field, because the
    // handling of each key is what matters here.
    QTest::keyClicks(qobject_cast<QLineEdit*>(window.editor("PR_NOME")), "PRODUTO DIGITADO");
    struct Case {
        const char* field;
        const char* typed;
        const char* shownWhileTyping;
        // The third decimal of "12,345" is refused, leaving 12.34. A dot alone is a decimal sign,
        // so "7.6" is saved as 7.60, but with a comma after it the dot groups thousands, so
        // "1.234,5" is 1234.50.
        const char* saved;
    } const cases[] = {{"PR_ICMS", "20,50", "20,50", "20.50"},
                       {"PR_PIS_S", "0,65", "0,65", "0.65"},
                       {"PR_COFINS_S", "7.6", "7.6", "7.60"},
                       {"PR_IPI_S", "12,345", "12,34", "12.34"},
                       {"PR_ISS", "1.234,5", "1.234,5", "1234.50"}};
    for (const Case& c : cases) {
        // The cast gives null for another kind of widget, and the check after it stops the test
        // before the pointer is used.
        auto* edit = qobject_cast<QLineEdit*>(window.editor(c.field));
        ASSERT_NE(edit, nullptr) << c.field;
        edit->setFocus();
        QTest::keyClicks(edit, c.typed);
        EXPECT_EQ(edit->text(), c.shownWhileTyping) << c.field;
        // A text rewritten during typing would have moved the cursor, so finding it at the end
        // shows that the keys were left where they fell.
        EXPECT_EQ(edit->cursorPosition(), edit->text().size()) << c.field;
    }
    window.run([&] { form.SaveRecord(); });
    ASSERT_TRUE(form.defTable.errors().empty()) << form.defTable.errors()[0].message.toStdString();
    const db::Row row = database.selectOne(
        "select PR_ICMS, PR_PIS_S, PR_COFINS_S, PR_IPI_S, PR_ISS from PRODUTO where PR_NOME = 'PRODUTO DIGITADO'");
    ASSERT_EQ(row.size(), 5);
    // The select names its columns in the order of the cases, so column i belongs to case i. A
    // change to one list has to be made in the other too.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(row.at(i).toCurrency(), test::money(cases[i].saved)) << cases[i].field;
}

// The items of a list editor, as shown.
QStringList items(QWidget* editor)
{
    QStringList out;
    // For a widget that is no combo box the cast gives null. The loop condition tests that first,
    // and the result is then an empty list.
    auto* combo = qobject_cast<QComboBox*>(editor);
    for (int i = 0; combo && i < combo->count(); ++i) out << combo->itemText(i);
    return out;
}

// The person window offers regime, municipality (with its state, and the
// search beside it) and country as lists by name; a name typed in full
// chooses it, another text does not.
TEST_F(PersonRegistries, ThePersonWindowChoosesRegimeMunicipalityAndCountryFromLists)
{
    // Names and codes run against each other: 9901 is B and 9902 is A. A list sorted by code would
    // put B first and fail the order checks.
    for (const char* s : {
             "UPDATE OR INSERT INTO REGIME_TRIBUTARIO (ID_REGIME, RE_DESCRICAO) VALUES (9901, 'ZZ REGIME B') "
             "MATCHING (ID_REGIME)",
             "UPDATE OR INSERT INTO REGIME_TRIBUTARIO (ID_REGIME, RE_DESCRICAO) VALUES (9902, 'ZZ REGIME A') "
             "MATCHING (ID_REGIME)",
             "UPDATE OR INSERT INTO PAIS (ID_PAIS, PA_CODIGO, PA_DESCRICAO, ID_USUARIO, DT_UPDATE) "
             "VALUES (9901, '9901', 'ZZ PAIS B', 2, CURRENT_TIMESTAMP) MATCHING (ID_PAIS)",
             "UPDATE OR INSERT INTO MUNICIPIO (ID_MUNICIPIO, ID_UF, MU_DESCRICAO) VALUES (99104, 'SP', "
             "'ZZ VILA DA BUSCA') MATCHING (ID_MUNICIPIO)",
             "UPDATE OR INSERT INTO PAIS (ID_PAIS, PA_CODIGO, PA_DESCRICAO, ID_USUARIO, DT_UPDATE) "
             "VALUES (9902, '9902', 'ZZ PAIS A', 2, CURRENT_TIMESTAMP) MATCHING (ID_PAIS)",
         })
        database.execute(s);
    TDlgCadRepresentante window(FormContext{&database, &control, nullptr, test::tempDir()}, true, 31);
    window.show();
    auto& form = static_cast<RepresentanteForm&>(window.logic());
    auto* regime = qobject_cast<QComboBox*>(window.editor("ID_REGIME"));
    auto* city = qobject_cast<QComboBox*>(window.editor("ID_MUNICIPIO"));
    auto* country = qobject_cast<QComboBox*>(window.editor("ID_PAIS"));
    ASSERT_TRUE(regime && city && country);

    // By name, whatever their codes; a municipality names its state.
    const QStringList regimes = items(regime), cities = items(city), countries = items(country);
    // The lists offer the whole tables, so their sizes are compared with plain counts.
    EXPECT_EQ(regimes.size(), count("select count(*) from REGIME_TRIBUTARIO"));
    EXPECT_EQ(countries.size(), count("select count(*) from PAIS"));
    EXPECT_EQ(cities.size(), count("select count(*) from MUNICIPIO"));
    EXPECT_LT(regimes.indexOf("ZZ REGIME A"), regimes.indexOf("ZZ REGIME B"));
    EXPECT_LT(countries.indexOf("ZZ PAIS A"), countries.indexOf("ZZ PAIS B"));
    EXPECT_LT(cities.indexOf("CAMPINAS - SP"), cities.indexOf("VILA TESTE - SP"));
    // Neighbours are compared in pairs across the whole list, with equal names allowed.
    for (const QStringList* list : {&regimes, &cities, &countries})
        for (int i = 1; i < list->size(); ++i)
            ASSERT_LE(QString::compare(list->at(i - 1), list->at(i)), 0) << list->at(i).toStdString();

    // No record yet: the lists show nothing rather than their first items.
    EXPECT_EQ(regime->currentText(), "");
    EXPECT_EQ(city->currentText(), "");
    EXPECT_EQ(country->currentText(), "");

    window.run([&] { form.acNew(); });
    // Chosen from the list's popup, which takes the focus as it opens.
    regime->setFocus();
    regime->showPopup();
    // Lets the event loop run for 50 ms so that the popup is laid out before its item is clicked.
    QTest::qWait(50);
    QAbstractItemView* popup = regime->view();
    const QModelIndex b = popup->model()->index(regime->findText("ZZ REGIME B"), 0);
    popup->setCurrentIndex(b);
    // A click has to land inside the item, so its centre is asked from the view after it has been
    // made current.
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, popup->visualRect(b).center());
    EXPECT_EQ(form.defTable.fieldByName("ID_REGIME").value().toInt(), 9901);
    EXPECT_EQ(regime->currentText(), "ZZ REGIME B");
    // Chooses as a user would: the index is set, then activated is emitted by hand, since setting
    // the index does not send it.
    const auto choose = [](QComboBox* combo, const QString& text) {
        const int i = combo->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    };
    // The regime moves away from the one clicked in the popup, so 9902 below proves that this
    // choice arrived as well.
    choose(regime, "ZZ REGIME A");
    choose(country, "ZZ PAIS B");
    choose(city, "VILA TESTE - SP");
    EXPECT_EQ(form.defTable.fieldByName("ID_REGIME").value().toInt(), 9902);
    EXPECT_EQ(form.defTable.fieldByName("ID_PAIS").value().toInt(), 9901);
    EXPECT_EQ(form.defTable.fieldByName("ID_MUNICIPIO").value().toInt(), 99103);

    // Typed: a whole name (in any case) chooses; a part of one does not.
    city->lineEdit()->setText("zz vila da busca - sp");
    emit city->lineEdit()->editingFinished();
    EXPECT_EQ(form.defTable.fieldByName("ID_MUNICIPIO").value().toInt(), 99104);
    city->lineEdit()->setText("VILA TES");
    // "VILA TES" begins a listed name but is not one, so the record keeps 99104 and the box goes
    // back to the name of that municipality.
    emit city->lineEdit()->editingFinished();
    EXPECT_EQ(form.defTable.fieldByName("ID_MUNICIPIO").value().toInt(), 99104);
    EXPECT_EQ(city->currentText(), "ZZ VILA DA BUSCA - SP");

    // The municipality search: by name, over the municipality's columns.
    QToolButton* search = window.searchButton("ID_MUNICIPIO");
    ASSERT_NE(search, nullptr);
    QStringList offered;
    // Runs in place of the dialog's own loop when the search button is clicked, so the test can
    // act inside it. Returning true means that a row was chosen.
    window.runSearch = [&](TDlgLocateFile& d) {
        for (int i = 0; i < d.comboBoxLocate()->count(); ++i) offered << d.comboBoxLocate()->itemText(i);
        EXPECT_EQ(d.comboBoxLocate()->currentText(), "Município");
        d.editLocate()->setText("VILA TESTE");
        // The search has to be executed before choose, which takes a row from its result.
        d.execute();
        d.choose();
        return true;
    };
    // The hook has to be set before this click. The columns it notes down are compared once the
    // click has returned.
    search->click();
    EXPECT_EQ(offered, (QStringList{"Código", "Município", "UF"}));
    // The search result goes into the record, and the list beside it follows to the same
    // municipality.
    EXPECT_EQ(form.defTable.fieldByName("ID_MUNICIPIO").value().toInt(), 99103);
    EXPECT_EQ(city->currentText(), "VILA TESTE - SP");

    // Saved and located again, the lists show the stored choices.
    form.defTable.fieldByName("RE_RAZAO_SOCIAL").setValue("PESSOA DAS LISTAS");
    form.defTable.fieldByName("RE_TIPO").setValue("1");
    window.run([&] { form.SaveRecord(); });
    ASSERT_TRUE(form.defTable.errors().empty()) << form.defTable.errors()[0].message.toStdString();
    const int id = form.defTable.fieldByName("ID_REPRESENTANTE").value().toInt();
    // A second window is used, so its lists can show nothing but what was stored.
    TDlgCadRepresentante again(FormContext{&database, &control, nullptr, test::tempDir()}, true, 31);
    again.show();
    again.run([&] { locate(static_cast<RepresentanteForm&>(again.logic()), id); });
    EXPECT_EQ(qobject_cast<QComboBox*>(again.editor("ID_REGIME"))->currentText(), "ZZ REGIME A");
    EXPECT_EQ(qobject_cast<QComboBox*>(again.editor("ID_PAIS"))->currentText(), "ZZ PAIS B");
    EXPECT_EQ(qobject_cast<QComboBox*>(again.editor("ID_MUNICIPIO"))->currentText(), "VILA TESTE - SP");
}

// Kinds chosen in an edit that is then cancelled go back to the stored
// ones, in the form and in their lists; so do those of a cancelled new one.
TEST_F(PersonRegistries, CancellingAnEditRestoresTheReinfKinds)
{
    // Stored through a bare form first, with kinds other than the starting ones, so that a return
    // to the stored values can be told from a return to the defaults.
    auto saved = make<RepresentanteForm>();
    newPerson(*saved, "1", kValidCnpj, "");
    saved->tipoServico = "07";
    saved->tipoInsc = 4;
    saved->SaveRecord();
    const int id = saved->defTable.fieldByName("ID_REPRESENTANTE").value().toInt();

    TDlgCadRepresentante window(FormContext{&database, &control, nullptr, test::tempDir()}, true, 31);
    window.show();
    auto& form = static_cast<RepresentanteForm&>(window.logic());
    window.run([&] { locate(form, id); });
    const auto choose = [](QComboBox* combo, const QVariant& data) {
        // Looked up by the data behind the item, since the registration list shows names such as
        // "CNO" for its numbers.
        combo->setCurrentIndex(combo->findData(data));
        emit combo->activated(combo->currentIndex());
    };
    // The state to return to, in the form's members and in both lists, checked after each cancel.
    const auto shown = [&] {
        EXPECT_EQ(form.tipoServico, "07");
        EXPECT_EQ(form.tipoInsc, 4);
        EXPECT_EQ(window.serviceKind()->currentText(), "07");
        EXPECT_EQ(window.registrationKind()->currentText(), "CNO");
    };
    // The first round changes the kinds alone and the second a field as well, so the question must
    // not depend on a changed field.
    for (const bool alsoAField : {false, true}) {
        SCOPED_TRACE(alsoAField);
        choose(window.serviceKind(), "03");
        choose(window.registrationKind(), 1);
        // Choosing a kind on a located person has opened the edit by itself; acEdit was not
        // called.
        ASSERT_TRUE(form.defTable.isEditing());
        EXPECT_EQ(form.tipoServico, "03");
        if (alsoAField) form.defTable.fieldByName("RE_BAIRRO").setValue("CENTRO");
        // A kind chosen is a change: the cancel asks, as for a field.
        const size_t asked = messages.asked().size();
        messages.answerYesNo(true);
        window.run([&] { form.acCancel(); });
        // The questions of earlier rounds stay in the list, so the difference of one shows that
        // this cancel asked exactly once.
        ASSERT_EQ(messages.asked().size(), asked + 1);
        EXPECT_EQ(messages.asked().back().text, "Confirma cancelamento das alterações efetuadas neste registro ?");
        EXPECT_FALSE(form.defTable.isEditing());
        shown();
    }
    // A new record starts from "31" although the person shown before it had "07".
    window.run([&] { form.acNew(); });
    EXPECT_EQ(window.serviceKind()->currentText(), "31");
    choose(window.serviceKind(), "05");
    messages.answerYesNo(true);
    window.run([&] { form.acCancel(); });
    // Cancelling the new record returns to the person located before it, with its kinds.
    shown();
    // None of the cancelled choices may have reached the table.
    EXPECT_EQ(database.selectOne("select TIPO_SERVICO from REPRESENTANTE where ID_EMPRESA = 1 and "
                                 "ID_REPRESENTANTE = :R",
                                 {{"R", id}})
                  .at(0)
                  .toString(),
              "07");
}

// The product's supplier is one of the company's persons of kind "0" or
// "1" with a C.N.P.J., by name; the product keeps that C.N.P.J.
TEST_F(PersonRegistries, TheProductsSupplierIsChosenAmongTheCompanysSuppliersByName)
{
    struct Person {
        const char* name;
        const char* kind;
        const char* cnpj;
        const char* cpf;
    };
    // B is saved before A, so a list in order of entry would fail. The client has the same CNPJ as
    // supplier A but kind "2", and the last person has the right kind but no CNPJ, so neither may
    // be offered.
    const Person persons[] = {{"ZZ FORNECEDOR B", "1", "11222333000181", ""},
                              {"ZZ CLIENTE", "2", "04252011000110", ""},
                              {"ZZ FORNECEDOR A", "0", "04252011000110", ""},
                              {"ZZ FORNECEDOR PF", "1", "", kValidCpf}};
    for (const Person& p : persons) {
        auto f = make<RepresentanteForm>();
        newPerson(*f, p.kind, p.cnpj, p.cpf);
        // Replaces the name that newPerson set, before the save.
        f->defTable.fieldByName("RE_RAZAO_SOCIAL").setValue(p.name);
        f->SaveRecord();
        ASSERT_TRUE(f->defTable.errors().empty()) << p.name;
    }
    database.execute("UPDATE OR INSERT INTO EMPRESA (ID_EMPRESA, EM_NOMERAZAO) VALUES (2, 'OUTRA') "
                     "MATCHING (ID_EMPRESA)");
    // Would qualify by kind and CNPJ, but belongs to company 2. It is inserted by SQL because the
    // forms here work on company 1.
    database.execute("insert into REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, RE_RAZAO_SOCIAL, RE_TIPO, RE_CGC, "
                     "ID_MUNICIPIO) values (2, 1, 'ZZ FORNECEDOR DE OUTRA', '1', '11444777000161', 99102)");

    TDlgCadProduto window(FormContext{&database, &control, nullptr, test::tempDir()}, true, 31);
    window.show();
    auto& form = static_cast<ProdutoForm&>(window.logic());
    auto* supplier = qobject_cast<QComboBox*>(window.editor("PR_CNPJ_PRODUTOR_IPI"));
    ASSERT_NE(supplier, nullptr);
    // The prefix leaves out suppliers that were in the database before this test.
    QStringList ours;
    for (const QString& s : items(supplier))
        if (s.startsWith("ZZ ")) ours << s;
    EXPECT_EQ(ours, (QStringList{"ZZ FORNECEDOR A", "ZZ FORNECEDOR B"}));

    window.run([&] { form.acNew(); });
    form.defTable.fieldByName("PR_NOME").setValue("PRODUTO COM FORNECEDOR");
    // The box lists names while the record takes the CNPJ, so after the choice the field holds the
    // digits of supplier A.
    const int a = supplier->findText("ZZ FORNECEDOR A");
    supplier->setCurrentIndex(a);
    emit supplier->activated(a);
    EXPECT_EQ(form.defTable.fieldByName("PR_CNPJ_PRODUTOR_IPI").asString(), "04252011000110");
    window.run([&] { form.SaveRecord(); });
    ASSERT_TRUE(form.defTable.errors().empty()) << form.defTable.errors()[0].message.toStdString();
    EXPECT_EQ(database.selectOne("select PR_CNPJ_PRODUTOR_IPI from PRODUTO where ID_EMPRESA = 1 and ID_PRODUTO = :P",
                                 {{"P", form.defTable.fieldByName("ID_PRODUTO").value()}})
                  .at(0)
                  .toString(),
              "04252011000110");
    // After the save the box still turns the stored CNPJ back into the supplier's name.
    EXPECT_EQ(supplier->currentText(), "ZZ FORNECEDOR A");
}

// The accountant's municipality: its list and the search beside it.
TEST_F(PersonRegistries, TheAccountantsMunicipalityIsListedAndSearched)
{
    TDlgCadContador window(FormContext{&database, &control, nullptr, test::tempDir()}, true, 31);
    window.show();
    // No cast here: the calls used below are available on the type that logic() returns.
    auto& form = window.logic();
    auto* city = qobject_cast<QComboBox*>(window.editor("ID_MUNICIPIO"));
    ASSERT_NE(city, nullptr);
    EXPECT_GE(city->findText("VILA TESTE - SP"), 0);
    ASSERT_NE(window.searchButton("ID_MUNICIPIO"), nullptr);
    window.run([&] { form.acNew(); });
    // Takes the column that the search opens on, unlike the person's test, which also checks the
    // offered columns.
    window.runSearch = [](TDlgLocateFile& d) {
        d.editLocate()->setText("VILA TESTE");
        d.execute();
        d.choose();
        return true;
    };
    window.searchButton("ID_MUNICIPIO")->click();
    EXPECT_EQ(form.defTable.fieldByName("ID_MUNICIPIO").value().toInt(), 99103);
    EXPECT_EQ(city->currentText(), "VILA TESTE - SP");
    form.defTable.fieldByName("CO_NOME").setValue("CONTADOR DA LISTA");
    window.run([&] { form.SaveRecord(); });
    ASSERT_TRUE(form.defTable.errors().empty()) << form.defTable.errors()[0].message.toStdString();
    // Here count reads the municipality's id and not a number of rows.
    EXPECT_EQ(count("select ID_MUNICIPIO from CONTADOR where CO_NOME = 'CONTADOR DA LISTA'"), 99103);
}

// The descriptions a cost-centre form's search lists for "*", sorted.
QStringList listedCentres(CentroCustoForm& f)
{
    // The display fields are set before the page is made, and the criteria name the same column,
    // leaving their other members as they are.
    f.defTable.setDisplayFields({QStringLiteral("CU_DESCRICAO")});
    LocatePage page(f);
    page.LoadDisplaySettings(false);
    LocateCriteria all;
    all.field = QStringLiteral("CU_DESCRICAO");
    page.BuildLocateSQL(all);
    QStringList out;
    // The query belongs to the form and is filled by BuildLocateSQL, so it is read after that
    // call.
    TSysQuery& q = f.defQueryLocate;
    for (q.first(); !q.eof(); q.next()) out << q.fieldByName("CU_DESCRICAO").asString().trimmed();
    // Sorted and trimmed like the lists read by SQL, so the two can be compared directly.
    out.sort();
    return out;
}

// Two forms of one process opened on two companies: each stores its
// records in its own company, its search lists only them and a key of the
// other company is not found, whatever the settings choose meanwhile.
TEST_F(PersonRegistries, TwoFormsOnTwoCompaniesEachWorkOnlyOnTheirOwnRows)
{
    database.execute("UPDATE OR INSERT INTO EMPRESA (ID_EMPRESA, EM_NOMERAZAO) VALUES (2, 'OUTRA EMPRESA') "
                     "MATCHING (ID_EMPRESA)");
    // A copy of the choice as it stands now. The second context is copied from it and differs in
    // the company alone.
    const WorkingContext first = CurrentChoice(control);
    ASSERT_EQ(first.company, 1);
    WorkingContext second = first;
    second.company = 2;
    // Like make, but with the working context given. make leaves it out, and its forms then go by
    // the settings.
    const auto open = [&](const WorkingContext& working) {
        auto f = std::make_unique<CentroCustoForm>(
            FormContext{&database, &control, nullptr, test::tempDir(), working}, true, 31);
        f->Initialize();
        f->pause = [](int) {};
        return f;
    };
    // Returns the id the new row was given, which the key lookups below need.
    const auto save = [](CentroCustoForm& f, const char* description) {
        f.acNew();
        f.defTable.fieldByName("CU_DESCRICAO").setValue(description);
        f.SaveRecord();
        return f.defTable.fieldByName("ID_CUSTO").value().toInt();
    };
    // Reads the table without any form, as the measure for what the forms list.
    const auto stored = [&](int company) {
        QStringList out;
        const QString sql = QStringLiteral("select CU_DESCRICAO from CENTRO_CUSTO where ID_EMPRESA = :E");
        for (const db::Row& r : database.selectAll(sql, {{"E", company}}))
            out << r.at(0).toString().trimmed();
        out.sort();
        return out;
    };

    auto one = open(first);
    auto two = open(second);
    // A form opened on the settings' choice keeps it after the choice moves.
    auto fromSettings = make<CentroCustoForm>();
    const int comercial = save(*one, "COMERCIAL");
    const int fabrica = save(*two, "FABRICA");
    const int financeiro = save(*one, "FINANCEIRO");
    // Moved between opening and saving, so a form that asked the settings at save time would store
    // its row in company 2.
    control.company = 2;
    const int compras = save(*fromSettings, "COMPRAS");

    // The three ids are sought in company 1 alone, so a row that went to the other company would
    // lower the count.
    EXPECT_EQ(count("select count(*) from CENTRO_CUSTO where ID_EMPRESA = 1 and ID_CUSTO in (:A, :B, :C)",
                    {{"A", comercial}, {"B", financeiro}, {"C", compras}}),
              3);
    EXPECT_EQ(stored(2), QStringList{"FABRICA"});
    EXPECT_TRUE(stored(1).contains("COMERCIAL") && stored(1).contains("COMPRAS") && !stored(1).contains("FABRICA"));

    EXPECT_EQ(listedCentres(*one), stored(1));
    EXPECT_EQ(listedCentres(*two), QStringList{"FABRICA"});
    // The search of this form also stays with the company it was opened on, though the settings
    // now say 2.
    EXPECT_EQ(listedCentres(*fromSettings), stored(1));

    // Each form reads its own company's row by key, never the other's.
    one->LoadRecord({"ID_CUSTO"}, {comercial});
    EXPECT_EQ(one->defQuery.fieldByName("CU_DESCRICAO").asString().trimmed(), "COMERCIAL");
    two->LoadRecord({"ID_CUSTO"}, {fabrica});
    EXPECT_EQ(two->defQuery.fieldByName("ID_EMPRESA").value().toInt(), 2);
    // Were the two ids equal, the second form would find its own row under that key and the throw
    // below would not come.
    ASSERT_NE(financeiro, fabrica);
    EXPECT_THROW(two->LoadRecord({"ID_CUSTO"}, {financeiro}), EsysDatabaseError);

    // The change and the delete of the second form reach its company's row
    // only, also when the first company holds a row of the same code.
    const db::Params twinKey{{"F", fabrica}};
    // Company 1 may already hold a row with this code. The twin is inserted only when it does not,
    // which avoids a duplicate.
    if (count("select count(*) from CENTRO_CUSTO where ID_EMPRESA = 1 and ID_CUSTO = :F", twinKey) == 0)
        database.execute("insert into CENTRO_CUSTO (ID_EMPRESA, ID_CUSTO, CU_DESCRICAO, ID_CUSTO_CONTABIL, "
                         "ID_USUARIO, DT_UPDATE) values (1, :F, 'GEMEO', :F, 2, current_timestamp)",
                         twinKey);
    const auto twin = [&] {
        return database.selectOne("select CU_DESCRICAO from CENTRO_CUSTO where ID_EMPRESA = 1 and ID_CUSTO = :F",
                                  twinKey)
            .at(0)
            .toString();
    };
    // The twin is either the inserted row or one that was there, so its description is noted and
    // not assumed.
    const QString twinBefore = twin();
    TDataSet keys;
    // The key names the code alone. With two rows of that code in the table, the form has to add
    // its own company to find the right one.
    keys.addField("ID_CUSTO", FieldType::Integer);
    keys.appendRow({fabrica});
    keys.open();
    two->SelectRecord(keys);
    // Makes sure that the row about to be changed is the one of company 2 and not its twin.
    ASSERT_EQ(two->defTable.fieldByName("CU_DESCRICAO").asString().trimmed(), "FABRICA");
    two->EditRecord();
    two->defTable.fieldByName("CU_DESCRICAO").setValue("FABRICA NOVA");
    two->SaveRecord();
    EXPECT_EQ(stored(2), QStringList{"FABRICA NOVA"});
    // An update by code alone would have renamed the twin too.
    EXPECT_EQ(twin(), twinBefore);
    two->DeleteRecord();
    EXPECT_EQ(stored(2), QStringList());
    // The same for the delete: company 2 is left without rows while the twin keeps its
    // description.
    EXPECT_EQ(twin(), twinBefore);
}

}  // namespace
