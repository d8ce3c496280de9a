#pragma once
// A second desktop session of the tests: its own settings, data modules and
// fiscal module on a connection of its own to the coordinates given (the
// tests' server), for a run beside the test's own session. Header only: the
// tests that include it link the settings and the fiscal module already.

#include "firebird_server.h"
#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"

namespace fiscal::test {

struct SegundaSessao {
    core::TsysControl control;
    core::TsysDataModules data{control};
    core::TsysDataModules_Fiscal fiscal{data, control};

    SegundaSessao(const QString& pasta, const db::Coordinates& banco, int empresa, int filial, int ano, int mes,
                  int usuario)
        : control{pasta}
    {
        control.company = empresa;
        control.branch = filial;
        control.year = ano;
        control.month = mes;
        control.user = usuario;
        data.TarvelServer().connection().open(banco);
        fiscal.RefreshCache(0);
        fiscal.LoadCurrentRegime();
    }
};

// Closes the test's connection and opens it again on the tests' server,
// over the same database file; the server's coordinates. With the fiscal
// module given, its caches are read again through that connection.
inline db::Coordinates passaAoServidor(db::Connection& banco, core::TsysDataModules_Fiscal* modulo = nullptr)
{
    const db::Coordinates servidor = FirebirdServer::shared().coordinates(banco.coordinates().database);
    banco.close();
    banco.open(servidor);
    if (modulo) {
        modulo->RefreshCache(0);
        modulo->LoadCurrentRegime();
    }
    return servidor;
}

}  // namespace fiscal::test
