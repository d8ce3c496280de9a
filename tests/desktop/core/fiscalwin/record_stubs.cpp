// Stand-ins for the events and contributions libraries: each export writes
// what it was given (the integers, then the record's bytes) to the file
// named by FISCAL_STUB_RECORD.
#include "fiscalwin/fiscal_records.h"

#include <cstdio>
#include <cstdlib>

namespace {

void record(const void* ints, std::size_t intsSize, const void* data, std::size_t dataSize)
{
    const char* path = std::getenv("FISCAL_STUB_RECORD");
    if (!path) return;
    if (std::FILE* f = std::fopen(path, "wb")) {
        std::fwrite(ints, 1, intsSize, f);
        std::fwrite(data, 1, dataSize, f);
        std::fclose(f);
    }
}

}  // namespace

#ifdef STUB_QUILLON
extern "C" __attribute__((visibility("default"))) void Quillon_Show(int32_t company, int32_t branch, TDadosFB data,
                                                                    int32_t tpSistema, int32_t page, int32_t event)
{
    const int32_t ints[5] = {company, branch, tpSistema, page, event};
    record(ints, sizeof ints, &data, sizeof data);
}
#endif

#ifdef STUB_FENNICK
extern "C" __attribute__((visibility("default"))) void Sped_Show(int32_t company, int32_t branch, TDadosSPED data)
{
    const int32_t ints[2] = {company, branch};
    record(ints, sizeof ints, &data, sizeof data);
}
#endif
