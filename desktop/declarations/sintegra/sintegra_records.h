#pragma once
// One parsed line of a Sintegra file per object, one class per record type.
// Every class cuts its fields by its layout table (sintegra_layout.h),
// trims them and keeps them as text; the date properties turn their field
// into a date only when read, so a bad date fails where it is used and not
// while the file is loaded.

#include "sintegra/sintegra_layout.h"

#include <QDate>
#include <QString>
#include <array>
#include <cstdint>
#include <stdexcept>

namespace fiscal::sintegra {

// A line given to the class of another type, or a date property of an
// invalid date; the text is the user's.
class SintegraRecordError : public std::runtime_error {
public:
    explicit SintegraRecordError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// A text builder holding one text: Add with start replaces it, without
// appends to it.
class TUtil {
public:
    void Add(const QString& text, bool start);
    const QString& Text() const { return text_; }

private:
    QString text_;
};

// The base of every record: its type code, the raw line last parsed and the
// builder MontaLinha joins the fields in.
class TRecordLayout {
public:
    virtual ~TRecordLayout() = default;
    TRecordLayout(const TRecordLayout&) = delete;
    TRecordLayout& operator=(const TRecordLayout&) = delete;

    // Keeps the raw line; the record classes then cut their fields.
    virtual void LerLinha(const QString& line);
    // The type code followed by every field as it is held, unpadded.
    virtual QString MontaLinha() = 0;

    const QString& TipoRegistro() const { return tipo_; }
    const QString& Linha() const { return linha_; }

protected:
    explicit TRecordLayout(QString tipo);

    QString tipo_;
    QString linha_;
    TUtil util_;
};

// What the sixteen classes share: the layout that cuts the line.
class TSintegraRecord : public TRecordLayout {
public:
    void LerLinha(const QString& line) override;
    QString MontaLinha() override;

    // The trimmed text of a field of the layout ("" for an area not kept).
    QString Campo(const char* name) const;
    const RecordLayout& Layout() const { return layout_; }

protected:
    explicit TSintegraRecord(const RecordLayout& layout);
    // No date for a field not 8 long; an invalid day raises the message.
    QDate Data(const char* name, const QString& message) const;

private:
    QString CampoAt(std::size_t index) const;

    // Each field is kept as the place of its trimmed text in the raw line:
    // a file of many records is then read without a string per field.
    struct Trecho {
        std::int16_t inicio = 0;
        std::int16_t tamanho = 0;
    };
    static constexpr std::size_t kMaxCampos = 20;

    const RecordLayout& layout_;
    std::array<Trecho, kMaxCampos> campos_{};
};

#define FISCAL_SINTEGRA_TEXT(name) \
    QString name() const { return Campo(#name); }

class TSintegraReg10 : public TSintegraRecord {
public:
    TSintegraReg10();
    FISCAL_SINTEGRA_TEXT(CNPJ)
    FISCAL_SINTEGRA_TEXT(InscricaoEstadual)
    FISCAL_SINTEGRA_TEXT(RazaoSocial)
    FISCAL_SINTEGRA_TEXT(Municipio)
    FISCAL_SINTEGRA_TEXT(UF)
    FISCAL_SINTEGRA_TEXT(Fax)
    QDate DataInicial() const;
    QDate DataFinal() const;
    FISCAL_SINTEGRA_TEXT(CodigoConvenio)
    FISCAL_SINTEGRA_TEXT(CodigoNatureza)
    FISCAL_SINTEGRA_TEXT(CodigoFinalidade)
};

class TSintegraReg11 : public TSintegraRecord {
public:
    TSintegraReg11();
};

class TSintegraReg50 : public TSintegraRecord {
public:
    TSintegraReg50();
    FISCAL_SINTEGRA_TEXT(CNPJ)
    FISCAL_SINTEGRA_TEXT(InscricaoEstadual)
    QDate DataEmissao() const;
    FISCAL_SINTEGRA_TEXT(UF)
    FISCAL_SINTEGRA_TEXT(Modelo)
    FISCAL_SINTEGRA_TEXT(Serie)
    FISCAL_SINTEGRA_TEXT(Numero)
    FISCAL_SINTEGRA_TEXT(CFOP)
    FISCAL_SINTEGRA_TEXT(Emitente)
    FISCAL_SINTEGRA_TEXT(ValorTotal)
    FISCAL_SINTEGRA_TEXT(BaseICMS)
    FISCAL_SINTEGRA_TEXT(ValorICMS)
    FISCAL_SINTEGRA_TEXT(IsentaNaoTributada)
    FISCAL_SINTEGRA_TEXT(Outras)
    FISCAL_SINTEGRA_TEXT(Aliquota)
    FISCAL_SINTEGRA_TEXT(Situacao)
};

class TSintegraReg51 : public TSintegraRecord {
public:
    TSintegraReg51();
    FISCAL_SINTEGRA_TEXT(CNPJ)
    QDate DataEmissao() const;
    FISCAL_SINTEGRA_TEXT(UF)
    FISCAL_SINTEGRA_TEXT(Serie)
    FISCAL_SINTEGRA_TEXT(Numero)
    FISCAL_SINTEGRA_TEXT(CFOP)
    FISCAL_SINTEGRA_TEXT(ValorIPI)
    FISCAL_SINTEGRA_TEXT(IsentaNaoTributadaIPI)
    FISCAL_SINTEGRA_TEXT(OutrasIPI)
};

class TSintegraReg53 : public TSintegraRecord {
public:
    TSintegraReg53();
    FISCAL_SINTEGRA_TEXT(CNPJ)
    QDate DataEmissao() const;
    FISCAL_SINTEGRA_TEXT(UF)
    FISCAL_SINTEGRA_TEXT(Modelo)
    FISCAL_SINTEGRA_TEXT(Serie)
    FISCAL_SINTEGRA_TEXT(Numero)
    FISCAL_SINTEGRA_TEXT(CFOP)
    FISCAL_SINTEGRA_TEXT(BaseICMSST)
    FISCAL_SINTEGRA_TEXT(ICMSRetido)
    FISCAL_SINTEGRA_TEXT(DespesasAcessorias)
};

class TSintegraReg54 : public TSintegraRecord {
public:
    TSintegraReg54();
};

class TSintegraReg55 : public TSintegraRecord {
public:
    TSintegraReg55();
};

class TSintegraReg60A : public TSintegraRecord {
public:
    TSintegraReg60A();
    QDate DataEmissao() const;
    FISCAL_SINTEGRA_TEXT(NumeroSerie)
    FISCAL_SINTEGRA_TEXT(ValorAcumulado)
};

class TSintegraReg60M : public TSintegraRecord {
public:
    TSintegraReg60M();
};

class TSintegraReg60R : public TSintegraRecord {
public:
    TSintegraReg60R();
};

class TSintegraReg61 : public TSintegraRecord {
public:
    TSintegraReg61();
    QDate DataEmissao() const;
    FISCAL_SINTEGRA_TEXT(NumeroInicial)
    FISCAL_SINTEGRA_TEXT(IsentaNaoTributada)
    FISCAL_SINTEGRA_TEXT(Outras)
};

class TSintegraReg70 : public TSintegraRecord {
public:
    TSintegraReg70();
    FISCAL_SINTEGRA_TEXT(CNPJ)
    QDate DataEmissao() const;
    FISCAL_SINTEGRA_TEXT(UF)
    FISCAL_SINTEGRA_TEXT(Modelo)
    FISCAL_SINTEGRA_TEXT(Serie)
    FISCAL_SINTEGRA_TEXT(Numero)
    FISCAL_SINTEGRA_TEXT(CFOP)
    FISCAL_SINTEGRA_TEXT(BaseICMS)
    FISCAL_SINTEGRA_TEXT(ValorICMS)
    FISCAL_SINTEGRA_TEXT(IsentaNaoTributada)
    FISCAL_SINTEGRA_TEXT(Outras)
};

class TSintegraReg71 : public TSintegraRecord {
public:
    TSintegraReg71();
};

class TSintegraReg74 : public TSintegraRecord {
public:
    TSintegraReg74();
};

class TSintegraReg75 : public TSintegraRecord {
public:
    TSintegraReg75();
};

class TSintegraReg90 : public TSintegraRecord {
public:
    TSintegraReg90();
};

#undef FISCAL_SINTEGRA_TEXT

}  // namespace fiscal::sintegra
