/*
 * Calls Quillon_Show in a library that is loaded for that one call. callQuillon() resolves the
 * export and passes it the record that quillonRecord() builds from the QuillonCall; quillonDate()
 * gives the day number for its exercicio.
 */
#include "quillon_host.h"

#include <QFile>
#include <cstring>
#include <dlfcn.h>

namespace fiscal::test {

// 1899-12-30 is day 0, so 1900-01-01 gives 2 and earlier dates are negative; an invalid date gives
// 0.
double quillonDate(const QDate& date)
{
    return double(QDate(1899, 12, 30).daysTo(date));
}

TDadosFB quillonRecord(const QuillonCall& c)
{
    TDadosFB d;
    // Must come before the fields are set, as it overwrites the whole record.
    std::memset(&d, 0xAB, sizeof d);
    records::SetShortText(d.Server, c.server);
    records::SetShortText(d.Database, c.database);
    records::SetShortText(d.Schemas, c.schemas);
    records::SetShortText(d.Envio_Resposta, c.envioResposta);
    records::SetShortText(d.Arq_Quillon, c.arqQuillon);
    records::SetShortText(d.Logs, c.logs);
    records::SetShortText(d.VersaoFolha, c.versaoFolha);
    records::SetShortText(d.VersaoFiscal, c.versaoFiscal);
    records::SetShortText(d.Nr_Insc, c.nrInsc);
    d.Tp_Insc = 1;
    d.Exercicio = c.exercicio;
    d.Decimo13 = c.decimo13 ? 1 : 0;
    return d;
}

bool callQuillon(const QString& library, const QuillonCall& call, QString* error)
{
    void* handle = ::dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error) *error = QString::fromLocal8Bit(::dlerror());
        return false;
    }
    auto show = reinterpret_cast<Quillon_ShowFn>(::dlsym(handle, "Quillon_Show"));
    if (!show) {
        // Read before dlclose(), which may replace the loader's text.
        if (error) *error = QString::fromLocal8Bit(::dlerror());
        ::dlclose(handle);
        return false;
    }
    show(call.company, call.branch, quillonRecord(call), call.modulo, call.abaEventos, call.eventosAuto);
    ::dlclose(handle);
    return true;
}

}  // namespace fiscal::test
