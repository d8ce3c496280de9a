#pragma once
// The EFD-Contribuições file component: it owns the ten block writers,
// hands them the common settings, checks the period and the file name
// before a file is started, writes the blocks in the layout's order (a block
// without data as its opening and closing lines, block I only when it has
// data), reports every block's record counts to block 9 as it goes and sets
// the file's line total. The file is written beside its final name and
// takes that name only once it is whole; after every save, successful or
// not, all blocks are empty again, ready for the next file.

#include "fis_epc_bloco_0.h"
#include "fis_epc_bloco_1.h"
#include "fis_epc_bloco_9.h"
#include "fis_epc_bloco_a.h"
#include "fis_epc_bloco_c.h"
#include "fis_epc_bloco_c_events.h"
#include "fis_epc_bloco_d.h"
#include "fis_epc_bloco_f.h"
#include "fis_epc_bloco_i.h"
#include "fis_epc_bloco_m.h"
#include "fis_epc_bloco_p.h"
#include "fis_replacing_file.h"
#include "fis_txt_class.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

namespace fiscal::sped {

class TFisSPEDPisCofins {
public:
    TFisSPEDPisCofins();
    ~TFisSPEDPisCofins();
    TFisSPEDPisCofins(const TFisSPEDPisCofins&) = delete;
    TFisSPEDPisCofins& operator=(const TFisSPEDPisCofins&) = delete;

    // Marks the opening record of every block but 0 and 9 as without data.
    void IniciaDados();
    // Starts a file: the period and the file name are checked before
    // anything is touched, the new file is begun beside the target, the
    // blocks are given its name and the counts are zeroed. The opening
    // checks of the period go to OnError and do not stop the file. Does
    // nothing when a file is already started.
    void IniciaGeracao();
    // Writes the whole file and puts it in the target's place; whatever
    // happens, every register is cleared afterwards. On an exception the
    // previous file under the target's name stays as it was and the
    // exception goes on to the caller.
    void SaveFileTXT();
    // Each writes its block once per file, first writing the blocks before
    // it that are not yet written (block I is written by no other block).
    // Blocks A and C without FechaBloco leave the block open for a later
    // pass.
    void WriteBloco_0();
    void WriteBloco_A(bool FechaBloco);
    void WriteBloco_C(bool FechaBloco);
    void WriteBloco_D();
    void WriteBloco_F();
    void WriteBloco_I();
    void WriteBloco_M();
    void WriteBloco_P();
    void WriteBloco_1();
    void WriteBloco_9();
    // Returns every block to its empty tree, then IniciaDados.
    void LimpaRegistros();
    // Gives a block writer the file and the line buffer of the component's
    // writer, marks it not written and empties its lines.
    void InicializaBloco(TFisSPED& Bloco);

    // The lines of the component's own writer; the blocks keep theirs.
    const QStringList& Conteudo() const { return FFisTXT->Conteudo(); }
    const QDate& DT_INI() const { return FDT_INI; }
    void SetDT_INI(const QDate& Value);
    const QDate& DT_FIN() const { return FDT_FIN; }
    void SetDT_FIN(const QDate& Value);
    TBloco_0& Bloco_0() const { return *FBloco_0; }
    TBloco_A& Bloco_A() const { return *FBloco_A; }
    TBloco_C& Bloco_C() const { return *FBloco_C; }
    TBloco_D& Bloco_D() const { return *FBloco_D; }
    TBloco_F& Bloco_F() const { return *FBloco_F; }
    TBloco_I& Bloco_I() const { return *FBloco_I; }
    TBloco_M& Bloco_M() const { return *FBloco_M; }
    TBloco_P& Bloco_P() const { return *FBloco_P; }
    TBloco_1& Bloco_1() const { return *FBloco_1; }
    TBloco_9& Bloco_9() const { return *FBloco_9; }
    // The output folder, always ending with "/" (an empty one stays empty).
    const QString& Path() const { return FPath; }
    void SetPath(const QString& Value);
    // The file name without folder; a value with a folder also sets Path.
    const QString& Arquivo() const { return FArquivo; }
    void SetArquivo(const QString& Value);
    int LinhasBuffer() const { return FFisTXT->LinhasBuffer(); }
    void SetLinhasBuffer(int Value) { FFisTXT->SetLinhasBuffer(Value); }
    const QString& Delimitador() const { return FDelimitador; }
    void SetDelimitador(const QString& Value);
    bool ReplaceDelimitador() const { return FReplaceDelimitador; }
    void SetReplaceDelimitador(bool Value);
    bool TrimString() const { return FTrimString; }
    void SetTrimString(bool Value);
    const QString& CurMascara() const { return FCurMascara; }
    void SetCurMascara(const QString& Value);
    const TFisErrorEvent& OnError() const { return FOnError; }
    void SetOnError(TFisErrorEvent Value);
    TEventsBloco_C& EventsBloco_C() const { return *FEventsBloco_C; }
    // A file has been started and not yet finished.
    bool Inicializado() const { return FInicializado; }

private:
    // The ten blocks in file order.
    std::array<TFisSPED*, 10> Blocos() const;
    // IniciaGeracao once the new file is begun: the blocks, the checks of
    // the period, the counts.
    void ComecaArquivo();
    // Appends the block's lines to the file, empties them and marks the
    // block written (or, for a pass of A or C, left open).
    void GravaBloco(TFisSPED& Bloco, bool Gravado = true);
    // What ends every save: the registers cleared, the file not started.
    void Encerra();

    // The record-writing steps of each block's opening and closing records,
    // with the block 9 entries of their record types.
    void WriteRegistro0000();
    void WriteRegistro0001();
    void WriteRegistro0990();
    void WriteRegistroA001();
    void WriteRegistroA990();
    void WriteRegistroC001();
    void WriteRegistroC990();
    void WriteRegistroD001();
    void WriteRegistroD990();
    void WriteRegistroF001();
    void WriteRegistroF990();
    void WriteRegistroI001();
    void WriteRegistroI990();
    void WriteRegistroM001();
    void WriteRegistroM990();
    void WriteRegistroP001();
    void WriteRegistroP990();
    void WriteRegistro1001();
    void WriteRegistro1990();
    void WriteRegistro9001();
    void WriteRegistro9900();
    void WriteRegistro9990();
    void WriteRegistro9999();

    std::unique_ptr<TFisTXTClass> FFisTXT;
    TFisArquivoSubstituto FArquivoSubstituto;
    QString FArquivo;
    bool FInicializado = false;
    TFisErrorEvent FOnError;
    std::unique_ptr<TEventsBloco_C> FEventsBloco_C;
    QDate FDT_INI;
    QDate FDT_FIN;
    QString FPath;
    QString FDelimitador;
    bool FReplaceDelimitador = false;
    bool FTrimString = false;
    QString FCurMascara;
    std::unique_ptr<TBloco_0> FBloco_0;
    std::unique_ptr<TBloco_1> FBloco_1;
    std::unique_ptr<TBloco_9> FBloco_9;
    std::unique_ptr<TBloco_A> FBloco_A;
    std::unique_ptr<TBloco_C> FBloco_C;
    std::unique_ptr<TBloco_D> FBloco_D;
    std::unique_ptr<TBloco_F> FBloco_F;
    std::unique_ptr<TBloco_I> FBloco_I;
    std::unique_ptr<TBloco_M> FBloco_M;
    std::unique_ptr<TBloco_P> FBloco_P;
};

}  // namespace fiscal::sped
