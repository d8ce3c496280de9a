/*
 * Builds the EFD-Contribuições text file from ten block writers that share one file name, one
 * period and one set of format options. The caller fills the blocks' records and SaveFileTXT
 * writes them. A block method first asks for the block before it in the chain, then writes its own
 * records, flushes its lines and marks itself written. Along the way the record counts go to block
 * 9, which lists them and totals the lines at the end. SaveFileTXT commits the substitute file
 * only after block 9, and whether it succeeds or fails it leaves the writer cleared for a new
 * start.
 */
#include "fis_sped_pis_cofins.h"

#include <QFileInfo>

#include <initializer_list>
#include <unistd.h>

namespace fiscal::sped {

namespace {

// Block I, for the financial institutions, is filed from 2014.
const QDate kInicioBlocoI(2014, 1, 1);

// The record types whose counts block 9 lists after each opening record of
// a block with data, in the order they are listed.
const std::initializer_list<const char*> kRegistros0 = {"0035", "0100", "0110", "0111", "0120", "0140",
                                                         "0145", "0150", "0190", "0200", "0205", "0206",
                                                         "0208", "0400", "0450", "0500", "0600", "0900"};
const std::initializer_list<const char*> kRegistrosA = {"A010", "A100", "A110", "A111", "A120", "A170"};
// The arrays behind these namespace-level lists live as long as the program, so passing a list by
// value copies no names and leaves nothing dangling.
const std::initializer_list<const char*> kRegistrosC = {
    "C010", "C100", "C110", "C111", "C120", "C170", "C175", "C180", "C181", "C185", "C188", "C190", "C191", "C195",
    "C198", "C199", "C380", "C381", "C385", "C395", "C396", "C400", "C405", "C481", "C485", "C489", "C490", "C491",
    "C495", "C499", "C500", "C501", "C505", "C509", "C600", "C601", "C605", "C609", "C860", "C870", "C880", "C890"};
const std::initializer_list<const char*> kRegistrosD = {"D010", "D100", "D101", "D105", "D111", "D200", "D201",
                                                         "D205", "D209", "D300", "D309", "D350", "D359", "D500",
                                                         "D501", "D505", "D509", "D600", "D601", "D605", "D609"};
const std::initializer_list<const char*> kRegistrosF = {"F010", "F100", "F111", "F120", "F129", "F130", "F139",
                                                         "F150", "F200", "F205", "F210", "F211", "F500", "F510",
                                                         "F525", "F550", "F559", "F560", "F600", "F700", "F800"};
// WriteBloco_I gets this far only for periods from 2014 on; for earlier ones it returns before any
// count is taken.
const std::initializer_list<const char*> kRegistrosI = {"I010", "I100", "I199", "I200", "I299", "I300", "I399"};
const std::initializer_list<const char*> kRegistrosM = {
    "M100", "M105", "M110", "M115", "M200", "M205", "M210", "M211", "M215", "M220", "M225",
    "M230", "M300", "M350", "M400", "M410", "M500", "M505", "M510", "M515", "M600", "M605",
    "M610", "M611", "M615", "M620", "M625", "M630", "M700", "M800", "M810"};
const std::initializer_list<const char*> kRegistrosP = {"P010", "P100", "P110", "P199", "P200", "P210"};
const std::initializer_list<const char*> kRegistros1 = {"1010", "1011", "1020", "1050", "1100", "1101", "1102",
                                                         "1200", "1210", "1220", "1300", "1500", "1501", "1502",
                                                         "1600", "1610", "1620", "1700", "1800", "1809", "1900"};

template <typename B>
bool ComDados(const B& Bloco)
{
    // Relies on every block type offering its opening record under the common name RegistroX001.
    // The same flag decides whether record counts are listed and whether SaveFileTXT asks for the
    // block by name.
    return Bloco.RegistroX001().FIND_MOV == imComDados;
}

// One entry for each record type of the table whose counter is above 0; a
// 1011 is listed only under a 1010.
template <typename B>
void AdicionaContadores(TBloco_9& Bloco9, B& Bloco, std::initializer_list<const char*> Registros)
{
    for (const char* r : Registros) {
        const QString registro = QString::fromLatin1(r);
        const int count = Bloco.Contador(registro);
        if (count <= 0) continue;
        // With 1011 counted 3 times and 1010 not at all, no entry is added for 1011. The test
        // reads the counter, so it does not depend on the order of the table.
        if (registro == u"1011" && Bloco.Contador(QStringLiteral("1010")) <= 0) continue;
        Bloco9.AdicionaContagem(registro, count);
    }
}

// The opening record's entry, then, for a block with data, its counts.
template <typename B>
void AdicionaAbertura(TBloco_9& Bloco9, B& Bloco, const char* X001, std::initializer_list<const char*> Registros)
{
    // The opening record counts once whether or not the block has data.
    Bloco9.AdicionaContagem(QString::fromLatin1(X001), 1);
    if (ComDados(Bloco)) AdicionaContadores(Bloco9, Bloco, Registros);
}

// The folder of the running program (for a library, of the program that
// loaded it), with its delimiter.
QString PastaDoPrograma()
{
    char caminho[4096];
    // readlink puts no zero at the end of the path, so the length n must be passed on to the
    // string conversion.
    const ssize_t n = ::readlink("/proc/self/exe", caminho, sizeof caminho - 1);
    // An empty result leaves the path empty, and IniciaGeracao then refuses to start until SetPath
    // or SetArquivo gives a folder.
    if (n <= 0) return QString();
    return QFileInfo(QString::fromLocal8Bit(caminho, static_cast<qsizetype>(n))).absolutePath() + u'/';
}

}  // namespace

TFisSPEDPisCofins::TFisSPEDPisCofins() : FFisTXT(std::make_unique<TFisTXTClass>())
{
    // InicializaBloco copies this buffer size to each block when a file is begun.
    FFisTXT->SetLinhasBuffer(1000);
    FBloco_0 = std::make_unique<TBloco_0>();
    FBloco_A = std::make_unique<TBloco_A>();
    FBloco_C = std::make_unique<TBloco_C>();
    FBloco_D = std::make_unique<TBloco_D>();
    FBloco_F = std::make_unique<TBloco_F>();
    FBloco_I = std::make_unique<TBloco_I>();
    FBloco_M = std::make_unique<TBloco_M>();
    FBloco_P = std::make_unique<TBloco_P>();
    FBloco_1 = std::make_unique<TBloco_1>();
    FBloco_9 = std::make_unique<TBloco_9>();
    IniciaDados();
    // The nine other blocks borrow block 0 from its unique_ptr. Replacing FBloco_0 later would
    // mean setting all nine pointers again.
    FBloco_A->SetBloco_0(FBloco_0.get());
    FBloco_C->SetBloco_0(FBloco_0.get());
    FBloco_D->SetBloco_0(FBloco_0.get());
    FBloco_F->SetBloco_0(FBloco_0.get());
    FBloco_I->SetBloco_0(FBloco_0.get());
    FBloco_M->SetBloco_0(FBloco_0.get());
    FBloco_P->SetBloco_0(FBloco_0.get());
    FBloco_1->SetBloco_0(FBloco_0.get());
    FBloco_9->SetBloco_0(FBloco_0.get());
    // The option setters walk Blocos() and dereference every pointer in it, so they can run only
    // once all ten blocks exist.
    SetPath(PastaDoPrograma());
    SetDelimitador(QStringLiteral("|"));
    SetReplaceDelimitador(false);
    SetCurMascara(QStringLiteral("#0.00"));
    SetTrimString(true);
    FEventsBloco_C = std::make_unique<TEventsBloco_C>(this);
}

TFisSPEDPisCofins::~TFisSPEDPisCofins() = default;

// The blocks in file order, as borrowed pointers. Period, format options, error handler, file name
// and the reset of the written mark all reach the blocks through this array, so a block left out
// of it would get none of them. FFisTXT is not a block and is handled apart.
std::array<TFisSPED*, 10> TFisSPEDPisCofins::Blocos() const
{
    return {FBloco_0.get(), FBloco_A.get(), FBloco_C.get(), FBloco_D.get(), FBloco_F.get(),
            FBloco_I.get(), FBloco_M.get(), FBloco_P.get(), FBloco_1.get(), FBloco_9.get()};
}

// Marks every block except 0 and 9 as without data. Whoever fills a block must set its flag to
// imComDados, or its record counts are not listed.
void TFisSPEDPisCofins::IniciaDados()
{
    FBloco_A->RegistroA001().FIND_MOV = imSemDados;
    FBloco_C->RegistroC001().FIND_MOV = imSemDados;
    FBloco_D->RegistroD001().FIND_MOV = imSemDados;
    FBloco_F->RegistroF001().FIND_MOV = imSemDados;
    FBloco_I->RegistroI001().FIND_MOV = imSemDados;
    FBloco_M->RegistroM001().FIND_MOV = imSemDados;
    FBloco_P->RegistroP001().FIND_MOV = imSemDados;
    FBloco_1->Registro1001().FIND_MOV = imSemDados;
}

void TFisSPEDPisCofins::SetDT_INI(const QDate& Value)
{
    FDT_INI = Value;
    for (TFisSPED* b : Blocos()) b->SetDT_INI(Value);
    FBloco_0->Registro0000().FDT_INI = Value;
}

void TFisSPEDPisCofins::SetDT_FIN(const QDate& Value)
{
    FDT_FIN = Value;
    for (TFisSPED* b : Blocos()) b->SetDT_FIN(Value);
    FBloco_0->Registro0000().FDT_FIN = Value;
}

void TFisSPEDPisCofins::SetPath(const QString& Value)
{
    FPath = Value;
    // "/tmp" becomes "/tmp/", so the file name can simply be appended. An empty path stays empty
    // instead of turning into the root folder.
    if (!FPath.isEmpty() && !FPath.endsWith(u'/')) FPath += u'/';
}

void TFisSPEDPisCofins::SetArquivo(const QString& Value)
{
    if (Value == FArquivo) return;
    // For "/tmp/efd.txt" the last slash is at 4, giving the name "efd.txt" and the path "/tmp/".
    // For "efd.txt" the index is -1, so the whole text is the name and the path is kept.
    const qsizetype barra = Value.lastIndexOf(u'/');
    FArquivo = Value.mid(barra + 1);
    if (barra >= 0) SetPath(Value.left(barra + 1));
}

void TFisSPEDPisCofins::SetDelimitador(const QString& Value)
{
    FDelimitador = Value;
    for (TFisSPED* b : Blocos()) b->SetDelimitador(Value);
}

void TFisSPEDPisCofins::SetReplaceDelimitador(bool Value)
{
    FReplaceDelimitador = Value;
    for (TFisSPED* b : Blocos()) b->SetReplaceDelimitador(Value);
}

void TFisSPEDPisCofins::SetTrimString(bool Value)
{
    FTrimString = Value;
    for (TFisSPED* b : Blocos()) b->SetTrimString(Value);
}

void TFisSPEDPisCofins::SetCurMascara(const QString& Value)
{
    FCurMascara = Value;
    for (TFisSPED* b : Blocos()) b->SetCurMascara(Value);
}

void TFisSPEDPisCofins::SetOnError(TFisErrorEvent Value)
{
    FOnError = std::move(Value);
    for (TFisSPED* b : Blocos()) b->SetOnError(FOnError);
    // The checks at the start of a file go through FFisTXT, so it needs the handler as much as the
    // blocks do.
    FFisTXT->SetOnError(FOnError);
}

// Must run after FFisTXT has received the substitute's name, since each block takes its file name
// from there. It also drops unwritten lines and the written mark of an earlier run.
void TFisSPEDPisCofins::InicializaBloco(TFisSPED& Bloco)
{
    Bloco.SetNomeArquivo(FFisTXT->NomeArquivo());
    Bloco.SetLinhasBuffer(FFisTXT->LinhasBuffer());
    Bloco.SetGravado(false);
    Bloco.LimpaConteudo();
}

void TFisSPEDPisCofins::IniciaGeracao()
{
    // A second call while a file is in progress changes nothing, so SaveFileTXT can follow a start
    // the caller has already made.
    if (FInicializado) return;
    if (FDT_INI.isNull()) throw EFisEPCErro(QStringLiteral("Informe a data inicial das informações contidas no arquivo!"));
    if (FDT_FIN.isNull()) throw EFisEPCErro(QStringLiteral("Informe a data final das informações contidas no arquivo!"));
    // Both parts are trimmed for the test, so a name or path of blanks alone counts as missing.
    if (TFisTXTClass::TrimText(FArquivo).isEmpty() || TFisTXTClass::TrimText(FPath).isEmpty())
        throw EFisEPCErro(QStringLiteral("Caminho ou nome do arquivo não informado!"));

    // The new file is written beside the old one, which stays under its
    // name until the new one is whole.
    FFisTXT->SetNomeArquivo(FArquivoSubstituto.Begin(FPath + FArquivo));
    try {
        ComecaArquivo();
    } catch (...) {
        // A handler of the checks that raises leaves no file begun.
        FArquivoSubstituto.Abandon();
        throw;
    }
}

// Sets FInicializado as its last step. If anything here raises, the writer still counts as not
// started and the next IniciaGeracao goes through all the steps again.
void TFisSPEDPisCofins::ComecaArquivo()
{
    FFisTXT->LimpaConteudo();
    for (TFisSPED* b : Blocos()) InicializaBloco(*b);

    const QDate hoje = QDate::currentDate();
    const QString formato = QStringLiteral("dd/MM/yyyy");
    // The result of Check is not tested here: unless it raises, the start goes on after a failed
    // date check.
    FFisTXT->Check(FDT_INI.day() == 1,
                   "CHECAGEM INICIAL: A data inicial deve corresponder ao primeiro dia do mês informado!");
    FFisTXT->Check(FDT_INI <= FDT_FIN, "CHECAGEM INICIAL: A data final deve se maior que a data inicial!");
    FFisTXT->Check(FDT_FIN <= hoje, "CHECAGEM INICIAL: A data final \"%s\" não pode ser superior a data atual \"%s\"!",
                   FDT_FIN.toString(formato), hoje.toString(formato));
    // For February 2024 only the 29th passes, because daysInMonth takes leap years into account.
    FFisTXT->Check(FDT_FIN.day() == FDT_FIN.daysInMonth(),
                   "CHECAGEM INICIAL: A data final deve corresponder ao último dia do mês informado!");

    // WriteRegistro9999 adds to its total with +=, so that field has to begin at zero. The 9900
    // list is emptied as well, which is why no count may be added before the file is started.
    FBloco_0->Registro0990().FQTD_LIN_0 = 0;
    FBloco_1->Registro1990().fQTD_LIN_1 = 0;
    FBloco_A->RegistroA990().fQTD_LIN_A = 0;
    FBloco_C->RegistroC990().fQTD_LIN_C = 0;
    FBloco_D->RegistroD990().fQTD_LIN_D = 0;
    FBloco_F->RegistroF990().FQTD_LIN_F = 0;
    FBloco_I->RegistroI990().fQTD_LIN_I = 0;
    FBloco_M->RegistroM990().FQTD_LIN_M = 0;
    FBloco_P->RegistroP990().fQTD_LIN_P = 0;
    FBloco_9->Registro9990().fQTD_LIN_9 = 0;
    FBloco_9->Registro9999().fQTD_LIN = 0;
    FBloco_9->Registro9900().Clear();

    FInicializado = true;
}

void TFisSPEDPisCofins::SaveFileTXT()
{
    try {
        IniciaGeracao();
        WriteBloco_0();
        if (ComDados(*FBloco_A)) WriteBloco_A(true);
        if (ComDados(*FBloco_C)) WriteBloco_C(true);
        if (ComDados(*FBloco_D)) WriteBloco_D();
        if (ComDados(*FBloco_F)) WriteBloco_F();
        if (ComDados(*FBloco_I)) WriteBloco_I();
        if (ComDados(*FBloco_M)) WriteBloco_M();
        if (ComDados(*FBloco_P)) WriteBloco_P();
        if (ComDados(*FBloco_1)) WriteBloco_1();
        // Block 9 first writes every block not yet written: those without
        // data reach the file here.
        WriteBloco_9();
        // Inside the try, so that a commit that raises also ends in Encerra and Abandon.
        FArquivoSubstituto.Commit();
    } catch (...) {
        Encerra();
        FArquivoSubstituto.Abandon();
        throw;
    }
    Encerra();
}

// Ends the run for both outcomes of SaveFileTXT. Taking the file name and the written mark from
// each block keeps a later block call from adding to the finished file.
void TFisSPEDPisCofins::Encerra()
{
    LimpaRegistros();
    FFisTXT->LimpaConteudo();
    FInicializado = false;
    // A block written outside a started file has nowhere to go: the chain
    // reaches block 0, which asks for IniciaGeracao.
    for (TFisSPED* b : Blocos()) {
        b->SetGravado(false);
        b->SetNomeArquivo(QString());
    }
}

void TFisSPEDPisCofins::LimpaRegistros()
{
    FBloco_0->LimpaRegistros();
    FBloco_1->LimpaRegistros();
    FBloco_9->LimpaRegistros();
    FBloco_A->LimpaRegistros();
    FBloco_C->LimpaRegistros();
    FBloco_D->LimpaRegistros();
    FBloco_F->LimpaRegistros();
    FBloco_I->LimpaRegistros();
    FBloco_M->LimpaRegistros();
    FBloco_P->LimpaRegistros();
    // The block calls above create the opening records anew, so the no-data flags have to be set
    // again after them.
    IniciaDados();
}

// The lines are flushed before they are cleared; in the other order they would be lost. Passing
// false for Gravado keeps the block open for another pass.
void TFisSPEDPisCofins::GravaBloco(TFisSPED& Bloco, bool Gravado)
{
    Bloco.WriteBuffer();
    Bloco.LimpaConteudo();
    Bloco.SetGravado(Gravado);
}

void TFisSPEDPisCofins::WriteBloco_0()
{
    if (FBloco_0->Gravado()) return;
    // The other block methods lead back here through the chain, so this one test covers a missing
    // start for them too. It comes before any count is added to block 9.
    if (!FInicializado) throw EFisEPCErro(QStringLiteral("Métodos \"IniciaGeracao\" não foi executado"));
    WriteRegistro0000();
    WriteRegistro0001();
    WriteRegistro0990();
    GravaBloco(*FBloco_0);
}

// Can be called several times to write the block in parts. With data and FechaBloco false, the
// lines are flushed but A990 is held back and the block stays open; a later call with true closes
// it. A block without data closes at once.
void TFisSPEDPisCofins::WriteBloco_A(bool FechaBloco)
{
    if (FBloco_A->Gravado()) return;
    if (!FBloco_0->Gravado()) WriteBloco_0();
    const bool fecha = FechaBloco || !ComDados(*FBloco_A);
    WriteRegistroA001();
    if (fecha) WriteRegistroA990();
    GravaBloco(*FBloco_A, fecha);
}

void TFisSPEDPisCofins::WriteBloco_C(bool FechaBloco)
{
    if (FBloco_C->Gravado()) return;
    // If block A was written in parts and is still open, this closes it, so A990 comes before the
    // first line of block C.
    if (!FBloco_A->Gravado()) WriteBloco_A(true);
    const bool fecha = FechaBloco || !ComDados(*FBloco_C);
    WriteRegistroC001();
    if (fecha) WriteRegistroC990();
    GravaBloco(*FBloco_C, fecha);
}

void TFisSPEDPisCofins::WriteBloco_D()
{
    if (FBloco_D->Gravado()) return;
    // Closes block C in the same way, whatever parts of it were written before.
    if (!FBloco_C->Gravado()) WriteBloco_C(true);
    WriteRegistroD001();
    WriteRegistroD990();
    GravaBloco(*FBloco_D);
}

void TFisSPEDPisCofins::WriteBloco_F()
{
    if (FBloco_F->Gravado()) return;
    if (!FBloco_D->Gravado()) WriteBloco_D();
    WriteRegistroF001();
    WriteRegistroF990();
    GravaBloco(*FBloco_F);
}

void TFisSPEDPisCofins::WriteBloco_I()
{
    if (FBloco_I->Gravado()) return;
    // Comes before the chain, so a call for a 2013 period writes no block at all. The written mark
    // stays off, which holds up nothing because no other block asks for it.
    if (FDT_INI < kInicioBlocoI) return;
    if (!FBloco_F->Gravado()) WriteBloco_F();
    WriteRegistroI001();
    WriteRegistroI990();
    GravaBloco(*FBloco_I);
}

void TFisSPEDPisCofins::WriteBloco_M()
{
    if (FBloco_M->Gravado()) return;
    // Block I is not in the chain: it is written only by its own call.
    if (!FBloco_F->Gravado()) WriteBloco_F();
    WriteRegistroM001();
    WriteRegistroM990();
    GravaBloco(*FBloco_M);
}

void TFisSPEDPisCofins::WriteBloco_P()
{
    if (FBloco_P->Gravado()) return;
    if (!FBloco_M->Gravado()) WriteBloco_M();
    // From 2025 the file has no block P at all: neither its lines nor
    // their counts.
    const bool escreve = FBloco_P->NoPeriodo() &&
                         (!ComDados(*FBloco_P) || FBloco_0->Contador(QStringLiteral("0145")) > 0);
    if (!escreve) {
        // Marked as written although nothing was, so that later calls do not ask for it again.
        FBloco_P->SetGravado(true);
        return;
    }
    WriteRegistroP001();
    WriteRegistroP990();
    GravaBloco(*FBloco_P);
}

void TFisSPEDPisCofins::WriteBloco_1()
{
    if (FBloco_1->Gravado()) return;
    if (!FBloco_P->Gravado()) WriteBloco_P();
    WriteRegistro1001();
    WriteRegistro1990();
    GravaBloco(*FBloco_1);
}

// The order of the four steps matters: the 9900 list needs the counts of all the blocks before it,
// and the total in 9999 needs their line counts.
void TFisSPEDPisCofins::WriteBloco_9()
{
    if (FBloco_9->Gravado()) return;
    if (!FBloco_1->Gravado()) WriteBloco_1();
    WriteRegistro9001();
    WriteRegistro9900();
    WriteRegistro9990();
    WriteRegistro9999();
    GravaBloco(*FBloco_9);
}

void TFisSPEDPisCofins::WriteRegistro0000()
{
    FBloco_9->AdicionaContagem(QStringLiteral("0000"), 1);
    FBloco_0->WriteRegistro0000();
}

void TFisSPEDPisCofins::WriteRegistro0001()
{
    FBloco_0->WriteRegistro0001();
    // The record counts are taken after the block has been written, when its counters hold their
    // values.
    AdicionaAbertura(*FBloco_9, *FBloco_0, "0001", kRegistros0);
}

void TFisSPEDPisCofins::WriteRegistro0990()
{
    FBloco_9->AdicionaContagem(QStringLiteral("0990"), 1);
    FBloco_0->WriteRegistro0990();
}

void TFisSPEDPisCofins::WriteRegistroA001()
{
    FBloco_A->WriteRegistroA001();
}

// Blocks A and C report every count at their closing, when all their
// passes are in.
void TFisSPEDPisCofins::WriteRegistroA990()
{
    // WriteRegistroA001 runs once for each part of the block, but the opening record must be
    // counted once, so its entry waits for the closing.
    AdicionaAbertura(*FBloco_9, *FBloco_A, "A001", kRegistrosA);
    FBloco_9->AdicionaContagem(QStringLiteral("A990"), 1);
    FBloco_A->WriteRegistroA990();
}

void TFisSPEDPisCofins::WriteRegistroC001()
{
    FBloco_C->WriteRegistroC001();
}

void TFisSPEDPisCofins::WriteRegistroC990()
{
    // As in block A, the counts of all parts are read together here, just before the closing
    // record.
    AdicionaAbertura(*FBloco_9, *FBloco_C, "C001", kRegistrosC);
    FBloco_9->AdicionaContagem(QStringLiteral("C990"), 1);
    FBloco_C->WriteRegistroC990();
}

void TFisSPEDPisCofins::WriteRegistroD001()
{
    FBloco_D->WriteRegistroD001();
    // Block D is written in one go, so its counts can be taken right after the opening call
    // instead of at the closing.
    AdicionaAbertura(*FBloco_9, *FBloco_D, "D001", kRegistrosD);
}

void TFisSPEDPisCofins::WriteRegistroD990()
{
    FBloco_9->AdicionaContagem(QStringLiteral("D990"), 1);
    FBloco_D->WriteRegistroD990();
}

void TFisSPEDPisCofins::WriteRegistroF001()
{
    FBloco_F->WriteRegistroF001();
    AdicionaAbertura(*FBloco_9, *FBloco_F, "F001", kRegistrosF);
}

void TFisSPEDPisCofins::WriteRegistroF990()
{
    FBloco_9->AdicionaContagem(QStringLiteral("F990"), 1);
    FBloco_F->WriteRegistroF990();
}

void TFisSPEDPisCofins::WriteRegistroI001()
{
    FBloco_I->WriteRegistroI001();
    AdicionaAbertura(*FBloco_9, *FBloco_I, "I001", kRegistrosI);
}

void TFisSPEDPisCofins::WriteRegistroI990()
{
    FBloco_9->AdicionaContagem(QStringLiteral("I990"), 1);
    FBloco_I->WriteRegistroI990();
}

void TFisSPEDPisCofins::WriteRegistroM001()
{
    FBloco_M->WriteRegistroM001();
    AdicionaAbertura(*FBloco_9, *FBloco_M, "M001", kRegistrosM);
}

void TFisSPEDPisCofins::WriteRegistroM990()
{
    FBloco_9->AdicionaContagem(QStringLiteral("M990"), 1);
    FBloco_M->WriteRegistroM990();
}

void TFisSPEDPisCofins::WriteRegistroP001()
{
    FBloco_P->WriteRegistroP001();
    // Runs only when WriteBloco_P decides to write the block, so a skipped block P leaves no
    // entries in block 9.
    AdicionaAbertura(*FBloco_9, *FBloco_P, "P001", kRegistrosP);
}

void TFisSPEDPisCofins::WriteRegistroP990()
{
    FBloco_9->AdicionaContagem(QStringLiteral("P990"), 1);
    FBloco_P->WriteRegistroP990();
}

void TFisSPEDPisCofins::WriteRegistro1001()
{
    FBloco_1->WriteRegistro1001();
    AdicionaAbertura(*FBloco_9, *FBloco_1, "1001", kRegistros1);
}

void TFisSPEDPisCofins::WriteRegistro1990()
{
    FBloco_9->AdicionaContagem(QStringLiteral("1990"), 1);
    FBloco_1->WriteRegistro1990();
}

void TFisSPEDPisCofins::WriteRegistro9001()
{
    FBloco_9->AdicionaContagem(QStringLiteral("9001"), 1);
    FBloco_9->WriteRegistro9001();
}

void TFisSPEDPisCofins::WriteRegistro9900()
{
    // The list is complete only with block 9's own entries.
    FBloco_9->AdicionaContagensDoBloco9();
    FBloco_9->WriteRegistro9900();
}

void TFisSPEDPisCofins::WriteRegistro9990()
{
    // Unlike the other closings, this one adds no entry: the 9900 list has already been written
    // and a late entry would not be in it.
    FBloco_9->WriteRegistro9990();
}

void TFisSPEDPisCofins::WriteRegistro9999()
{
    int& total = FBloco_9->Registro9999().fQTD_LIN;
    // Blocks already flushed had their lines cleared by GravaBloco, so this sum relies on
    // QtdLinhas keeping its value after LimpaConteudo.
    total += FBloco_0->QtdLinhas() + FBloco_1->QtdLinhas() + FBloco_A->QtdLinhas() + FBloco_C->QtdLinhas() +
             FBloco_D->QtdLinhas() + FBloco_F->QtdLinhas() + FBloco_M->QtdLinhas() + FBloco_P->QtdLinhas() +
             FBloco_9->QtdLinhas();
    if (FDT_INI >= kInicioBlocoI) total += FBloco_I->QtdLinhas();
    FBloco_9->WriteRegistro9999();
}

}  // namespace fiscal::sped
