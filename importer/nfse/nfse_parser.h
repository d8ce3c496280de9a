#pragma once
// The parser of NFS-e files: it loads one file, finds how many notes the
// file's layout holds and where the first lies, runs the layout's reading
// once per note and keeps the notes and the error lines of every file it is
// given, one behind the other.
//
// Each municipal layout adds its reading (a PassoLayout) to the table of
// nfse_steps.cpp; the frame here is the same for all of them.

#include "nfse_model.h"
#include "xml/xml_document.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace fiscal::nfse {

class TLayoutXML_Base;

// The reading of the notes of one layout, made anew for every file.
class PassoLayout {
public:
    virtual ~PassoLayout() = default;
    // Before the first note of the file.
    virtual void iniciar(TLayoutXML_Base& parser) {}
    // The note of index i (0 ≤ i < the file's note count). It creates the
    // note with parser.novaNota(), fills it and hands it over with
    // parser.concluirNota(); an error it lets out ends the reading of the
    // file.
    virtual void lerNota(TLayoutXML_Base& parser, int i) = 0;
};

using CriarPasso = std::function<std::unique_ptr<PassoLayout>()>;
// The reading of each layout, by the layout's value; empty for a layout not
// read yet.
using TabelaPassos = std::array<CriarPasso, kQuantidadeLayouts>;
const TabelaPassos& tabelaPassos();

// The NFCom document list of the main window, as far as the parser uses it.
class LeitorNFCom {
public:
    virtual ~LeitorNFCom() = default;
    // Empties the list and loads the documents of the file into it; a file
    // that cannot be read fails.
    virtual void carregar(const QString& arquivo) = 0;
    // Turns the list's documents into the parser's notes; it empties Notas
    // first.
    virtual void serializar(TLayoutXML_Base& parser) = 0;
};

// The three kinds of error block, each line trimmed. Before the first note
// of a file there is no note to show: the "Erro Não Identificado" block then
// carries the message and empty values.
QStringList blocoErroNaoIdentificado(const QString& erro, const TNFSe* nota);
QStringList blocoErroTomador(const TNFSe& nota);
QStringList blocoErroLayout(const TNFSe& nota);
// The block of a note refused for one of its values: the file, the note
// (its number and key as read, and its place in the file) and the field,
// in one line and then label by label.
QStringList blocoNotaRecusada(const QString& arquivo, int posicao, const TNFSe& nota);

// The most attributes one element may carry. The documents of every layout
// carry a handful; many thousands only slow the parser down (the check of
// repeated names grows with their square).
inline constexpr int kMaximoAtributos = xml::kMaxAttributes;
// The greatest number of attributes an element of the text carries, counted
// without parsing it.
int maiorQuantidadeAtributos(const QByteArray& texto);
// The bytes of an NFS-e file. Only a regular file is read: a pipe, a device
// or a folder is refused at once, without waiting on it, as is a file above
// the XML layer's size limit. The messages are Portuguese and name the file.
QByteArray lerArquivoXml(const QString& caminho);
// The same refusal of what is no regular file, for a reader that opens the
// file itself (the NFCom documents').
void exigirArquivoComum(const QString& caminho);

class TLayoutXML_Base {
public:
    explicit TLayoutXML_Base(TabelaPassos passos = tabelaPassos());

    // What the engine sets before each file.
    QString ArquivoXML;  // full path of the file
    TLayoutMunicipios LayoutXML = TLayoutMunicipios::tpSalvador;
    std::int32_t ServicoPadrao_ID = 0;  // the default service the user chose
    bool NFSeCom = false;               // the file is an NFCom (model 62) document
    LeitorNFCom* NFSeMod62 = nullptr;   // the NFCom documents; not owned

    // Loads ArquivoXML and finds its notes. A file that cannot be read, is
    // not well-formed, is too large or lacks the element its layout counts
    // fails with a Portuguese message, and nothing of it is kept. An NFCom
    // file goes to the NFCom document list instead.
    void LoadXML();
    // Reads every note of the loaded file into Notas, behind what Notas
    // holds. An error while reading ends the file: the notes before it stay,
    // the note being read is dropped and an "Erro Não Identificado" block
    // goes to ErrosSerializacao; nothing is passed on.
    void SerializaNFSe();
    // NF-e and single notes are not read by this program.
    void SerializeNFe() {}
    // Frees the loaded file's tree once its notes are read: a run holds one
    // file's notes, not its tree as well.
    void liberarDocumento();
    // Files above this size of the layouts whose notes are whole elements at
    // one depth (Salvador, Feira de Santana, Belo Horizonte) are read one
    // note at a time by LoadXML, never as a whole tree: a large file then
    // costs little more than its notes. Their reading is the same.
    std::int64_t LimiteArvoreInteira = 8LL * 1024 * 1024;

    // Empty, or why the loaded file is not of the parser's layout: its first
    // note lacks, where the layout looks for them, every element a note of
    // the layout carries. The reading goes on as the layout says; the run
    // refuses such a file before posting any of it.
    const QString& foraDoLeiaute() const { return foraDoLeiaute_; }

    // The notes of every file read so far, and the error lines.
    std::vector<TNFSe> Notas;
    QStringList ErrosSerializacao;

    // ---- for the layout readings ----------------------------------------
    const xml::Document& XML_Document() const { return documento_; }
    // The number of notes of the loaded file and its first note element (none
    // when the layout sets none or the file has no note).
    int quantidadeNotas() const { return quantidade_; }
    const xml::Node& primeiraNota() const { return primeira_; }
    // The element of the note being read.
    xml::Node fTagCompNfse;

    // A new note of the parser's layout, the one being read.
    TNFSe& novaNota();
    // The note being read, or none.
    TNFSe* notaEmLeitura() { return atual_ ? &*atual_ : nullptr; }
    // Appends the note being read to Notas.
    void concluirNota();
    // Drops the note being read.
    void descartarNota() { atual_.reset(); }

    void adicionarErroTomador(const TNFSe& nota);
    void adicionarErroLayout(const TNFSe& nota);

private:
    void localizarNotas(const xml::Document& documento, int& quantidade, xml::Node& primeira,
                        QString& foraDoLeiaute) const;
    // LoadXML and SerializaNFSe in one pass over a large file; false when the
    // file has no note where the layout looks (the whole tree is read then).
    bool lerPorPartes(const QByteArray& bytes);
    std::unique_ptr<PassoLayout> criarPasso() const;
    void adicionar(const QStringList& bloco);

    TabelaPassos passos_;
    xml::Document documento_;
    int quantidade_ = 0;
    xml::Node primeira_;
    std::optional<TNFSe> atual_;
    QString foraDoLeiaute_;
    bool lidoPorPartes_ = false;  // the loaded file's notes are read already
    QStringList errosPorPartes_;   // its blocks, for SerializaNFSe
};

}  // namespace fiscal::nfse
