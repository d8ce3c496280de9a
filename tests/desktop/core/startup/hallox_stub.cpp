// A stand-in for libHallox.so in the start-up tests: it appends the calls
// it gets to the file named by HALLOX_STUB_LOG and refuses every login.
// With HALLOX_STUB_WAIT set its login waits, as the real dialog does, in an
// event loop until the program ends it.
#include <QEventLoop>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void record(const std::string& line)
{
    if (const char* path = std::getenv("HALLOX_STUB_LOG")) {
        if (FILE* f = std::fopen(path, "a")) {
            std::fprintf(f, "%s\n", line.c_str());
            std::fclose(f);
        }
    }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) bool GetPasswordDlg(void*, char*, char*, unsigned short, unsigned short, void*)
{
    record("GetPasswordDlg");
    if (std::getenv("HALLOX_STUB_WAIT")) {
        QEventLoop waiting;
        waiting.exec();
        record("GetPasswordDlg ended");
    }
    return false;
}

__attribute__((visibility("default"))) void DisplaySplash(void*, const char* module, const char* product,
                                                          const char* version, const char*, const char*)
{
    record(std::string("DisplaySplash ") + module + " " + product + " " + version);
}

__attribute__((visibility("default"))) void RemoveSplash()
{
    record("RemoveSplash");
}

__attribute__((visibility("default"))) void DisplayAbout(void*, const char*, const char*, const char*, const char*)
{
    record("DisplayAbout");
}

}
