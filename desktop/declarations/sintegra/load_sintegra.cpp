/*
 * Cuts the bytes of a Sintegra file into lines, decodes each from Windows-1252 and hands it to the
 * record class that its first two or three characters select. CarregaArquivo fills a temporary
 * loader and moves it over this one at the end, so a record that throws while reading its line
 * leaves the earlier lists intact.
 */
#include "sintegra/load_sintegra.h"

#include "text/cp1252.h"

#include <QDir>
#include "text/arquivo_comum.h"

#include <QFile>

namespace fiscal::sintegra {

namespace {

// The record reads its line before it enters the list, so a LerLinha that throws adds nothing. The
// list owns the record.
template <class T>
void carrega(ListaRegistros<T>& lista, const QString& line)
{
    auto registro = std::make_unique<T>();
    registro->LerLinha(line);
    lista.push_back(std::move(registro));
}

}  // namespace

void TLoadSintegra::CarregaArquivo(const QString& path)
{
    const QString name = QDir::toNativeSeparators(path);
    QByteArray bytes;
    // Callers have to know one exception type for an unreadable file, so the reader's own error is
    // translated here with its message kept.
    try {
        bytes = text::lerArquivoComum(path, text::kLimiteArquivoTexto, name);
    } catch (const text::ErroArquivoComum& e) {
        throw SintegraFileError(e.message());
    }

    // Filled apart and swapped in whole, so a failure leaves no half lists.
    TLoadSintegra lidos;
    qsizetype start = 0;
    const qsizetype size = bytes.size();
    while (start < size) {
        qsizetype end = bytes.indexOf('\n', start);
        // A last line without a line end runs to the end of the bytes.
        if (end < 0) end = size;
        qsizetype stop = end;
        if (stop > start && bytes[stop - 1] == '\r') --stop;
        // fromRawData wraps the slice without copying it, so bytes must stay alive and unchanged
        // while the line is decoded.
        const QString line = text::fromCp1252(QByteArray::fromRawData(bytes.constData() + start, stop - start));
        start = end + 1;

        const QStringView view(line);
        // The views point into line and hold for this pass of the loop only. Two characters settle
        // most types; the 60 records need the third, so "60A" and "60M" go to different lists.
        const QStringView tipo = view.left(2).trimmed();
        const QStringView subtipo = view.left(3).trimmed();
        // Exact, case-sensitive comparisons; the tests follow one another.
        if (tipo == u"10") carrega(lidos.lista10_, line);
        else if (tipo == u"11") carrega(lidos.lista11_, line);
        else if (tipo == u"50") carrega(lidos.lista50_, line);
        else if (tipo == u"51") carrega(lidos.lista51_, line);
        else if (tipo == u"53") carrega(lidos.lista53_, line);
        else if (tipo == u"54") carrega(lidos.lista54_, line);
        else if (tipo == u"55") carrega(lidos.lista55_, line);
        else if (subtipo == u"60A") carrega(lidos.lista60A_, line);
        else if (subtipo == u"60M") carrega(lidos.lista60M_, line);
        else if (subtipo == u"60R") carrega(lidos.lista60R_, line);
        else if (tipo == u"61" && view.mid(2, 1).trimmed().isEmpty()) carrega(lidos.lista61_, line);
        else if (tipo == u"70") carrega(lidos.lista70_, line);
        else if (tipo == u"71") carrega(lidos.lista71_, line);
        else if (tipo == u"74") carrega(lidos.lista74_, line);
        else if (tipo == u"75") carrega(lidos.lista75_, line);
        else if (tipo == u"90") carrega(lidos.lista90_, line);
    }
    // Set on the temporary, so the flag and the lists arrive together. A second load replaces the
    // lists and doesn't append to them.
    lidos.carregado_ = true;
    *this = std::move(lidos);
}

}  // namespace fiscal::sintegra
