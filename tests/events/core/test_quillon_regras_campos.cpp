/*
 * Checks three rules that fill payroll fields from data already on record: how a rubric is
 * assessed from its period, whether an employer declares itself small from its tax classification,
 * and the night work flag from the contract. Results are mostly compared as the codes the fields
 * carry, where an empty code means that nothing is declared. The last rule also returns an alert,
 * whose text says that the event will not be sent.
 */
#include "fis_quillon_regras_campos.h"

#include <gtest/gtest.h>

using namespace fiscal::events;

TEST(PayrollFieldRules, ARubricIsAssessedNormallyFromJuly2021)
{
    // The change falls between 30 June, which gives no code, and 1 July, which gives 0. An invalid
    // date counts as no period and gives no code either.
    const struct {
        QDate periodo;
        const char* codigo;
    } casos[] = {
        {QDate(2021, 6, 30), ""},
        {QDate(2021, 7, 1), "0"},
        {QDate(2025, 12, 1), "0"},
        {QDate(), ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(QnTpIndApurIRToStr(IndApurIRDaRubrica(c.periodo)), QLatin1String(c.codigo))
            << qPrintable(c.periodo.toString(Qt::ISODate));
    EXPECT_EQ(IndApurIRDaRubrica(QDate(2024, 3, 1)), tpIndApurIR::tiaiNormal);
}

TEST(PayrollFieldRules, OnlySimplesNacionalAndMeiEmployersDeclareThemselvesSmall)
{
    // Walks the whole code table, so a classification added later is checked too. Those outside
    // the four codes give an empty text, never N.
    for (const auto& par : TabelaQuillon<tpClassTrib>::codigos) {
        const QString codigo = QString::fromLatin1(par.codigo);
        const bool pequena = codigo == u"01" || codigo == u"02" || codigo == u"03" || codigo == u"04";
        EXPECT_EQ(QnSimFacultativoToStr(IndPorteDoEmpregador(par.valor)),
                  pequena ? QStringLiteral("S") : QString())
            << "classTrib " << par.codigo;
    }
}

TEST(PayrollFieldRules, NightWorkComesFromTheContractOrStopsTheEvent)
{
    // Blanks around the letter and its case do not matter. A missing value is accepted for
    // category 111 but raises the alert for 101 and 103, while an unknown letter raises it even
    // for 111.
    const struct {
        const char* registrado;
        int categoria;
        tpSimNaoFacultativo valor;
        const char* alerta;
    } casos[] = {
        {"S", 101, tpSimNaoFacultativo::snfSim, ""},
        {" n ", 101, tpSimNaoFacultativo::snfNao, ""},
        {"N", 111, tpSimNaoFacultativo::snfNao, ""},
        {"", 111, tpSimNaoFacultativo::snfNada, ""},
        {"", 101,
         tpSimNaoFacultativo::snfNada,
         "Trabalhador JOSE DA SILVA (CPF 12345678909): o contrato não informa se a jornada tem horário noturno "
         "(horNoturno), obrigatório para a categoria 101; o evento não será enviado."},
        {"  ", 103, tpSimNaoFacultativo::snfNada,
         "Trabalhador JOSE DA SILVA (CPF 12345678909): o contrato não informa se a jornada tem horário noturno "
         "(horNoturno), obrigatório para a categoria 103; o evento não será enviado."},
        {"X", 111, tpSimNaoFacultativo::snfNada,
         "Trabalhador JOSE DA SILVA (CPF 12345678909): o contrato informa \"X\" no horário noturno da jornada "
         "(horNoturno), que deve ser S ou N; o evento não será enviado."},
    };
    for (const auto& c : casos) {
        const auto r = HorNoturnoDoContrato(QString::fromUtf8(c.registrado), c.categoria, QStringLiteral("JOSE DA SILVA"),
                                            QStringLiteral("12345678909"));
        EXPECT_EQ(r.valor, c.valor) << "\"" << c.registrado << "\" " << c.categoria;
        EXPECT_EQ(r.alerta, QString::fromUtf8(c.alerta)) << "\"" << c.registrado << "\" " << c.categoria;
    }
    // A null text, as an empty column reads, is missing as well.
    EXPECT_FALSE(HorNoturnoDoContrato(QString(), 101, QStringLiteral("ANA"), QStringLiteral("1")).alerta.isEmpty());
}
