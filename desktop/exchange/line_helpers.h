#pragma once
// What the handlers of the exchange file's posting lines share, inside
// the library.

#include "db/database.h"

#include <QDate>
#include <QString>
#include <vector>

namespace fiscal::exchange {

QDate firstDay(const QDate& d);
QDate lastDay(const QDate& d);

// "Código do Imposto não existe para o regime tributário do estabelecimento !"
QString impostoRegimeText();

// The regime's tax of the id among the loaded taxes; nothing when it is not there.
const db::Row* taxRow(const std::vector<db::Row>& taxes, int id);

}  // namespace fiscal::exchange
