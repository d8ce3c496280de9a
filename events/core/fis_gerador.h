#pragma once
// The XML field writer of every payroll and withholding event: groups are
// opened and closed with wGrupo, and each typed value is spelled by wCampo
// the way the government layouts want it (dates, decimals with exactly n
// places, padded integers, filtered text). A missing or wrongly sized value
// becomes an alert line and never stops the document.

#include "text/currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

#include <concepts>
#include <cstdint>
#include <variant>

namespace fiscal::events {

// The pattern of an alert line when the settings give none.
inline const QString kFormatoAlertaPadrao = QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");

// How a value is spelled; the field reader reads by the same codes, so the
// order is fixed.
enum class TFisTipoCampo {
    tcStr,
    tcInt,
    tcInt64,
    tcDat,
    tcDatHor,
    tcEsp,
    tcDe1,
    tcDe2,
    tcDe3,
    tcDe4,
    tcDe5,
    tcDe6,
    tcDe7,
    tcDe8,
    tcDe10,
    tcHor,
    tcDatCFe,
    tcHorCFe,
    tcDatVcto,
    tcDatHorCFe,
    tcBool,
    tcStrOrig,
    tcNumStr,
    tcDatUSA,
    tcBoolStr,
    tcDatBol,
};

// The decimals of a decimal type code (tcDe1 .. tcDe10); -1 for the others.
int CasasDecimais(TFisTipoCampo tipo);

// The value of one field: text, integer, money, floating point, date-time
// or boolean. A null date-time, or one on 1899-12-30, means "no date"; a
// time alone is a date-time on that day.
class TFisValor {
public:
    TFisValor() : v_(QString()) {}
    TFisValor(const QString& s) : v_(s) {}
    TFisValor(const char* s) : v_(QString::fromUtf8(s)) {}
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    TFisValor(T n) : v_(static_cast<std::int64_t>(n))
    {
    }
    template <std::floating_point T>
    TFisValor(T d) : v_(static_cast<double>(d))
    {
    }
    TFisValor(Currency c) : v_(c) {}
    TFisValor(bool b) : v_(b) {}
    TFisValor(const QDateTime& dt) : v_(dt) {}
    TFisValor(const QDate& d);
    TFisValor(const QTime& t);

    bool EhTexto() const { return std::holds_alternative<QString>(v_); }
    bool EhDataHora() const { return std::holds_alternative<QDateTime>(v_); }
    bool EhBooleano() const { return std::holds_alternative<bool>(v_); }

    // The value as text, the way it reaches an alert: numbers without
    // thousands separator and with "." for decimals, dates as dd/mm/yyyy
    // (with the time when it has one), booleans as "true"/"false".
    QString Texto() const;

    const auto& Variante() const { return v_; }

private:
    std::variant<QString, std::int64_t, Currency, double, QDateTime, bool> v_;
};

struct TGeradorOpcoes {
    QChar DecimalChar = u'.';
    bool SomenteValidar = false;
    bool IdentarXML = false;
    bool RetirarEspacos = true;
    bool RetirarAcentos = true;
    int NivelIdentacao = 0;
    int TamanhoIdentacao = 3;
    bool SuprimirDecimais = false;
    bool TagVaziaNoFormatoResumido = true;
    QString FormatoAlerta = kFormatoAlertaPadrao;
    // What a line break inside a text becomes (empty: the lines run together).
    QString QuebraLinha;
};

class TGerador {
public:
    // The document; every call appends to it and only Iniciar empties it.
    QString ArquivoFormatoXML;
    // One line per alert, in the order they arose.
    QStringList ListaDeAlertas;
    // The groups open so far, "<a><b>", for the alert lines.
    QString TagNivel;
    // The upper-cased ID of the last group.
    QString IDNivel;
    // Written before every group and field name.
    QString Prefixo;
    TGeradorOpcoes Opcoes;

    // A group's start tag ("name" or "name attr=\"v\"", written as given) or
    // end tag ("/name").
    void wGrupo(const QString& TAG, const QString& ID = QString(), bool Identar = true);
    // One typed field. ocorrencias: 0 optional, 1 required, negative to skip
    // the call. min and max are the allowed length of the spelled value:
    // only alerted, never enforced. A date, time or "true"/"false" field given
    // a value of another kind throws EFisException and writes nothing.
    void wCampo(TFisTipoCampo Tipo, const QString& ID, const QString& TAG, int min, int max, int ocorrencias,
                const TFisValor& valor, const QString& Descricao = QString(), bool ParseTextoXML = true,
                const QString& Atributo = QString());
    // Adds an alert line built from FormatoAlerta; a blank Alerta adds none.
    void wAlerta(const QString& ID, const QString& TAG, const QString& Descricao, const QString& Alerta);
    // Raw text, as it is.
    void wTexto(const QString& Texto);
    // A new document: the text, the alerts and the open groups emptied and
    // the indentation back at the left margin; the options stay. Every
    // generation of an event starts with it, so that a second one makes the
    // document again instead of appending another.
    void Iniciar();
    // Writes the document as UTF-8, replacing the file only once it is
    // whole; a file that cannot be written throws EFisException.
    bool SalvarArquivo(const QString& CaminhoArquivo);
};

// Text content as the layouts accept it: accents taken off (and every other
// character beyond printable ASCII blanked, except BS, LF and CR), what
// Windows-1252 lacks as "?", the XML specials escaped, runs of blanks
// collapsed, line breaks replaced by QuebraLinha, and the ends trimmed.
QString FiltrarTextoXML(bool RetirarEspacos, const QString& aTexto, bool RetirarAcentos = true,
                        bool SubstituirQuebrasLinha = true, const QString& QuebraLinha = QString());

// The 14 characters of an inscription in an event Id: its digits and
// letters (upper-cased: the alphanumeric CNPJ keeps them), the rest of the
// text dropped, padded with zeros on the right and cut at 14.
QString InscricaoDoId(const QString& inscricao);

// One or more decimal digits and nothing else.
bool ValidarNumeros(const QString& texto);

}  // namespace fiscal::events
