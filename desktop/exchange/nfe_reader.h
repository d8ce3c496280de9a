#pragma once
// Our reader of NF-e XML files (model 55, layouts 2.00 to 4.00, bare or
// inside nfeProc with its authorisation). It is compiled into the program:
// no library is loaded to read a file. The file is read by platform/xml,
// which loads no DTD, expands no entity and opens no other file.
//
// What it takes, by element name in any namespace:
//   infNFe@Id                  the access key (the 44 digits after "NFe")
//   ide/mod, serie, nNF        "NFE" (only model 55 is read), series, number
//   ide/dhEmi or dEmi          issue date, its first 10 characters
//   ide/dhSaiEnt or dSaiEnt    entry/exit date, the same; the issue date when absent
//   emit                       CNPJ, or "000" + CPF; xNome; enderEmit; IE
//   det/prod/CFOP              the first det's for the document; each det's for its items
//   det/imposto/ICMS/<group>   a normal item when the group holds vBC or vICMS,
//                              an ST item when it holds vBCST or vICMSST
//   det/imposto/IPI/IPITrib    an IPI item: vBC, pIPI, vIPI
//   det/imposto/ISSQN          an ISSQN item: vBC, vAliq, vISSQN
//   total/ICMSTot              vICMS, vST, vIPI, vOutro
//
// Everything the writer converts is checked here, so that a file it would
// stop on is refused before anything is written: dates, the number, every
// money and rate text, and each det's CFOP of four digits.

#include "exchange/nfe_model.h"

#include <QString>

namespace fiscal::exchange {

// Fills the model from the file. True when the file is an NF-e and every
// value converts; otherwise false, the model is left empty and motivo (in
// Portuguese) says why.
bool LoadXML(const QString& arquivo, ModeloNfe& modelo, QString& motivo);
bool LoadXML(const QString& arquivo, ModeloNfe& modelo);

// Turns the document to the branch's side before it is posted. Issued by
// the branch: as it is, its CFOP telling entry from exit. Received by the
// branch (its CNPJ the recipient's): the issuer's exit is the branch's
// purchase, every CFOP of an exit turned to the entry side (5 to 1, 6 to 2,
// 7 to 3). False, the model unchanged and motivo in Portuguese naming both
// numbers, for a document of which the branch is neither issuer nor
// recipient, or whose CFOP does not tell an exit of its issuer when the
// branch received it.
bool OrientaPelaFilial(ModeloNfe& modelo, const QString& cnpjFilial, QString& motivo);

}  // namespace fiscal::exchange
