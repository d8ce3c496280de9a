/*
 * Checks which companies and branches a user is offered, how the remembered choice and period are
 * restored, and what is stored on acceptance. Most tests work on CompanySelection directly:
 * Start() loads the lists and restores the choice from the control, the Choose methods change it,
 * and Accept() writes it back. The last test runs the same rules through the dialog's combo boxes
 * and buttons. Rights come from rows the Companies fixture inserts, and the control serves as both
 * input and output.
 */
#include "selection/company_selection.h"
#include "selection/company_selection_dlg.h"
#include "selection_fixture.h"

#include <QComboBox>
#include <QPushButton>

using namespace fiscal;
using namespace fiscal::core;
using fiscal::test::SelectionFixture;

namespace {

// A fixed current date keeps the results stable. It supplies the default period, year index 45 and
// month index 2, and decides which branch data is already valid.
const QDate kToday(2025, 3, 10);

// User 41 may browse branches 1 and 3 of company 1 (not branch 2) and no
// branch of company 2; company 3 is the group's.
struct Companies : SelectionFixture {
    // User 41 belongs to group 40, so the group's right to company 3 reaches the user without a
    // row of its own. The rows with "N" show that an existing right with browsing denied does not
    // count as permission.
    Companies()
    {
        addUser(40, QStringLiteral("GRUPO"), 0);
        addUser(41, QStringLiteral("ANA"), 40);
        addCompany(1, QStringLiteral("EMPRESA X"));
        addCompany(2, QStringLiteral("EMPRESA Y"));
        addCompany(3, QStringLiteral("EMPRESA DO GRUPO"));
        addBranch(1, 1, QStringLiteral("MATRIZ"), QStringLiteral("11222333000181"), QStringLiteral("12345678"));
        addBranch(1, 2, QStringLiteral("DEPOSITO"));
        addBranch(1, 3, QStringLiteral("LOJA"), QStringLiteral("11222333000262"), QStringLiteral("87654321"),
                  QStringLiteral("IM-3"));
        addBranch(2, 1, QStringLiteral("UNICA"));
        addBranch(3, 1, QStringLiteral("SEDE"));
        grantBranch(41, 1, 1);
        grantBranch(41, 1, 2, "N");
        grantBranch(41, 1, 3);
        grantBranch(41, 2, 1, "N");
        grantBranch(40, 3, 1);
        control.user = 41;
    }
};

// Flattens both lists into one, companies first, then a bar, then branches, so that one comparison
// covers content and order.
QStringList names(const CompanySelection& s)
{
    QStringList out;
    for (const SelectableCompany& c : s.companies()) out << QString::number(c.id) + u' ' + c.name;
    out << QStringLiteral("|");
    for (const SelectableBranch& b : s.branches()) out << QString::number(b.id) + u' ' + b.name;
    return out;
}

}  // namespace

// The remembered company is still allowed but its branch is not, so the company is restored and
// the branch stays open until the user chooses. Company 3 is listed before company 1, which is the
// order of their names and not of their numbers.
TEST(CompanySelection, OffersOnlyTheBranchesTheUserMayBrowseAndStoresTheChoice)
{
    Companies f;
    f.control.company = 1;
    f.control.branch = 2;  // remembered, but no longer allowed
    f.control.year = 2024;
    f.control.month = 12;
    f.control.branchTaxNumber = QStringLiteral("99999999999999");
    CompanySelection s(f.db(), f.control, kToday);
    s.Start();
    EXPECT_EQ(names(s), QStringList({"3 EMPRESA DO GRUPO", "1 EMPRESA X", "|", "1 MATRIZ", "3 LOJA"}));
    EXPECT_EQ(s.companyCode(), "1");
    EXPECT_EQ(s.companyName(), "EMPRESA X");
    EXPECT_TRUE(s.branchBoxesEnabled());
    EXPECT_EQ(s.branchIndex(), -1);
    EXPECT_FALSE(s.okEnabled());
    // Accepting without a complete choice returns an empty string and leaves the control as it
    // was.
    EXPECT_EQ(s.Accept(), QString());
    EXPECT_EQ(f.control.branch, 2);  // nothing stored while OK is disabled

    // ChooseBranch takes a position in the list, not a branch number: branch 3 is at index 1,
    // because branch 2 is not offered.
    s.ChooseBranch(s.BranchIndexOf(3));
    EXPECT_EQ(s.branchCode(), "3");
    EXPECT_EQ(s.branchName(), "LOJA");
    ASSERT_TRUE(s.okEnabled());
    // Months are counted from 0 and years from 1980, so December 2024 is 11 and 44. The reverse
    // applies on acceptance: indexes 2 and 45 are stored as month 3 and year 2025.
    EXPECT_EQ(s.monthIndex, 11);
    EXPECT_EQ(s.yearIndex, 2024 - 1980);
    s.yearIndex = 2025 - 1980;
    s.monthIndex = 2;

    EXPECT_EQ(s.Accept(), QStringLiteral("00001 - EMPRESA X"));
    EXPECT_EQ(f.control.company, 1);
    EXPECT_EQ(f.control.branch, 3);
    EXPECT_EQ(f.control.year, 2025);
    EXPECT_EQ(f.control.month, 3);
    EXPECT_EQ(f.control.companyName, "EMPRESA X");
    EXPECT_EQ(f.control.branchTaxNumber, "11222333000262");
    EXPECT_EQ(f.control.branchStateRegistration, "87654321");
    EXPECT_EQ(f.control.branchMunicipalRegistration, "IM-3");
    EXPECT_EQ(s.BranchCaption(), QStringLiteral(" [ 00003 - LOJA ]"));
    EXPECT_EQ(PeriodCaption(f.control.year, f.control.month), QStringLiteral(" Período : MARÇO DE 2025"));
    EXPECT_EQ(PeriodCaption(2025, 4), QStringLiteral(" Período : ABRIL DE 2025"));
}

TEST(CompanySelection, RememberedPeriodAndCompany)
{
    Companies f;
    // The first four values are what the control remembers, the rest what Start() must make of
    // them. Year 1980 gives index 0 and 2030 gives 50, while 1975 and 2031 lie outside and fall
    // back to 2025, index 45. A company that cannot be restored leaves both indexes at -1, though
    // the period is still set.
    struct Case {
        int company, branch, year, month;
        int companyIndex, branchIndex, yearIndex, monthIndex;
        bool ok;
    } cases[] = {
        {1, 1, 2024, 12, 1, 0, 2024 - 1980, 11, true},
        {1, 1, 1975, 1, 1, 0, 2025 - 1980, 0, true},  // out of the list: the current year
        {1, 1, 2031, 0, 1, 0, 2025 - 1980, 2, true},  // no month yet: the current one
        {2, 1, 2030, 6, -1, -1, 2030 - 1980, 5, false},  // company no longer allowed
        {3, 1, 1980, 7, 0, 0, 0, 6, true},               // through the group
        {9, 1, 2025, 3, -1, -1, 2025 - 1980, 2, false},
    };
    for (const Case& c : cases) {
        // Labels a failure with its row: company 2 and year 2030 read 22030.
        SCOPED_TRACE(c.company * 10000 + c.year);
        f.control.company = c.company;
        f.control.branch = c.branch;
        f.control.year = c.year;
        f.control.month = c.month;
        CompanySelection s(f.db(), f.control, kToday);
        s.Start();
        EXPECT_EQ(s.companyIndex(), c.companyIndex);
        EXPECT_EQ(s.branchIndex(), c.branchIndex);
        EXPECT_EQ(s.yearIndex, c.yearIndex);
        EXPECT_EQ(s.monthIndex, c.monthIndex);
        EXPECT_EQ(s.okEnabled(), c.ok);
        EXPECT_EQ(s.branchBoxesEnabled(), c.companyIndex >= 0);
    }
}

TEST(CompanySelection, AnotherCompanyEmptiesTheBranchAndBranchWithoutDataToday)
{
    Companies f;
    // The data of this branch begins in 2099, after the fixed current date. The branch is still
    // offered by number, but with an empty name, hence the entry "4 " below.
    f.addBranch(1, 4, QStringLiteral("FUTURA"), QStringLiteral("11222333000343"), {}, {}, QDate(2099, 1, 1));
    f.grantBranch(41, 1, 4);
    f.control.company = 3;
    f.control.branch = 1;
    f.control.branchTaxNumber = QStringLiteral("99999999999999");
    f.control.branchStateRegistration = QStringLiteral("1");
    CompanySelection s(f.db(), f.control, kToday);
    s.Start();
    ASSERT_TRUE(s.okEnabled());

    s.ChooseCompany(s.CompanyIndexOf(1));
    EXPECT_EQ(s.branchCode(), QString());
    EXPECT_EQ(s.branchName(), QString());
    EXPECT_FALSE(s.okEnabled());
    // Skips the two companies and the bar, leaving the branches.
    EXPECT_EQ(names(s).mid(3), QStringList({"1 MATRIZ", "3 LOJA", "4 "}));

    s.ChooseBranch(s.BranchIndexOf(4));
    ASSERT_TRUE(s.okEnabled());
    EXPECT_EQ(s.Accept(), QStringLiteral("00001 - EMPRESA X"));
    EXPECT_EQ(f.control.company, 1);
    EXPECT_EQ(f.control.branch, 4);
    // The branch has no valid data, so its registrations are stored empty; keeping the former ones
    // would attach another branch's numbers to it.
    EXPECT_EQ(f.control.branchTaxNumber, QString());
    EXPECT_EQ(f.control.branchStateRegistration, QString());

    // Index -1 deselects the company, which empties and disables the branch boxes and takes OK
    // away.
    s.ChooseCompany(-1);
    EXPECT_FALSE(s.branchBoxesEnabled());
    EXPECT_TRUE(s.branches().empty());
    EXPECT_FALSE(s.okEnabled());
}

// User 42 has neither rights nor a group to inherit them from, so even the remembered company 1 is
// not offered.
TEST(CompanySelection, UserWithoutBranchesCanOnlyCancel)
{
    Companies f;
    f.addUser(42, QStringLiteral("SEM"), 0);
    f.control.user = 42;
    f.control.company = 1;
    CompanySelection s(f.db(), f.control, kToday);
    s.Start();
    EXPECT_TRUE(s.companies().empty());
    EXPECT_FALSE(s.okEnabled());
}

TEST(CompanySelectionDialog, BoxesFollowEachOtherAndOkReturnsTheTexts)
{
    Companies f;
    f.control.company = 1;
    f.control.branch = 1;
    f.control.year = 2025;
    f.control.month = 3;
    QString branchText;
    // The callback operates the dialog in the user's place and returns its result code, which
    // decides whether the texts are handed back.
    const QString company = SelectCompanyDialog(nullptr, f.db(), f.control, &branchText, [](TsysDlgSelecaoEmpresa& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Selecionando EMPRESA / FILIAL"));
        EXPECT_EQ(d.editEmp()->currentText(), "1");
        EXPECT_EQ(d.cboNomeEmpresa()->currentText(), "EMPRESA X");
        EXPECT_EQ(d.cboNomeFilial()->currentText(), "MATRIZ");
        EXPECT_TRUE(d.okButton()->isEnabled());
        EXPECT_EQ(d.cboMes()->currentText(), QStringLiteral("Março"));
        EXPECT_EQ(d.cboAno()->currentText(), "2025");

        d.cboNomeEmpresa()->setCurrentIndex(0);
        // Qt emits activated() for user actions and not for setCurrentIndex(), so the test emits
        // it by hand to make the other boxes follow.
        emit d.cboNomeEmpresa()->activated(0);  // the group's company
        EXPECT_EQ(d.editEmp()->currentText(), "3");
        EXPECT_EQ(d.editFilial()->currentIndex(), -1);
        EXPECT_FALSE(d.okButton()->isEnabled());
        d.cboNomeEmpresa()->setCurrentIndex(1);
        emit d.editEmp()->activated(1);
        // Position 1 among company 1's branches is branch 3. The index travels with the signal,
        // and the name box has to follow it.
        emit d.editFilial()->activated(1);
        EXPECT_EQ(d.cboNomeFilial()->currentText(), "LOJA");
        EXPECT_TRUE(d.okButton()->isEnabled());
        d.cboMes()->setCurrentIndex(11);
        d.okButton()->click();
        return d.result();
    });
    EXPECT_EQ(company, QStringLiteral("00001 - EMPRESA X"));
    EXPECT_EQ(branchText, QStringLiteral(" [ 00003 - LOJA ]"));
    EXPECT_EQ(f.control.month, 12);
    EXPECT_EQ(f.control.branch, 3);

    // The caption pointer may be null. Cancelling yields an empty string, whatever is selected at
    // that moment.
    const QString cancelled = SelectCompanyDialog(nullptr, f.db(), f.control, nullptr, [](TsysDlgSelecaoEmpresa& d) {
        d.cancelButton()->click();
        return d.result();
    });
    EXPECT_EQ(cancelled, QString());
}
