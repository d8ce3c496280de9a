#pragma once
// The run of "Importar Notas": the checks of the button (the IBGE table, the
// default service, the company and branch), the engine's settings taken
// from the window's choices, and the walk over the checked files and their
// notes, each note of the branch posted, a note of another branch stopping
// the run. The window, the command-line importer and the benchmark use it
// alike; what it shows goes through the callbacks it is given.
//
// Transactions: the run holds one at a time on the connection. It is
// committed at the end of each file, when the run stops and every
// kNotasPorCommit notes; each note is a savepoint inside it (the engine's),
// so a process killed in the middle of a run leaves only whole notes.

#include "app/configuracao.h"
#include "app/trindle_janela.h"
#include "app/trindle_types.h"
#include "db/database.h"
#include "fiscal/trindle.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace fiscal::trindle {

// One checked file of the list: its path, its name as listed and its row.
struct ArquivoImportacao {
    QString caminho;
    QString nome;
    int linha = -1;
};

// The window's choices at the moment of the click, as text where the window
// holds text (the combos' values, the rate edits).
struct EscolhasImportacao {
    QString empresa;     // the company's id, empty when none is selected
    QString filial;      // the branch's id
    QString cnpjFilial;  // the branch's CNPJ, as the branch list gives it
    QString servicoPadrao;  // the default service's id; empty: none chosen
    QString centroCusto;    // empty: none chosen
    bool incluirAliquotas = true;
    QString aliquotaIRRF = QStringLiteral("1,50");
    QString aliquotaCS = QStringLiteral("1,00");
    bool optanteSimples = false;  // "SIM" of "Optante Simples Nacional"
    TPaginaSistema pagina = TPaginaSistema::pgFiscal;
    int itemBrovik = 0;
    int itemFiscal = 0;
    int abaAtiva = abaServicoTomado;  // the document tab
    TTipoImportacao vTipoAba_Ativa = TTipoImportacao::tpTomadorServico;
    int layout = 0;     // the "Layout dos Municipios" index
    QString pasta;      // the tree's folder, kept in "VrkTrindle.ini"
    std::vector<ArquivoImportacao> arquivos;  // the checked files, in the list's order
    int arquivosNaLista = 0;  // every file listed (the NFCom progress divides by it)
};

// What a run did.
struct ResultadoImportacao {
    enum class Fim {
        Normal,          // every checked file walked
        Parada,          // a note of another branch stopped the run
        Erro,            // an error stopped the run (thrown after the end steps)
        SemServico,      // no default service: nothing done
        SemEmpresa,      // no company or branch: nothing done
        SemConexao,      // the database could not be reached: nothing done
        ErroTabelaIbge,  // the IBGE table could not be created
    };
    Fim fim = Fim::Normal;
    int arquivos = 0;          // files read
    int notas = 0;             // notes walked
    int gravadas = 0;          // posted
    int jaImportadas = 0;      // posted before: nothing written
    int semRepresentante = 0;  // no party obtained: logged, not posted
    int comErro = 0;           // the posting failed: rolled back, logged
    int ignoradas = 0;         // a kind whose notes are not checked against the branch
    bool tabelaIbgeCriada = false;  // the database got its IBGE table in this run
    QStringList ListaErros;    // the engine's error list at the end (the viewer's)
    QString caminhoLog;        // "LogErrosNFSe.txt"
};

// Where the run reports. Every callback may be empty.
struct AcompanhamentoImportacao {
    std::function<void(TrindleJanela::TipoMensagem, const QString&)> mensagem;
    // The file being imported (its name, its row); an empty name when it is done.
    std::function<void(const QString& nome, int linha)> arquivo;
    // The bar's percentage.
    std::function<void(int)> progresso;
    // Once per note: the window lets its pending events through.
    std::function<void()> eventos;
};

// The bar's percentage after note j (from 0) of n: (j + 1) / n × 100,
// rounded to the nearest integer, halves to even.
int percentualProgresso(int j, int n);

// The box that a note of another branch shows, for the taker's or the
// provider's side.
QString mensagemCnpjNaoCorresponde(bool tomador);
// The box at the end of a run whose error list has lines.
QString mensagemErrosProcessamento();
// What a run that walked its files did, for the box at its end: the files
// and notes read, posted, posted before, not posted, and the IBGE table when
// the run made it; a run with nothing checked says so.
QString resumoImportacao(const ResultadoImportacao& resultado);
QString mensagemServicoPadrao();
QString mensagemSelecioneEmpresa();

class ProcessaNotasXML {
public:
    // Notes written between two commits inside one file.
    static constexpr int kNotasPorCommit = 1000;
    // How long a note waits on what another import holds before it fails.
    static constexpr int kEsperaTravaSegundos = 60;

    // connection: the target database, as the window holds it; pastaLog:
    // where "LogErrosNFSe.txt" lies (the settings folder); configuracao: the
    // settings object whose "VrkTrindle.ini" a complete run writes (none:
    // nothing is written).
    ProcessaNotasXML(db::Connection& connection, QString pastaLog, TConfiguracao* configuracao = nullptr);

    // The settings object (the window makes it anew at every start).
    TConfiguracao* configuracao = nullptr;
    ~ProcessaNotasXML();

    // "Importar Notas": the button's checks, then the run. An error that
    // stops the run is thrown after the end-of-run steps (the result stays
    // in resultado()).
    ResultadoImportacao importar(const EscolhasImportacao& escolhas, const AcompanhamentoImportacao& acompanhamento);
    const ResultadoImportacao& resultado() const { return resultado_; }

    // The text that must never reach a box (the connection's password).
    QString senhaOculta;
    // The IBGE script; the published table unless a test gives another.
    std::optional<QString> scriptIbge;
    // Notes between two commits (kNotasPorCommit unless a test says).
    int notasPorCommit = kNotasPorCommit;
    // The day the engine stamps; today unless a test sets it.
    QDate hoje = QDate::currentDate();

private:
    bool verificarTabelaIbge(const AcompanhamentoImportacao& a);
    void executar(const EscolhasImportacao& e, const AcompanhamentoImportacao& a, int empresa, int filial);
    void mostrar(const AcompanhamentoImportacao& a, TrindleJanela::TipoMensagem tipo, const QString& texto) const;
    QString semSenha(QString texto) const;

    db::Connection& connection_;
    QString pasta_;
    ResultadoImportacao resultado_;
    // What the engine keeps from run to run: the target and kind for a run
    // from the "Sped" page, the cost centre for a run without one.
    TTipoSystema systema_ = TTipoSystema::tpFiscal;
    TTipoXML tipoXML_ = TTipoXML::tpNFSe;
    int centroCusto_ = 0;
};

}  // namespace fiscal::trindle
