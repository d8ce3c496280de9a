#pragma once
// How the withholding answers are walked: a group is found anywhere inside
// the text of the group above it (its first occurrence, or each of them in
// turn), and a field is read from the innermost group found, after any
// groups read below it. A field that is not in the group leaves its property
// as it was: reading an answer adds to what is there and never clears it.
#include "fis_leitor.h"
#include "fis_reinf_conversao.h"
#include "text/currency.h"

#include <QDateTime>
#include <QString>

#include <cstdint>

namespace fiscal::events::reinf::leitura {

// Whether the current group holds the field's start tag (the tag compared
// without regard to case, as the field reader does).
bool Presente(const fiscal::events::TLeitor& l, const QString& tag);

// The first group `tag` inside the level nivel - 1 group; found, `ler` reads
// it and the level above becomes the current group again. Whether it was found.
template <typename Ler>
bool Grupo(fiscal::events::TLeitor& l, int nivel, const QString& tag, Ler&& ler)
{
    if (l.rExtrai(nivel, tag).isEmpty()) {
        l.Grupo = l.Nivel(nivel - 1);
        return false;
    }
    ler();
    l.Grupo = l.Nivel(nivel - 1);
    return true;
}

// Every group `tag` inside the level nivel - 1 group, in the order of the
// text, each read by `ler`.
template <typename Ler>
void Cada(fiscal::events::TLeitor& l, int nivel, const QString& tag, Ler&& ler)
{
    for (int i = 1; !l.rExtrai(nivel, tag, i).isEmpty(); ++i)
        ler();
    l.Grupo = l.Nivel(nivel - 1);
}

// The readers of one field into its property, each leaving the property as
// it was when the field is absent.
void Texto(const fiscal::events::TLeitor& l, const QString& tag, QString& valor);
void Inteiro(const fiscal::events::TLeitor& l, const QString& tag, int& valor);
void Byte(const fiscal::events::TLeitor& l, const QString& tag, std::uint8_t& valor);
void Decimal(const fiscal::events::TLeitor& l, const QString& tag, Currency& valor);
// A malformed date-time raises.
void DataHora(const fiscal::events::TLeitor& l, const QString& tag, QDateTime& valor);
// A text that is no integer (an empty one included) raises.
void TextoInteiro(const fiscal::events::TLeitor& l, const QString& tag, int& valor);

// A coded field through its StrTo: a text that matches no code gives the
// enumeration's first value.
template <typename E, typename StrTo>
void Codigo(const fiscal::events::TLeitor& l, const QString& tag, E& valor, StrTo converter)
{
    if (!Presente(l, tag))
        return;
    QString texto;
    Texto(l, tag, texto);
    bool ok = false;
    const E e = converter(ok, texto);
    valor = ok ? e : E{};
}

// A cut answer made whole so that what it holds can be read: the text after
// its last complete tag goes, and so do start tags left with nothing after
// them (a value cut short is no value); the elements still open are closed.
// A whole text comes back as it is.
QString CompletarTruncado(const QString& texto);

// Reads the leitor's text made whole, bringing the caller's text back after.
class TextoCompleto {
public:
    explicit TextoCompleto(fiscal::events::TLeitor& l) : l_(l), original_(l.Arquivo) { l_.Arquivo = CompletarTruncado(original_); }
    ~TextoCompleto() { l_.Arquivo = original_; }
    TextoCompleto(const TextoCompleto&) = delete;
    TextoCompleto& operator=(const TextoCompleto&) = delete;

private:
    fiscal::events::TLeitor& l_;
    QString original_;
};

// The first Id attribute of the current group ("Id", else "id").
void Id(const fiscal::events::TLeitor& l, QString& valor);

}  // namespace fiscal::events::reinf::leitura

namespace fiscal::events::reinf {

// The frame of every answer reader: the text goes in Leitor.Arquivo, the
// reader keeps a copy of what it read in XML. A reader holds the state of
// its walk, so it is never copied.
class TRespostaLida {
public:
    TRespostaLida() = default;
    TRespostaLida(const TRespostaLida&) = delete;
    TRespostaLida& operator=(const TRespostaLida&) = delete;

    fiscal::events::TLeitor Leitor;
    QString XML;
};

}  // namespace fiscal::events::reinf
