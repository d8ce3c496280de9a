#pragma once
// Reads a whole Sintegra file and sorts its lines into one list of record
// objects per record type, in file order. Lines of no known type (empty
// lines, 60 records of another subtype, 61 records with a letter in column
// 3, a type code not in columns 1-2) are skipped without a message.

#include "sintegra/sintegra_records.h"

#include <QString>
#include <memory>
#include <stdexcept>
#include <vector>

namespace fiscal::sintegra {

// The file could not be opened or read; the text names it.
class SintegraFileError : public std::runtime_error {
public:
    explicit SintegraFileError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

template <class T>
using ListaRegistros = std::vector<std::unique_ptr<T>>;

class TLoadSintegra {
public:
    TLoadSintegra() = default;

    // Windows-1252 text with CR LF or LF line ends. A file that cannot be
    // opened or read raises SintegraFileError and leaves the lists as they
    // were.
    void CarregaArquivo(const QString& path);

    const ListaRegistros<TSintegraReg10>& Lista10() const { return lista10_; }
    const ListaRegistros<TSintegraReg11>& Lista11() const { return lista11_; }
    const ListaRegistros<TSintegraReg50>& Lista50() const { return lista50_; }
    const ListaRegistros<TSintegraReg51>& Lista51() const { return lista51_; }
    const ListaRegistros<TSintegraReg53>& Lista53() const { return lista53_; }
    const ListaRegistros<TSintegraReg54>& Lista54() const { return lista54_; }
    const ListaRegistros<TSintegraReg55>& Lista55() const { return lista55_; }
    const ListaRegistros<TSintegraReg60A>& Lista60A() const { return lista60A_; }
    const ListaRegistros<TSintegraReg60M>& Lista60M() const { return lista60M_; }
    const ListaRegistros<TSintegraReg60R>& Lista60R() const { return lista60R_; }
    const ListaRegistros<TSintegraReg61>& Lista61() const { return lista61_; }
    const ListaRegistros<TSintegraReg70>& Lista70() const { return lista70_; }
    const ListaRegistros<TSintegraReg71>& Lista71() const { return lista71_; }
    const ListaRegistros<TSintegraReg74>& Lista74() const { return lista74_; }
    const ListaRegistros<TSintegraReg75>& Lista75() const { return lista75_; }
    const ListaRegistros<TSintegraReg90>& Lista90() const { return lista90_; }

    // Whether a file was loaded (the loader starts without lists).
    bool Carregado() const { return carregado_; }

private:
    bool carregado_ = false;
    ListaRegistros<TSintegraReg10> lista10_;
    ListaRegistros<TSintegraReg11> lista11_;
    ListaRegistros<TSintegraReg50> lista50_;
    ListaRegistros<TSintegraReg51> lista51_;
    ListaRegistros<TSintegraReg53> lista53_;
    ListaRegistros<TSintegraReg54> lista54_;
    ListaRegistros<TSintegraReg55> lista55_;
    ListaRegistros<TSintegraReg60A> lista60A_;
    ListaRegistros<TSintegraReg60M> lista60M_;
    ListaRegistros<TSintegraReg60R> lista60R_;
    ListaRegistros<TSintegraReg61> lista61_;
    ListaRegistros<TSintegraReg70> lista70_;
    ListaRegistros<TSintegraReg71> lista71_;
    ListaRegistros<TSintegraReg74> lista74_;
    ListaRegistros<TSintegraReg75> lista75_;
    ListaRegistros<TSintegraReg90> lista90_;
};

}  // namespace fiscal::sintegra
