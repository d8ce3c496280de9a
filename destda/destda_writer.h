#pragma once
// The DeSTDA block writers and the component that writes the declaration
// file: block 0 (the entity), block G (rate differential, anticipation and
// substitution totals) and block 9 (files and counts), in Windows-1252 with
// CR LF, through a replacing file so that a failure leaves the previous
// declaration whole.

#include "destda_registros.h"
#include "fis_replacing_file.h"
#include "fis_txt_class.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>
#include <variant>
#include <vector>

namespace fiscal::destda {

// The component's error; its text is for the user.
class EDUZiDaRORIException : public std::runtime_error {
public:
    explicit EDUZiDaRORIException(const QString& message);
    QString message() const { return message_; }

private:
    QString message_;
};

enum class TTipoCampo { Texto, Inteiro, Data, Codigo, ValorOpcional, Valor };
using TValorCampo = std::variant<QString, int, QDate, sped::TFisVariant, Currency>;

// One field of a record's table: its layout name, kind, width (0: none) and
// how its value is read from the register.
template <typename R>
struct TCampo {
    const char* nome;
    TTipoCampo tipo;
    int largura;
    std::function<TValorCampo(const R&)> valor;
};

// The line writer under the DeSTDA rules: the delimiter goes in front and
// the width is applied before the trim, integers are padded to their width,
// amounts carry two decimals with a comma, and a delimiter inside a value
// is kept.
class TDUZiDaRORI4715 : public sped::TFisTXTClass {
public:
    TDUZiDaRORI4715();

    QString CampoTexto(const QString& value, int largura = 0) const;
    QString CampoInteiro(qint64 value, int largura = 0) const;
    QString CampoData(const QDate& value) const;
    QString CampoCodigo(const QString& codigo) const;
    QString CampoValorOpcional(const sped::TFisVariant& value) const;
    QString CampoValor(Currency value) const;
    QString Campo(TTipoCampo tipo, int largura, const TValorCampo& value) const;

    // The record name followed by the fields of its table.
    template <typename R>
    QString Linha(const char* registro, const std::vector<TCampo<R>>& tabela, const R& r) const
    {
        QString line = Delimitador() + QString::fromLatin1(registro);
        for (const TCampo<R>& c : tabela) line += Campo(c.tipo, c.largura, c.valor(r));
        return line;
    }

    const QDate& DT_INI() const { return FDT_INI; }
    void SetDT_INI(const QDate& v) { FDT_INI = v; }
    const QDate& DT_FIN() const { return FDT_FIN; }
    void SetDT_FIN(const QDate& v) { FDT_FIN = v; }
    bool Gravado() const { return FGravado; }
    void SetGravado(bool v) { FGravado = v; }
    void LimpaLinhas() { FConteudo.clear(); }

protected:
    QDate FDT_INI, FDT_FIN;
    bool FGravado = false;
};

// A handler given a line of text, which it may change.
using TWriteRegistroEvent = std::function<void(QString&)>;

class TBloco_0 : public TDUZiDaRORI4715 {
public:
    TBloco_0() { LimpaRegistros(); }
    TRegistro0000* Registro0000New() { return FRegistro0000.get(); }
    TRegistro0001* Registro0001New() { return FRegistro0001.get(); }
    TRegistro0002* Registro0002New() { return FRegistro0001->FRegistro0002.New(); }
    TRegistro0005* Registro0005New() { return &FRegistro0001->FRegistro0005; }
    TRegistro0030* Registro0030New() { return &FRegistro0001->FRegistro0030; }
    TRegistro0100* Registro0100New() { return &FRegistro0001->FRegistro0100; }
    TRegistro0000* Registro0000() const { return FRegistro0000.get(); }
    TRegistro0001* Registro0001() const { return FRegistro0001.get(); }
    TRegistro0990* Registro0990() const { return FRegistro0990.get(); }
    int Registro0002Count() const { return FRegistro0002Count; }

    void WriteRegistro0000();
    void WriteRegistro0001();
    void WriteRegistro0990();
    void LimpaRegistros();

    TWriteRegistroEvent OnBeforeWriteRegistro0990, OnWriteRegistro0990, OnAfterWriteRegistro0990;

private:
    void Linha(const QString& line);
    std::unique_ptr<TRegistro0000> FRegistro0000;
    std::unique_ptr<TRegistro0001> FRegistro0001;
    std::unique_ptr<TRegistro0990> FRegistro0990;
    int FRegistro0002Count = 0;
};

class TBloco_G : public TDUZiDaRORI4715 {
public:
    TBloco_G() { LimpaRegistros(); }
    TRegistroG001* RegistroG001New() { return FRegistroG001.get(); }
    TRegistroG020* RegistroG020New() { return &FRegistroG001->FRegistroG020; }
    TRegistroG600* RegistroG600New() { return &FRegistroG001->FRegistroG020.FRegistroG600; }
    TRegistroG605* RegistroG605New() { return RegistroG600New()->FRegistroG605List.New(); }
    TRegistroG610* RegistroG610New() { return &FRegistroG001->FRegistroG020.FRegistroG610; }
    TRegistroG615* RegistroG615New() { return RegistroG610New()->FRegistroG615List.New(); }
    TRegistroG620* RegistroG620New() { return FRegistroG001->FRegistroG020.FRegistroG620.New(); }
    // Appends to the last G620; without one, the list's index error.
    TRegistroG625* RegistroG625New();
    TRegistroG001* RegistroG001() const { return FRegistroG001.get(); }
    TRegistroG990* RegistroG990() const { return FRegistroG990.get(); }
    int RegistroG605Count() const { return FRegistroG605Count; }
    int RegistroG610Count() const { return FRegistroG610Count; }
    int RegistroG615Count() const { return FRegistroG615Count; }
    int RegistroG620Count() const { return FRegistroG620Count; }
    int RegistroG625Count() const { return FRegistroG625Count; }

    void WriteRegistroG001();
    void WriteRegistroG990();
    void LimpaRegistros();
    // G001 and its children are in the file, though G990 may still be due.
    bool Aberto() const { return FAberto; }
    void SetAberto(bool v) { FAberto = v; }

private:
    void Linha(const QString& line);
    std::unique_ptr<TRegistroG001> FRegistroG001;
    std::unique_ptr<TRegistroG990> FRegistroG990;
    int FRegistroG605Count = 0, FRegistroG610Count = 0, FRegistroG615Count = 0, FRegistroG620Count = 0,
        FRegistroG625Count = 0;
    bool FAberto = false;
};

class TBloco_9 : public TDUZiDaRORI4715 {
public:
    TBloco_9() { LimpaRegistros(); }
    TRegistro9001* Registro9001New() { return FRegistro9001.get(); }
    TRegistro9020* Registro9020New() { return FRegistro9001->FRegistro9020.New(); }
    // Appends to the last 9020; without one, the list's index error.
    TRegistro9030* Registro9030New();
    TRegistro9001* Registro9001() const { return FRegistro9001.get(); }
    TRegistro9900List* Registro9900() const { return FRegistro9900.get(); }
    TRegistro9990* Registro9990() const { return FRegistro9990.get(); }
    TRegistro9999* Registro9999() const { return FRegistro9999.get(); }
    int Registro9020Count() const { return FRegistro9020Count; }
    int Registro9030Count() const { return FRegistro9030Count; }
    void AddRegistro9900(const QString& reg, int count);

    void WriteRegistro9001();
    void WriteRegistro9900();
    void WriteRegistro9990();
    void WriteRegistro9999();
    void LimpaRegistros();

private:
    void Linha(const QString& line);
    std::unique_ptr<TRegistro9001> FRegistro9001;
    std::unique_ptr<TRegistro9900List> FRegistro9900;
    std::unique_ptr<TRegistro9990> FRegistro9990;
    std::unique_ptr<TRegistro9999> FRegistro9999;
    int FRegistro9020Count = 0, FRegistro9030Count = 0;
};

// Drives the three blocks and writes the declaration file.
class TDUZiDaRORI {
public:
    TDUZiDaRORI();
    ~TDUZiDaRORI();
    TDUZiDaRORI(const TDUZiDaRORI&) = delete;
    TDUZiDaRORI& operator=(const TDUZiDaRORI&) = delete;

    QString About() const { return QStringLiteral("DUZiDaRORI Ver: 1.00"); }
    const QString& Path() const { return FPath; }
    void SetPath(const QString& value);
    const QString& Arquivo() const { return FArquivo; }
    void SetArquivo(const QString& value);
    int LinhasBuffer() const { return FFisTXT.LinhasBuffer(); }
    void SetLinhasBuffer(int value) { FFisTXT.SetLinhasBuffer(value); }
    const QString& Delimitador() const { return FDelimitador; }
    void SetDelimitador(const QString& value);
    bool TrimString() const { return FTrimString; }
    void SetTrimString(bool value);
    const QString& CurMascara() const { return FCurMascara; }
    void SetCurMascara(const QString& value);
    const sped::TFisErrorEvent& OnError() const { return FOnError; }
    void SetOnError(sped::TFisErrorEvent value);
    const QDate& DT_INI() const { return FDT_INI; }
    void SetDT_INI(const QDate& value);
    const QDate& DT_FIN() const { return FDT_FIN; }
    void SetDT_FIN(const QDate& value);
    const QStringList& Conteudo() const { return FFisTXT.Conteudo(); }
    TBloco_0& Bloco_0() { return *FBloco_0; }
    TBloco_G& Bloco_G() { return *FBloco_G; }
    TBloco_9& Bloco_9() { return *FBloco_9; }
    bool Inicializado() const { return FInicializado; }
    // The file the blocks are written to until the declaration is whole.
    QString ArquivoTemporario() const { return FSubstituto.Temporario(); }

    void CancelaGeracao();
    void IniciaGeracao();
    void WriteBloco_0();
    void WriteBloco_G(bool FechaBloco);
    void WriteBloco_9();
    void SaveFileTXT();
    void LimpaRegistros();

private:
    void ParaBlocos(const std::function<void(TDUZiDaRORI4715&)>& f);

    class TFisTXT : public sped::TFisTXTClass {
    public:
        void Limpa() { FConteudo.clear(); }
    };
    TFisTXT FFisTXT;
    QString FArquivo, FPath, FDelimitador, FCurMascara;
    bool FInicializado = false;
    bool FTrimString = true;
    sped::TFisErrorEvent FOnError;
    QDate FDT_INI, FDT_FIN;
    std::unique_ptr<TBloco_0> FBloco_0;
    std::unique_ptr<TBloco_G> FBloco_G;
    std::unique_ptr<TBloco_9> FBloco_9;
    sped::TFisArquivoSubstituto FSubstituto;
};

// Whether a CEP (eight digits) lies in one of the ranges of the state.
bool CEPValidoParaUF(const QString& cep, const QString& uf);

}  // namespace fiscal::destda
