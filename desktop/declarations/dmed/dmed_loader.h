#pragma once
// What the DMED of a branch and movement year reads: the accountants to
// choose from, the declaring company, the payers with a CPF of the year's
// service postings with the accounting values of their ISS lines, and the
// payers with dependants. Everything is read through bound parameters in
// the connection's reading transaction; nothing is written.

#include "dmed/dmed_composer.h"

#include <QString>
#include <vector>

namespace fiscal::db {
class Connection;
}

namespace fiscal::dmed {

// The tax whose lines a payer's amount sums: the seed's ISS.
inline constexpr int kIssTax = 12;

struct DmedAccountantRow {
    int id = 0;
    QString nome, crc, cpf, telefone;
};

// The accountants by name.
std::vector<DmedAccountantRow> loadAccountants(db::Connection& db);

// DmedError unless the tax kIssTax is registered as an ISS (kind "06").
void checkIssTax(db::Connection& db);

struct DmedScope {
    int company = 0, branch = 0, year = 0;
    int accountant = 0;  // ID_CONTADOR; 0: none chosen
};

// The payers with a CPF of the year, by CPF and name.
std::vector<DmedPayer> loadPayers(db::Connection& db, const DmedScope& scope);
// Everything the file needs, the payers given; DmedError when the company
// has no branch with a CNPJ in force in the year.
DmedSource loadDmed(db::Connection& db, const DmedScope& scope, std::vector<DmedPayer> payers);

}  // namespace fiscal::dmed
