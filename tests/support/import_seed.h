#pragma once
// The ids of the seeds the import tests share (tests/data/import, loaded by
// seededFiscalDatabase() and seededBrovikDatabase()). The seed files say
// what each row is for.

namespace fiscal::test::seed {

// The same company and branch on both sides.
inline constexpr int kCompany = 2;
inline constexpr int kBranch = 1;
inline constexpr const char* kBranchCnpj = "11222333000181";

// Fiscal side.
inline constexpr int kRegime = 1;
inline constexpr int kDefaultParticipant = 1;  // PROPRIEDADE_EMPRESA.ID_REPRESENTANTE
inline constexpr int kSupplier = 2;            // CNPJ 33000167000101
inline constexpr int kCustomerByCpf = 3;       // CPF 52998224725
inline constexpr int kServiceTaker = 4;        // CNPJ 11444777000161, Lauro de Freitas
inline constexpr int kIpiTax = 9003;           // the regime's IPI
inline constexpr int kCostCentre = 1;
inline constexpr int kServiceConfiguration = 1;
inline constexpr int kServiceProduct = 1;      // PIS 1.65, COFINS 7.6
inline constexpr int kSalvador = 2927408;
inline constexpr int kLauroDeFreitas = 2919207;
inline constexpr int kConde = 2908606;

// Brovik side: documents of March 2026.
inline constexpr int kPurchase = 100;        // goods, ICMS and IPI, instalment after the entry
inline constexpr int kSale = 101;            // goods, discount, tax substitution
inline constexpr int kServiceSale = 102;     // service note as the import program writes it
inline constexpr int kWarehouseSale = 103;   // department "D"
inline constexpr int kCoupon = 104;          // series "CF"
inline constexpr int kOrder = 105;           // never listed
inline constexpr int kAprilPurchase = 106;   // entered in April
inline constexpr int kReturn = 107;          // return, an entry
inline constexpr int kPrinter = 1;

}  // namespace fiscal::test::seed
