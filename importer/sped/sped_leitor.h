#pragma once
// The reader of an EFD ICMS/IPI file (the SPED text of "|"-delimited
// records, in Windows-1252): the participants (0150), the document headers
// (C100), their item lines (C170, kept as read) and their analytic tax rows
// (C190), each C170 and C190 with the participant code and the number of the
// C100 it follows. No database and no window: the import builds on it.
//
// A document whose date or amount cannot be read is kept with the reason in
// `erro`, so that the import lists it instead of posting a made-up date or a
// zero amount.

#include "text/currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace fiscal::sped {

// A participant (0150).
struct TNF_Sped_150 {
    // COD_PART as an integer; a code of letters (the layout allows 60
    // characters) is given a number of its own, above the file's numbers.
    int Documento_ID = 0;
    QString COD_PART;          // as written
    int Representante_ID = 0;  // filled by the import
    QString Representante;     // NOME, 100
    QString Pais_ID;           // COD_PAIS
    QString CNPJ;
    QString CPF;
    QString IE;                // 14
    QString Municipio_ID;      // COD_MUN, the IBGE code
    QString Suframa;           // 9
    QString Endereco;          // 60
    QString Numero;            // 10
    QString Complemento;       // 60
    QString Bairro;            // 60
    // Why the participant is not registered (a CNPJ or CPF with wrong check
    // digits); empty when it can be.
    QString erro;
};

// A document header (C100).
struct TNF_Sped_Itens_100 {
    int linha = 0;             // the line of the file, from 1
    int Representante_ID = 0;  // filled by the import
    int Documento_ID = 0;      // the number of its 0150 (see TNF_Sped_150), 0 without COD_PART
    QString COD_PART;          // as written
    QString IND_OPER, IND_EMIT;  // 1 each
    QString COD_MOD, COD_SIT;    // 2 each
    QString SERIE;               // 3
    QString NUM_DOC;             // 9
    QString Chave_NFe;           // 44
    QDate Data_Emissao, Data_Entrada_Saida;
    Currency VL_Total;
    QString IND_PGTO;
    Currency VL_DESC, VL_ABAT_NT, VL_MERC;
    QString IND_FRT;
    Currency VL_FRT, VL_SEG, VL_OUT_DA, VL_BC_ICMS, VL_ICMS, VL_BC_ICMS_ST, VL_ICMS_ST, VL_IPI, VL_PIS, VL_COFINS,
        VL_PIS_ST, VL_COFINS_ST;
    // Why the document cannot be posted (a date or an amount that does not
    // read); empty when it can.
    QString erro;
};

// An analytic tax row (C190) of the C100 before it.
struct TNF_Sped_Itens_190 {
    int linha = 0;
    int Documento_ID = 0;  // COD_PART of the C100
    QString NUM_DOC;       // NUM_DOC of the C100
    int documento = -1;    // the index of that C100 in fCabecalho
    QString CST_ICMS;      // 3
    QString CFOP;          // as in the file, "5102"
    Currency ALIQ_ICMS, VL_OPR, VL_BC_ICMS, VL_ICMS, VL_BC_ICMS_ST, VL_ICMS_ST, VL_RED_BC, VL_IPI;
    QString COD_OBS;  // 6
    QString erro;
};

// An item line (C170), kept as read with its document.
struct TNF_Sped_Itens_170 {
    int linha = 0;
    int Documento_ID = 0;
    QString NUM_DOC;
    int documento = -1;
    QStringList campos;  // the fields after the register code
};

class TSped {
public:
    QString fArquivo_Sped;
    // The opening record (0000): the layout's version, the period and the
    // establishment's CNPJ (or CPF) the file is of.
    QString fNomeArquivo;  // as the messages name it
    QString fVersao;
    QDate fDataInicial, fDataFinal;
    QString fCnpj, fCpf;
    std::vector<TNF_Sped_150> fNotas;
    std::vector<TNF_Sped_Itens_100> fCabecalho;
    std::vector<TNF_Sped_Itens_170> fItens;
    std::vector<TNF_Sped_Itens_190> fImpostos;

    // Reads fArquivo_Sped into the four lists (emptied first). A file that
    // cannot be opened, that holds no SPED record, whose opening record
    // (0000) does not read or that is cut short (no closing 9999) throws
    // std::runtime_error with a Portuguese message naming it. A document
    // that cannot be posted as read (a date outside the file's period, a
    // negative amount, a number that is not one, a participant whose CNPJ or
    // CPF has wrong check digits, the same document twice) keeps its
    // reason in erro.
    void SerializaDados_Sped();
    // The same from the file's bytes; `nome` names it in the messages.
    void SerializaDados_Sped(const QByteArray& conteudo, const QString& nome);

    int NotasCount() const { return static_cast<int>(fNotas.size()); }
    int CabecalhoCount() const { return static_cast<int>(fCabecalho.size()); }
    int ItensCount() const { return static_cast<int>(fItens.size()); }
    int ImpostosCount() const { return static_cast<int>(fImpostos.size()); }

    // The tax rows to post, in file order: one per C190, which the layout
    // already makes one per CST, CFOP and rate, each with its CFOP dotted
    // ("5102" gives "5.102") and its own base, rate and ICMS.
    std::vector<TNF_Sped_Itens_190> Load_Impostos() const;

private:
    void ler(const QByteArray& conteudo, const QString& nome);
    void lerAbertura(const QStringList& campos, int numero, const QString& nome);
    void numerarParticipantes();
    void conferirDocumentos();
};

// The bytes of a SPED file: a regular file only, of at most
// text::kLimiteArquivoTexto bytes read; std::runtime_error with a
// Portuguese message naming the file otherwise.
QByteArray lerArquivoSped(const QString& caminho);

// An amount of the file: digits with a comma before the decimals ("1234,56",
// "-0,5"); empty is 0. Anything else (a dot, a letter, a thousands
// separator) does not read.
std::optional<Currency> lerValorSped(const QString& texto);
// A date "ddmmyyyy"; any other text, or a day that does not exist, does not
// read.
std::optional<QDate> lerDataSped(const QString& texto);
// The CFOP with its dot after the first digit: "5102" gives "5.102".
QString cfopPontuado(const QString& cfop);
// The posting species of a document model (COD_MOD): "01" for 01, "NFE"
// for 55, "CFe" for 65 and 60, "ECF" for 2D and 02; empty for any other.
QString getEspecie(const QString& codMod);

}  // namespace fiscal::sped
