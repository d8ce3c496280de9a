/*
 * Gives each login test its own installation folder, settings file and open data module over a
 * schema database. Building the fixture writes the folders and the ini file first, then creates
 * the settings object and the data module, and finally opens the connection. Tests then insert
 * rows into USUARIO, run the login code against data, and read single columns back to see what was
 * stored.
 */
#pragma once
// An installation folder with settings, and a data module open on a copy
// of a current-schema database, with users of our own.

#include "login/user_access.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace fiscal::test {

// Stored hashes of the tests are cheap to check.
inline constexpr int kTestIterations = 1000;

struct LoginFixture {
    QString root = tempDir() + QStringLiteral("/inst");
    // Members are initialised in the order they are declared, not as listed in the constructor.
    // where has to stay after root and before control, because its initialiser creates the folders
    // and settings file that control is pointed at.
    db::Coordinates where;
    core::TsysControl control;
    core::TsysDataModules data;

    explicit LoginFixture(const QByteArray& settings = {})
        : where(prepare(root, settings)), control(root + QStringLiteral("/Fiscal"), root + QStringLiteral("/Fiscal")),
          data(control)
    {
        // The coordinates stay available in where, so a test can open a second connection to the
        // same database.
        data.database().open(where);
    }

    static db::Coordinates prepare(const QString& root, const QByteArray& settings)
    {
        for (const char* f : {"Fiscal", "Dll", "ZoltuFiscal"}) QDir().mkpath(root + u'/' + QLatin1String(f));
        QFile ini(root + QStringLiteral("/ZoltuFiscal/Fiscal.ini"));
        // The section header is already written, so callers pass just the key lines that belong
        // under it.
        if (ini.open(QIODevice::WriteOnly)) ini.write("[Fiscal]\n" + settings);
        return schemaDatabase();
    }

    db::Connection& db() { return data.database(); }

    // A user (group > 0) or a group (group 0) with a password.
    void addUser(int id, const QString& login, const QString& password, int group = 1, const char* lockUser = "N",
                 int lockCount = 0, const char* forcePass = "N", const char* changePass = "N",
                 const QString& name = {})
    {
        // An empty password is stored as null, not as the hash of an empty text, and an empty name
        // falls back to the login. US_LOCKED starts as 'N' whatever the lock arguments say.
        db().execute(QStringLiteral("INSERT INTO USUARIO (ID_USUARIO, US_LOGIN, US_NOME, US_SENHA, US_LOCKUSER, "
                                    "US_LOCKCOUNT, US_FORCEPASS, US_LOCKED, US_CHANGEPASS, US_GRUPO) VALUES "
                                    "(:ID, :LOGIN, :NOME, :SENHA, :LU, :LC, :FP, 'N', :CP, :GRUPO)"),
                     {{QStringLiteral("ID"), id},
                      {QStringLiteral("LOGIN"), login},
                      {QStringLiteral("NOME"), name.isEmpty() ? login : name},
                      {QStringLiteral("SENHA"),
                       password.isEmpty() ? db::Value() : db::Value(core::StoredPasswordText(password, kTestIterations))},
                      {QStringLiteral("LU"), lockUser},
                      {QStringLiteral("LC"), lockCount},
                      {QStringLiteral("FP"), forcePass},
                      {QStringLiteral("CP"), changePass},
                      {QStringLiteral("GRUPO"), group}});
    }

    QString column(int id, const char* column)
    {
        // A column name cannot be a bound parameter, so it is put into the text, while the id is
        // bound. The result is trimmed because fixed-width columns come back padded.
        return db().selectOne(QStringLiteral("SELECT %1 FROM USUARIO WHERE ID_USUARIO = :ID").arg(QLatin1String(column)),
                              {{QStringLiteral("ID"), id}})
            .at(0)
            .toString()
            .trimmed();
    }
};

}  // namespace fiscal::test
