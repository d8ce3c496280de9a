#pragma once
// The SPED text-line writer: typed field values become "|" fields, the lines
// are collected in memory and written to the output file in Windows-1252
// with CR LF, at once or in slices of LinhasBuffer lines. Every block writer
// of the EFD-Contribuições and DeSTDA files stands on it.

#include "fis_variant.h"
#include "text/currency.h"
#include "text/replacing_file.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <type_traits>

namespace fiscal::sped {

// The writer's own error; its text is for the user. It is the platform's
// file error, so that a field that cannot be written and a file that cannot
// be replaced reach the user through one catch.
using EFisTXTClassErro = text::EFisArquivoErro;

// Where failed field checks are reported.
using TFisErrorEvent = std::function<void(const QString&)>;

class TFisTXTClass {
public:
    TFisTXTClass() = default;
    virtual ~TFisTXTClass() = default;
    TFisTXTClass(const TFisTXTClass&) = delete;
    TFisTXTClass& operator=(const TFisTXTClass&) = delete;

    // Adds one record line; closes it with the delimiter when AddDelimiter is
    // true. An empty line (after trimming, when TrimString is on) is not
    // added and gives -1. When the list reaches LinhasBuffer lines they are
    // written out and the list is emptied.
    int Add(const QString& AString, bool AddDelimiter = true);
    // Appends the collected lines to NomeArquivo (created when missing),
    // each ending in CR LF; with LinhasBuffer above 0 the list is emptied.
    void WriteBuffer();
    void SaveToFile() { WriteBuffer(); }
    // Replaces the lines by those of the file NomeArquivo (CR LF or LF).
    void LoadFromFile();
    // Empties the list and deletes the file NomeArquivo when it exists.
    void Reset();
    // Empties the list and leaves the file as it is.
    void LimpaConteudo() { FConteudo.clear(); }

    // Reports Msg through AssignError when Condicao is false; never raises.
    void Check(bool Condicao, const QString& Msg);
    // The same, with Msg a format whose %s (and %d) take the arguments in
    // order; "%%" is a percent sign.
    template <typename... Args>
    void Check(bool Condicao, const QString& Msg, const Args&... args)
    {
        if (!Condicao) AssignError(FormatMsg(Msg, {ArgText(args)...}));
    }
    void AssignError(const QString& MsnError);

    // The fills: each gives the delimiter followed by the field's text.
    QString RFill(const QString& Value, int Size = 0, QChar Caracter = u' ');
    QString LFill(const QString& Value, int Size = 0, bool Nulo = false, QChar Caracter = u'0');
    QString LFill(const char* Value, int Size = 0, bool Nulo = false, QChar Caracter = u'0')
    {
        return LFill(QString::fromUtf8(Value), Size, Nulo, Caracter);
    }
    QString LFill(double Value, int Size, int Decimal = 2, bool Nulo = false, QChar Caracter = u'0',
                  const QString& Mascara = QString());
    QString LFill(Currency Value, int Size, int Decimal = 2, bool Nulo = false, QChar Caracter = u'0',
                  const QString& Mascara = QString());
    // The integer fill, for every integer type (int, qint64, ...).
    template <typename T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
    QString LFill(T Value, int Size, bool Nulo = false, QChar Caracter = u'0')
    {
        return IntegerFill(static_cast<std::int64_t>(Value), Size, Nulo, Caracter);
    }
    // A null date is the empty date; without Nulo it is written as the
    // platform's day 0 (30/12/1899), as the writer always did.
    QString LFill(const QDate& Value, const QString& Mask = QStringLiteral("ddmmyyyy"), bool Nulo = false);
    QString DFill(double Value, int Decimal = 2, bool Nulo = false);
    QString DFill(Currency Value, int Decimal = 2, bool Nulo = false);
    QString VDFill(const TFisVariant& Value, int Decimal = 2);
    QString VLFill(const TFisVariant& Value, int Size, int Decimal = 2, QChar Caracter = u'0',
                   const QString& Mascara = QString());

    int LinhasBuffer() const { return FLinhasBuffer; }
    void SetLinhasBuffer(int Value) { FLinhasBuffer = Value < 0 ? 0 : Value; }
    const QString& NomeArquivo() const { return FNomeArquivo; }
    void SetNomeArquivo(const QString& Value) { FNomeArquivo = Value; }
    const TFisErrorEvent& OnError() const { return FOnError; }
    void SetOnError(TFisErrorEvent Value) { FOnError = std::move(Value); }
    const QString& Delimitador() const { return FDelimitador; }
    void SetDelimitador(const QString& Value) { FDelimitador = Value; }
    bool TrimString() const { return FTrimString; }
    void SetTrimString(bool Value) { FTrimString = Value; }
    const QString& CurMascara() const { return FCurMascara; }
    void SetCurMascara(const QString& Value) { FCurMascara = Value; }
    bool ReplaceDelimitador() const { return FReplaceDelimitador; }
    void SetReplaceDelimitador(bool Value) { FReplaceDelimitador = Value; }
    const QStringList& Conteudo() const { return FConteudo; }

    // Blanks and control characters (up to U+0020) cut from both ends.
    static QString TrimText(const QString& text);
    static QString FormatMsg(const QString& format, const QStringList& args);

protected:
    QStringList FConteudo;  // the collected lines, without their CR LF

private:
    static QString ArgText(const QString& v) { return v; }
    static QString ArgText(const char* v) { return QString::fromUtf8(v); }
    static QString ArgText(QChar v) { return QString(v); }
    template <typename T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
    static QString ArgText(T v) { return QString::number(static_cast<qlonglong>(v)); }
    static QString ArgText(double v) { return QString::number(v); }
    static QString ArgText(Currency v) { return v.toString(2); }
    QString IntegerFill(std::int64_t Value, int Size, bool Nulo, QChar Caracter);
    // The decimal fill once the value is a scaled integer of Decimal places.
    QString DecimalFill(Currency money, std::int64_t scaled, int Size, int Decimal, bool Nulo, QChar Caracter,
                        const QString& Mascara);

    int FLinhasBuffer = 0;
    QString FNomeArquivo;
    TFisErrorEvent FOnError;
    QString FDelimitador;
    bool FTrimString = false;
    QString FCurMascara;
    bool FReplaceDelimitador = false;
};

}  // namespace fiscal::sped
