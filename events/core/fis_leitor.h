#pragma once
// The XML field reader of the answers, totalizers and imported events: it
// cuts groups out of the text by their tags and finds fields and attributes
// in them by plain text search. No document tree is built and no namespace
// is resolved, so no entity or DTD of an outside text is ever expanded here:
// the only decoding is that of the standard entities and character
// references inside a value. What is absent reads as empty or 0; only a
// malformed date or time, and a type code that cannot be read, raise.
#include "fis_gerador.h"
#include "text/currency.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

class QIODevice;

namespace fiscal::events {

// A value read from a field, typed by its type code: text for tcStr and
// tcEsp; an integer for tcInt and tcInt64; money (four decimals, exact) for
// tcDe1 to tcDe4; a floating-point number for the codes with more decimals,
// which carry rates and quantities, never amounts; a date-time (in UTC, a
// null one for "no date") for the dates and times. It is a TFisValor, so it
// can be handed to the writer as it is.
class TValorLido : public TFisValor {
public:
    using TFisValor::TFisValor;

    // The text as read; for the other kinds, their text as TFisValor spells it.
    QString AsString() const;
    // Integers as they are; money and floating point cut towards zero; a text
    // of digits (with an optional sign) read, anything else 0.
    std::int64_t AsInt64() const;
    int AsInteger() const;
    // Money as it is, integers and floating point converted, a text read
    // with either separator; what is no number gives 0.
    Currency AsCurrency() const;
    double AsDouble() const;
    // The date-time, or a null one when the value holds none.
    QDateTime AsDateTime() const;
};

// The 1-based position of SubStr in S at or after position Offset, 0 when
// absent (an empty SubStr or an Offset outside S included).
int RetornarPosEx(const QString& SubStr, const QString& S, int Offset = 1);

class TLeitor {
public:
    static constexpr int kNiveis = 11;  // levels 0 to 10; level 0 is Arquivo

    // The whole text being read.
    QString Arquivo;
    // The current group: what rCampo and rAtributo search. It may be set
    // directly, to read an attribute of a text at hand.
    QString Grupo;
    // Decimal fields hold digits with implied decimals instead of a separator.
    bool FloatIsIntString = false;

    // The file's bytes decoded as UTF-8 (a leading byte order mark dropped)
    // become Arquivo. A file that cannot be read, or that is not valid
    // UTF-8, raises EFisException naming it and leaves Arquivo as it was.
    bool CarregarArquivo(const QString& CaminhoArquivo);
    // The same for the whole rest of a stream.
    bool CarregarArquivo(QIODevice& Stream);

    // The item-th group TagInicio (ended by TagFim, TagInicio when blank)
    // inside the level nivel - 1 group, start and end tags included. Found,
    // it becomes the level nivel group and Grupo; not found, the result and
    // Grupo are empty and the level keeps its text. Tags are trimmed and
    // matched as written. nivel runs from 1 to 10; another raises.
    QString rExtrai(int nivel, const QString& TagInicio, const QString& TagFim = QString(), int item = 1);
    QString rExtrai(int nivel, const QString& TagInicio, int item) { return rExtrai(nivel, TagInicio, QString(), item); }

    // Field TAG of Grupo (tags compared without regard to case), read by its
    // type code. With TAGparada, a field that starts after the first
    // <TAGparada> counts as absent.
    TValorLido rCampo(TFisTipoCampo Tipo, const QString& TAG, const QString& TAGparada = QString()) const;
    // Field "CNPJ", or field "CPF" when that one is blank.
    QString rCampoCNPJCPF(const QString& TAGparada = QString()) const;
    // An attribute of Grupo ("Id" or "Id="), after Tag when that is given and
    // found; its value with the entities and character references decoded.
    QString rAtributo(const QString& Atributo, const QString& Tag = QString()) const;

    // The level's text (0 is Arquivo as of the last rExtrai).
    const QString& Nivel(int nivel) const;

    // Saves Grupo; GroupRestore brings back the last one saved (popping it
    // when ARemoveLast), or Arquivo when none is saved.
    void GroupStore();
    void GroupRestore(bool ARemoveLast = true);

    // 1-based position of the last SubStr in S, 0 when absent.
    static int PosLast(const QString& SubStr, const QString& S);

private:
    std::array<QString, kNiveis> niveis_;
    // Bumped whenever a level's text is replaced, so that a remembered
    // position is never used on another text.
    std::array<quint64, kNiveis> geracoes_{};
    // Where the search for the next item of a walk over one level's groups
    // starts: reading item n + 1 right after item n skips one group, not n,
    // and a walk over many groups stays linear.
    // One per level, so that the reads inside each group leave the walk's
    // place alone.
    struct TPassada {
        quint64 geracao = 0;
        QString fim;
        int item = 0;
        qsizetype base = 0;  // just past the end tag of item - 1
    };
    std::array<TPassada, kNiveis> passadas_{};
    QStringList pilha_;
};

// The text with the standard XML entities and the decimal and hexadecimal
// character references turned back into characters; anything else (an
// unknown entity, a malformed reference) is left as it stands.
QString DecodificarEntidadesXML(const QString& texto);

}  // namespace fiscal::events
