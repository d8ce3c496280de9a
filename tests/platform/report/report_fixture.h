/*
 * Builds fixed data and a fixed clock for the report tests, so a test can work out the totals it
 * expects from its own copy. The data must outlive the printing, because bind passes the report
 * pointers to its data sets.
 */
#pragma once
// The sample listing of the report tests: 70 postings under two fiscal
// codes, over a branch header row.

#include "report/report.h"
#include "testsupport.h"

#include <QDate>

namespace fiscal::report::test {

inline Currency sampleValue(int i) { return Currency::fromRaw((i + 1) * 102500 + 37); }  // 10.2537 .. with a rounding tail

struct SampleData {
    DataSet postings{{"CFOP", "NUMERO", "EMISSAO", "HISTORICO", "VALOR"}};
    DataSet company{{"REM_NOMERAZAO"}};
    Currency group1, group2;

    SampleData()
    {
        for (int i = 0; i < 70; ++i) {
            const Currency v = sampleValue(i);
            // The first 40 postings go to 1102 and group1, the other 30 to 5102 and group2. The
            // rows of a code stay together.
            const int cfop = i < 40 ? 1102 : 5102;
            (i < 40 ? group1 : group2) += v;
            // Days wrap after 28, so posting 29 is dated 1 March again and the dates do not rise
            // throughout.
            postings.append({cfop, 1000 + i, QDate(2026, 3, 1 + i % 28), QStringLiteral("Nota %1").arg(i + 1), moneyValue(v)});
        }
        company.append({QStringLiteral("Comércio Exemplo Ltda")});
    }

    void bind(Report& r) const
    {
        r.setDataSet(QStringLiteral("LANCAMENTOS"), &postings);
        r.setDataSet(QStringLiteral("def_plEmpresa"), &company);
        // A fixed time keeps a printed date or hour the same on every run.
        r.setClock([] { return QDateTime(QDate(2026, 4, 2), QTime(9, 30, 5)); });
    }
};

inline QString sampleTemplate() { return fiscal::test::testDataPath(QStringLiteral("report/Listagem.rtm")); }

}  // namespace fiscal::report::test
