/*
 * Sets up an installation folder, the settings and an open database for selection tests. The
 * constructor adds the reference rows that branch data points to, and the add and grant helpers
 * then insert test rows directly with SQL, bypassing the application's own rules. A test fills in
 * control, adds its rows in order from users and companies to branches and rights, and passes db()
 * and control to the code it examines.
 */
#pragma once
// A data module open on a copy of a current-schema database, with helpers
// that add users, groups, companies, branches and branch rights.

#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "testsupport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace fiscal::test {

struct SelectionFixture {
    // The order of these members matters: root is passed to prepare() while control is being
    // built, and data is built on control.
    QString root = tempDir() + QStringLiteral("/inst");
    core::TsysControl control;
    core::TsysDataModules data;

    // The bytes given as settings are placed under the [Fiscal] section of the ini file, before
    // control is constructed, so a test can start with other settings.
    explicit SelectionFixture(const QByteArray& settings = {})
        : control(prepare(root, settings), root + QStringLiteral("/Fiscal")), data(control)
    {
        data.database().open(schemaDatabase());
        // These rows satisfy the fixed keys that addBranch uses: 97001 for the municipality, 971
        // for the tax regime and for INFAZ. UPDATE OR INSERT works whether or not the schema
        // database already holds them, and the state comes before the municipality that names it.
        db().execute(QStringLiteral("UPDATE OR INSERT INTO UF (ID_UF, UF_DESCRICAO) VALUES ('BA', 'BAHIA') MATCHING (ID_UF)"));
        db().execute(QStringLiteral("UPDATE OR INSERT INTO MUNICIPIO (ID_MUNICIPIO, ID_UF, MU_DESCRICAO) "
                                    "VALUES (97001, 'BA', 'SALVADOR') MATCHING (ID_MUNICIPIO)"));
        db().execute(QStringLiteral("UPDATE OR INSERT INTO REGIME_TRIBUTARIO (ID_REGIME, RE_DESCRICAO) "
                                    "VALUES (971, 'REGIME') MATCHING (ID_REGIME)"));
        db().execute(QStringLiteral("UPDATE OR INSERT INTO INFAZ (ID_INFAZ, IN_DESCRICAO) VALUES (971, 'INFAZ') "
                                    "MATCHING (ID_INFAZ)"));
    }

    // Static because it runs in the initializer list, before control and data exist. The ini file
    // is closed when the function returns, so its content is on disk by the time control is built
    // from the returned folder.
    static QString prepare(const QString& root, const QByteArray& settings)
    {
        for (const char* f : {"Fiscal", "Dll", "ZoltuFiscal"}) QDir().mkpath(root + u'/' + QLatin1String(f));
        QFile ini(root + QStringLiteral("/ZoltuFiscal/Fiscal.ini"));
        if (ini.open(QIODevice::WriteOnly)) ini.write("[Fiscal]\n" + settings);
        return root + QStringLiteral("/Fiscal");
    }

    db::Connection& db() { return data.database(); }

    // A user (group > 0) or a group (group 0).
    void addUser(int id, const QString& login, int group, const char* super = "N")
    {
        db().execute(QStringLiteral("INSERT INTO USUARIO (ID_USUARIO, US_LOGIN, US_NOME, US_GRUPO, US_SUPER) "
                                    "VALUES (:ID, :LOGIN, :NOME, :GRUPO, :SUPER)"),
                     {{QStringLiteral("ID"), id},
                      {QStringLiteral("LOGIN"), login},
                      {QStringLiteral("NOME"), login + QStringLiteral(" NOME")},
                      {QStringLiteral("GRUPO"), group},
                      {QStringLiteral("SUPER"), super}});
    }

    // Adds the company alone; it has no branch until addBranch is called for it.
    void addCompany(int id, const QString& name)
    {
        db().execute(QStringLiteral("INSERT INTO EMPRESA (ID_EMPRESA, EM_NOMERAZAO) VALUES (:ID, :NOME)"),
                     {{QStringLiteral("ID"), id}, {QStringLiteral("NOME"), name}});
    }

    // The branch and one version of its data from the exercise on.
    void addBranch(int company, int id, const QString& name, const QString& cnpj = {}, const QString& ie = {},
                   const QString& im = {}, QDate from = QDate(2020, 1, 1))
    {
        db().execute(QStringLiteral("UPDATE OR INSERT INTO FILIAL (ID_EMPRESA, ID_FILIAL) VALUES (:E, :F) "
                                    "MATCHING (ID_EMPRESA, ID_FILIAL)"),
                     {{QStringLiteral("E"), company}, {QStringLiteral("F"), id}});
        // Empty registrations are passed as an empty db::Value and not as an empty string, so a
        // branch can be added without them.
        db().execute(
            QStringLiteral("INSERT INTO FILIAL_DADOS (ID_EMPRESA, ID_FILIAL, ID_REGIME, ID_INFAZ, ID_MUNICIPIO, "
                           "ID_USUARIO, DT_UPDATE, FL_NOME, FL_CGC, FL_INSCRICAOESTADUAL, FL_INSCRICAOMUNICIPAL, "
                           "FL_RESPONSAVEL, FL_CONTATO, FL_EXERCICIO, FL_MATRIZ) VALUES (:E, :F, 971, 971, 97001, "
                           "1, CURRENT_TIMESTAMP, :NOME, :CGC, :IE, :IM, 'RESP', 'CONTATO', :EXERCICIO, 'N')"),
            {{QStringLiteral("E"), company},
             {QStringLiteral("F"), id},
             {QStringLiteral("NOME"), name},
             {QStringLiteral("CGC"), cnpj.isEmpty() ? db::Value() : db::Value(cnpj)},
             {QStringLiteral("IE"), ie.isEmpty() ? db::Value() : db::Value(ie)},
             {QStringLiteral("IM"), im.isEmpty() ? db::Value() : db::Value(im)},
             {QStringLiteral("EXERCICIO"), from}});
    }

    // The user number may also be a group's, which gives the right to its members. Passing "N"
    // stores a row that denies browsing, a different case from having no row.
    void grantBranch(int user, int company, int branch, const char* browse = "S")
    {
        db().execute(QStringLiteral("INSERT INTO ACESSOEMPRESA (ID_EMPRESA, ID_FILIAL, ID_USUARIO, AC_BROWSE) "
                                    "VALUES (:E, :F, :U, :B)"),
                     {{QStringLiteral("E"), company},
                      {QStringLiteral("F"), branch},
                      {QStringLiteral("U"), user},
                      {QStringLiteral("B"), browse}});
    }
};

}  // namespace fiscal::test
