#pragma once
// The ids of the payroll seed (tests/data/payroll/seed.sql, loaded by
// seededPayrollDatabase() and by quillon_host --criar-banco-folha
// --semente). The seed file says what each row is for.

namespace fiscal::test::payroll {

inline constexpr int kCompany = 1;
inline constexpr int kHeadOffice = 1;  // Salvador, CNPJ 11222333000181
inline constexpr int kBranch = 2;      // Lauro de Freitas, CNPJ 11222333000262

// Workers (ID_FUNCIONARIO) and their registration codes (FU_CODIGO).
inline constexpr int kChanged = 1;    // Ana, 101: contract changed on 2026-11-01, two dependants in force
inline constexpr int kOnLeave = 2;    // Bruno, 102: on leave from 2026-11-10
inline constexpr int kDismissed = 3;  // Carla, 103: dismissed on 2026-11-20
inline constexpr int kIntern = 4;     // Diego, 104: intern, bond 95, category 901
inline constexpr int kAdmitted = 5;   // Elisa, 201: branch 2, admitted on 2026-11-03

// The month worked and the periods the screen passes for it.
inline constexpr const char* kMonth = "2026-11";
inline constexpr const char* kPayrollPeriod = "20261101";     // the monthly run
inline constexpr const char* kThirteenthPeriod = "20261301";  // the 13th-salary run of 2026

inline constexpr const char* kSeed = "payroll/seed.sql";

}  // namespace fiscal::test::payroll
