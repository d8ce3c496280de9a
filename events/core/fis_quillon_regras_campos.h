#pragma once
// Three payroll fields whose value no code table settles alone. For each,
// the government's schemas document what the code says, and a careless
// default would pass the schema and still declare something false: every
// rubric under a special income-tax assessment, every employer a micro or
// small company, every worker on night hours. The event builders take these
// values from here.
#include "fis_quillon_conversao.h"

#include <QDate>
#include <QString>

namespace fiscal::events {

// The first period whose rubrics carry indApurIR.
inline const QDate kInicioIndApurIR{2021, 7, 1};

// indApurIR of a payroll rubric (itensRemun of S-1200, detVerbas of
// S-2299): for a period from July 2021 on, the normal assessment, code "0"
// ("Normal (apuração sob a folha de pagamento declarada no eSocial)"); "1"
// is the special income-tax situation, which no rubric is by default.
// Before July 2021, or without a period, none: the field is left out.
tpIndApurIR IndApurIRDaRubrica(const QDate& periodo);

// indPorte of the employer (infoCadastro of S-1000), which opens the
// simplified module to micro and small companies: "S" for the Simples
// Nacional classes (01, 02, 03) and the MEI (04), which by law only micro
// and small companies can opt into; for every other class none, and the
// field is left out. The schema knows no "N": "Não preencher caso o
// empregador não se enquadre como micro ou pequena empresa", and never for
// the classes 21 and 22.
tpSimFacultativo IndPorteDoEmpregador(tpClassTrib classTrib);

// The intermittent worker's category, the only one whose working hours may
// leave horNoturno out.
inline constexpr int kCategoriaIntermitente = 111;

// horNoturno of a contract's working hours (horContratual of S-2200 and
// S-2206), from the contract's own row: its night-work value, the worker's
// category and who the worker is, for the alert.
struct THorNoturnoDoContrato {
    // What is written; snfNada leaves the field out.
    tpSimNaoFacultativo valor = tpSimNaoFacultativo::snfNada;
    // Not empty: the contract cannot give the field, and the event must not
    // be sent.
    QString alerta;
};

// The contract's "S" or "N" (letter case and surrounding blanks aside) is
// written as it is, whatever the category. A missing value is never taken
// for either: for category 111 the field is left out; for any other the
// schema requires it, so the alert names the worker and the event is not
// sent. Any other text is refused the same way, whatever the category.
THorNoturnoDoContrato HorNoturnoDoContrato(const QString& registrado, int codCateg, const QString& nomeTrabalhador,
                                           const QString& cpfTrabalhador);

}  // namespace fiscal::events
