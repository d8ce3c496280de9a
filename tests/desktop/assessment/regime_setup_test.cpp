// A regime set up from scratch through the registries (a tax with its
// kind and flags, a regime listing it monthly with a formula written here)
// is what the fiscal data module distributes and what the monthly
// assessment runs on; a later save of the branch's regime is seen at once.

#include "assessment/dlg_apuracao.h"
#include "dialogs/message_boxes.h"
#include "registries/registry_forms.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::assessment;

namespace {

const QDate kAgosto(2024, 8, 1);

class RegimeSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        control.company = 81;
        control.branch = 1;
        control.year = 2024;
        control.month = 8;
        control.user = 1;
        data.TarvelServer().connection().open(test::schemaDatabase());
        test::runFixture(conn(), "desktop/core/fiscal/branch.sql");
        presenter = std::make_unique<core::ScopedMessagePresenter>(messages);
        for (int m = 1; m < 8; ++m) fm.SetSituacaoApuracao(81, 1, QDate(2024, m, 1), "2");
    }
    db::Connection& conn() { return data.database(); }
    core::FormContext context() { return core::FormContext{&conn(), &control, nullptr, test::tempDir()}; }
    static QList<int> ids(const std::vector<db::Row>& rows)
    {
        QList<int> out;
        for (const auto& r : rows) out << r.at(0).toInt();
        return out;
    }

    core::TsysControl control{test::tempDir()};
    core::TsysDataModules data{control};
    core::TsysDataModules_Fiscal fm{data, control};
    FiscalAssessmentData adapter{fm};
    core::ScriptedMessages messages;
    std::unique_ptr<core::ScopedMessagePresenter> presenter;
};

TEST_F(RegimeSetup, ARegimeBuiltInTheRegistriesIsDistributedAndAssessed)
{
    // The tax: ICMS kind "02", offered in entries and exits, base, exempt and
    // other values entering the accounting value.
    movements::ImpostoForm tax(context(), true, 31);
    tax.Initialize();
    tax.acNew();
    const std::pair<const char*, const char*> taxFields[] = {
        {"IM_DESCRICAO", "ICMS DO TESTE"}, {"IM_TITULO", "ICMS"}, {"IM_TIPO", "02"},
        {"IM_VISUALIZAR_LANCAMENTO", "4"}, {"IM_APURAR_PELA_MATRIZ", "N"}, {"IM_BASE", "3"},
        {"IM_IMPOSTO", "0"}, {"IM_ISENTAS", "3"}, {"IM_OUTRAS", "3"}};
    for (const auto& [name, value] : taxFields) tax.defTable.fieldByName(name).setValue(value);
    tax.SaveRecord();
    const int taxId = tax.defTable.fieldByName("ID_IMPOSTO").value().toInt();
    ASSERT_GT(taxId, 0);

    // The formula: the base of the exits of the month and nothing carried.
    conn().execute("insert into FORMULA (ID_FORMULA, FO_DESCRICAO, FO_FORMULA) values (9901, 'ICMS MENSAL', :F)",
                   {{"F", QStringLiteral("Apuracao.Valor := Apuracao.Valor_Base(mvSaida) + 1; "
                                         "Apuracao.Valor_Sd_Credor := 0; Apuracao.Gravar;")}});

    movements::RegimeForm regime(context(), true, 31);
    regime.fiscalModule = [this] { return &fm; };
    regime.Initialize();
    regime.acNew();
    regime.defTable.fieldByName("RE_DESCRICAO").setValue("REGIME DO TESTE");
    regime.defTable.fieldByName("RE_TIPO").setValue("02");
    regime.impostos.append();
    core::TDataSet& line = regime.impostos.query();
    line.fieldByName("ID_IMPOSTO").setValue(taxId);
    line.fieldByName("IR_VIGORA").setValue(QDate(2020, 1, 1));
    line.fieldByName("IR_PERIODO").setValue("M");
    line.fieldByName("ID_FORMULA").setValue(9901);
    line.fieldByName("IR_DEPENDE").setValue(1);
    line.post();
    regime.SaveRecord();
    const int regimeId = regime.defTable.fieldByName("ID_REGIME").value().toInt();
    ASSERT_GT(regimeId, 0);

    // The branch works on it from 2020.
    conn().execute("update FILIAL_DADOS set ID_REGIME = :R where ID_EMPRESA = 81 and ID_FILIAL = 1 "
                   "and FL_EXERCICIO = '2020-01-01'",
                   {{"R", regimeId}});
    fm.RefreshCache(0);
    fm.LoadCurrentRegime();
    EXPECT_EQ(fm.currentRegime(), regimeId);
    EXPECT_EQ(ids(fm.tbImposto()), QList<int>{taxId});
    EXPECT_EQ(ids(fm.tbImposto_Entrada()), QList<int>{taxId});
    EXPECT_EQ(ids(fm.tbImposto_Saida()), QList<int>{taxId});
    EXPECT_TRUE(fm.tbImposto_Servico().empty());
    EXPECT_TRUE(fm.tbImposto_Servico_Tomado().empty());

    TDlgApuracao dlg(adapter, Context{81, 1, 2024});
    dlg.Select(NodeRef::ofMonth(8));
    EXPECT_EQ(dlg.regimeDescricao(), "REGIME DO TESTE");
    ASSERT_EQ(dlg.month(8).taxes.size(), 1u);
    EXPECT_EQ(dlg.Apurar(), "Imposto(s) apurado(s) com sucesso !");
    const db::Row stored = conn().selectOne("select AP_PERIODO, AP_VALOR from APURACAO_IMPOSTO where ID_EMPRESA = 81 "
                                            "and ID_FILIAL = 1 and ID_IMPOSTO = :T and AP_EXERCICIO = :M",
                                            {{"T", taxId}, {"M", QDateTime(kAgosto, QTime(0, 0))}});
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_EQ(stored.at(0).toString().trimmed(), "1");
    EXPECT_GT(stored.at(1).toCurrency(), Currency());
    EXPECT_EQ(fm.GetSituacaoApuracao(81, 1, kAgosto), "2");

    // The branch's regime saved again with a second tax: the module knows
    // it without being asked.
    regime.acEdit();
    regime.impostos.append();
    line.fieldByName("ID_IMPOSTO").setValue(9803);
    line.fieldByName("IR_VIGORA").setValue(QDate(2020, 1, 1));
    line.fieldByName("IR_PERIODO").setValue("M");
    line.fieldByName("IR_DEPENDE").setValue(2);
    line.post();
    regime.SaveRecord();
    EXPECT_EQ(ids(fm.tbImposto()), (QList<int>{taxId, 9803}));
    EXPECT_EQ(ids(fm.tbImposto_Servico()), QList<int>{9803});
}

}  // namespace
