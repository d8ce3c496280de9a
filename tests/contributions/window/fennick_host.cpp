// A program of its own that calls libFennick.so without an application
// object: the call makes one and destroys it, shows its one message (a
// database that cannot be opened) and returns; the library is freed
// afterwards. Exits 0 when all of that held.
#include "fiscalwin/fiscal_records.h"

#include "dialogs/message_boxes.h"

#include <QCoreApplication>
#include <QDate>
#include <cstdio>
#include <dlfcn.h>

using namespace fiscal;

int main(int argc, char** argv)
{
    if (argc < 2) return 2;
    core::ScriptedMessages messages;
    core::ScopedMessagePresenter presenter(messages);
    void* library = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "%s\n", ::dlerror());
        return 3;
    }
    auto show = reinterpret_cast<Sped_ShowFn>(::dlsym(library, "Sped_Show"));
    if (!show) return 4;
    TDadosSPED d{};
    records::SetPaddedShortText(d.Server, QStringLiteral("localhost"));
    records::SetPaddedShortText(d.Database, QStringLiteral("/nao/existe/FISCAL.FDB"));
    d.Exercicio = double(QDate(1899, 12, 30).daysTo(QDate(2024, 2, 1)));
    d.TipoSped = tpSpedPisCofis;
    show(1, 1, d);
    ::dlclose(library);
    if (QCoreApplication::instance()) {
        std::fprintf(stderr, "the application object outlived the call\n");
        return 5;
    }
    if (messages.shown().size() != 1) {
        std::fprintf(stderr, "%zu messages shown\n", messages.shown().size());
        return 6;
    }
    std::printf("%s\n", messages.shown()[0].text.toUtf8().constData());
    return 0;
}
