#pragma once
// The seeded tax rows (IMPOSTO) of the social-security withholding on
// services: the services-taken and services-provided forms post them, and
// the EFD-Reinf builders read the tax lines of R-2010 and R-2020 by them.
// Header only, with no other include: the builders read it as it is.

namespace fiscal::movements {

// "INSS RETIDO": the withholding line that makes an invoice of services
// taken an EFD-Reinf R-2010 candidate, and one of the lines of R-2020.
inline constexpr int kImpostoInssRetido = 20;
// "INSS RETIDO - SERVIÇOS PRESTADOS": the other line R-2020 reads.
inline constexpr int kImpostoInssRetidoPrestados = 22;

}  // namespace fiscal::movements
