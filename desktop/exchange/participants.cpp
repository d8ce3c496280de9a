/*
 * Finds the records an importer refers to, through the caller's database connection. A
 * municipality is searched by code, then by name, and inserted when missing, while a participant
 * is only searched, within the one company given at construction. No transaction is begun or ended
 * here; that is left to the caller.
 */
#include "exchange/participants.h"

#include "postings/parties.h"
#include "utils/sys_utils.h"

#include <QDateTime>

namespace fiscal::exchange {

// Serves both as the stored name and as the search key, so a changed text would no longer find
// rows registered under it.
QString municipioSemDescricao() { return QStringLiteral("<<MUNICIPIO SEM DESCRICAO>>"); }

// Keeps a reference to the connection, which must outlive this object.
LocalizadorParticipantes::LocalizadorParticipantes(db::Connection& connection, int company, int user)
    : db_(connection), company_(company), user_(user)
{
}

int LocalizadorParticipantes::LocalizaMunicipio(const QString& codigoTexto, const QString& uf, const QString& nome)
{
    bool ok = false;
    int codigo = codigoTexto.trimmed().toInt(&ok);
    // Empty, non-numeric or overflowing text counts as no code.
    if (!ok) codigo = 0;
    const QString descricao = nome.trimmed().isEmpty() ? municipioSemDescricao() : nome.trimmed();
    // Tests nome, because descricao has already been given the placeholder and is never blank.
    if (codigo <= 0 && nome.trimmed().isEmpty()) return 0;
    // The name is tried only when the code is absent or finds nothing.
    const auto procura = [&] {
        db::Row r;
        if (codigo > 0)
            r = db_.selectOne(QStringLiteral("select first 1 ID_MUNICIPIO from MUNICIPIO where MU_CODIGO_IBGE = :C"),
                              {{"C", codigo}});
        if (r.isEmpty())
            r = db_.selectOne(QStringLiteral("select first 1 ID_MUNICIPIO from MUNICIPIO where MU_DESCRICAO = :D"),
                              {{"D", descricao}});
        return r.isEmpty() ? 0 : r.at(0).toInt();
    };
    return postings::encontraOuRegistra(procura, [&] {
        // On an empty table max gives null, taken as 0, so the first id is 1.
        const db::Row m = db_.selectOne(QStringLiteral("select max(ID_MUNICIPIO) from MUNICIPIO"));
        const int id = (m.isEmpty() || m.at(0).isNull() ? 0 : m.at(0).toInt()) + 1;
        db_.execute(QStringLiteral("execute procedure sp_insert_municipio(:id,:uf,:descricao,:dtUpd,:usr,:codIbge)"),
                    {{"id", id},
                     {"uf", uf.trimmed()},
                     {"descricao", descricao},
                     {"dtUpd", QDateTime::currentDateTime()},
                     {"usr", user_},
                     {"codIbge", codigo}});
        return id;
    });
}

int LocalizadorParticipantes::ProcuraRepresentante(const QString& numero, std::int64_t codigo)
{
    // "+ 0": ordered on the id itself the engine would walk the company's
    // parties in id order rather than take the number's index, and a number
    // not registered would cost a walk over them all.
    db::Row r;
    // A CPF arrives as "000" and 11 digits; mid(3, 11) takes the zeros off again. Duplicates
    // resolve to the lowest id.
    if (core::IsValidCNPJ(numero)) {
        // 0 means no filter on RE_CNPJ_ID, not a search for rows holding 0.
        if (codigo != 0)
            r = db_.selectOne(QStringLiteral("select first 1 ID_REPRESENTANTE from REPRESENTANTE where ID_EMPRESA = :E"
                                             " and RE_CGC = :N and RE_CNPJ_ID = :C order by ID_REPRESENTANTE + 0"),
                              {{"E", company_}, {"N", numero}, {"C", codigo}});
        else
            r = db_.selectOne(QStringLiteral("select first 1 ID_REPRESENTANTE from REPRESENTANTE where ID_EMPRESA = :E"
                                             " and RE_CGC = :N order by ID_REPRESENTANTE + 0"),
                              {{"E", company_}, {"N", numero}});
    } else if (core::IsValidCPF(numero.mid(3, 11))) {
        r = db_.selectOne(QStringLiteral("select first 1 ID_REPRESENTANTE from REPRESENTANTE where ID_EMPRESA = :E"
                                         " and RE_CPF = :N order by ID_REPRESENTANTE + 0"),
                          {{"E", company_}, {"N", numero.mid(3, 11)}});
    }
    return r.isEmpty() ? 0 : r.at(0).toInt();
}

}  // namespace fiscal::exchange
