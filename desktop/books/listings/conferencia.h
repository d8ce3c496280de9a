#pragma once
// The check listings ("conferência") of a period's postings, without a
// widget: one design for the entries, exits, services provided, services
// taken and service payments, driven by the member table below. Here are
// the member table, the choices of the parameter dialog with the rules of
// its click handlers, the three queries (documents, their tax lines,
// totals) built from the selections with every key a bound parameter, the
// choice of the template, and the loader that reads the queries, the day
// table and the sums of the group footers and of the summary.

#include "db/database.h"
#include "text/currency.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace fiscal::books::conferencia {

enum class Membro { Entrada, Saida, Servico, ServicoTomado, PagServicos };

// The selections of the dialog, each over the shared multi-selection
// dialog; a value is a bit of MembroConferencia's masks.
enum class Selecao : unsigned {
    Imposto = 1,
    Pessoa = 2,
    CodigoFiscal = 4,
    Estado = 8,
    Municipio = 16,
    CentroCusto = 32,
};
constexpr unsigned bit(Selecao s) { return static_cast<unsigned>(s); }

// "Ordem de Agrupamento por Dia": the split of the day totals.
enum class OpcaoDia { Imposto, Pessoa, CodigoFiscal, Nenhum };

// A day option of a member: its caption, procedure and template.
struct OpcaoDiaMembro {
    OpcaoDia opcao;
    const char* rotulo;
    const char* procedimento;
    const char* modelo;
};

// A template's label that a detail band's handler sets to the payment kind.
struct RotuloPagamento {
    const char* evento;
    const char* rotulo;
};

struct MembroConferencia {
    Membro membro;
    const char* classe;
    const char* titulo;     // the form's caption
    const char* cabecalho;  // def_labComentario
    const char* descricao;  // def_labDescComentario

    const char* documentos;   // the posting table
    const char* itens;        // its tax lines
    const char* colunaPeriodo;  // qualified: L.LA_ENTRADA, P.PR_PAGAMENTO
    const char* pipelineDocumentos;
    const char* pipelineDia;  // empty: no day listing

    unsigned selecoes;            // buttons shown
    unsigned restringeDocumentos;
    unsigned restringeItens;
    unsigned restringeTotais;
    unsigned restringeGrupos;     // the group footers' sums
    bool totais;                  // a totals query is prepared

    bool caixaDia, caixaEstado, caixaMunicipio;
    std::vector<OpcaoDiaMembro> opcoesDia;  // in the option group's order, "Nenhum" last
    const char* colunaDataDia;    // DT_ENTRADA, DT_SAIDA
    const char* colunaNomeDia;    // RAZAO_SOCIAL, RE_RAZAO_SOCIAL
    bool diaComCodigoFiscal;

    const char* modelo;           // default, "Sintético"
    const char* modeloAnalitico;  // empty: none
    const char* modeloCentroCusto;
    const char* modeloEstado;
    const char* modeloMunicipio;

    bool modoTexto;
    bool variaveisPpVariable;  // ppVariable1Calc / ppVariable2Calc
    std::vector<RotuloPagamento> rotulosPagamento;
    bool rotulosServico;       // lbTpNFPrint, lbSituacaoPrint
    const char* eventoGrupoMunicipio;  // empty: none
    const char* eventoGrupoEstado;
    QStringList rotulosGrupo;  // base, tax, exempt, other
    const char* rotuloResumo;  // empty: no summary handler
};

const MembroConferencia& membro(Membro m);

// ---- Labels the templates and the text layouts print --------------------

// LA_TIPO "0" "À Vista", "1" "À Prazo"; anything else: empty (the label
// keeps its text).
QString tipoPagamento(const QString& laTipo);
// LA_TIPO_NOTA as text; an unknown code: empty.
QString tipoNota(const QString& laTipoNota);
// LA_SITUACAO "P", "R", "C" as text; anything else: empty.
QString situacao(const QString& laSituacao);

// ---- The dialog's choices ------------------------------------------------

// The checked keys of each selection opened; an unchecked or never opened
// selection restricts nothing.
class Selecoes {
public:
    void define(Selecao s, const QStringList& chaves) { chaves_[s] = chaves; }
    void descarta(Selecao s) { chaves_.erase(s); }
    // The keys when at least one is checked; empty otherwise.
    QStringList chaves(Selecao s) const;
    bool restringe(Selecao s) const { return !chaves(s).isEmpty(); }

private:
    std::map<Selecao, QStringList> chaves_;
};

// Enabled and visible of the dialog's controls, as the handlers leave them.
struct Controles {
    bool btnImposto = true;
    bool btnRepresentante = true;
    bool btnCodFiscal = true;
    bool Btmunicipio = false;
    bool CkEstado = true;
    bool CkMunicipio = false;
    bool rgAgrupamentoVisivel = false;
    bool rgOrdemVisivel = true;
};

// The choices of one form and the rules of its click handlers.
class Escolhas {
public:
    Escolhas(const MembroConferencia& m, QString pastaModelos);

    const MembroConferencia& m;
    QString pastaModelos;  // the reports folder, ending with "/"

    QDate inicio, fim;          // per_Inicial, per_Final
    bool analitico = false;     // rgTipoRel
    bool ordemPorData = true;   // rgOrdem "Data, Espécie, Série, Número"
    bool agrupaDia = false;     // CheckAgrupa
    OpcaoDia opcaoDia = OpcaoDia::Nenhum;
    bool agrupaEstado = false;  // CkEstado
    bool agrupaMunicipio = false;  // CkMunicipio
    QString RptName;
    QString pipeline;           // the data the report walks
    Selecoes selecoes;
    Controles controles;

    QString modeloPadrao() const;
    // 1: "Sintético" or "Analítico".
    void rgTpRelatorioClick(bool analiticoEscolhido);
    // 2 and 3: "Agrupar por dia" and the day option.
    void CheckAgrupaClick(bool marcado);
    void rgAgrupamentoClick();
    // 4: the states chosen (the keys checked); the municipalities dropped.
    void estadosEscolhidos(const QStringList& chaves);
    // 6: the cost centres chosen.
    void centrosEscolhidos(const QStringList& chaves);
    // 7: a click on one grouping box sets the other to the opposite.
    void CkEstadoClick(bool marcado);
    void CkMunicipioClick(bool marcado);

    // The template the next listing is laid out from.
    QString modeloEscolhido() const;
    const OpcaoDiaMembro& opcaoDiaAtual() const;
};

// A folder and a file name joined by one separator.
QString juntaCaminho(const QString& pasta, const QString& nome);

// ---- The queries ---------------------------------------------------------

struct Consulta {
    QString sql;
    db::Params params;
};

struct Consultas {
    Consulta documentos;
    // The tax lines of the period's documents (the same documents as the
    // documents query), by document: the report's tax-line pipeline gives
    // those of the current document. One statement for the period.
    Consulta itens;
    Consulta totais;  // empty sql: no totals
};

struct Contexto {
    int empresa = 0;
    int filial = 0;
};

Consultas MontaConsultas(const Escolhas& e, const Contexto& c);
// "column IN (:PREFIX_1, ...)": every key a parameter appended to params,
// the keys of an integer column bound as numbers.
QString EmChaves(const QString& coluna, const QString& prefixo, const QStringList& chaves, bool inteiro,
                 db::Params& params);
// The sums of the group footers, one row per municipality (ID_MUNICIPIO)
// or state (ID_UF) with VALOR_BASE, VALOR_IMPOSTO, VALOR_ISENTAS and
// VALOR_OUTRAS.
Consulta MontaSomaGrupos(const Escolhas& e, const Contexto& c, bool porEstado);

// ---- The loader ----------------------------------------------------------

struct Dados {
    QStringList colunasDocumentos, colunasItens;
    std::vector<db::Row> documentos;
    QHash<int, std::vector<db::Row>> itens;  // by ID_LANCAMENTO
    db::Row totais;                          // SUM, SUM_1, SUM_2, SUM_3
    int linhas = 0;                          // tax lines read
    const std::vector<db::Row>& itensDe(int lancamento) const;
};

// Reads the three queries in one read transaction.
Dados Carrega(db::Connection& conn, const Consultas& q);

// A group footer's four sums.
struct SomaGrupo {
    Currency base, imposto, isentas, outras;
};
QHash<QString, SomaGrupo> CarregaSomaGrupos(db::Connection& conn, const Consulta& q);

// The day table: the rows of the day option's procedure, copied by name
// into the member's columns (texts cut to their widths) with the running
// totals recomputed from the first row.
std::vector<db::Row> CarregaDia(db::Connection& conn, const Escolhas& e, const Contexto& c);
QStringList colunasDia(const MembroConferencia& m);

// Base + exempt + other over every entry tax line of the branch in the
// period, whatever the selections (the entries' summary).
Currency TotalEntradas(db::Connection& conn, const Contexto& c, const QDate& inicio, const QDate& fim);

}  // namespace fiscal::books::conferencia
