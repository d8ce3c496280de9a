// Writes one item of the script collection at build time.
// usage: <program> <output.sql> <repository root> <shared data folder>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) return 2;
    std::FILE* f = std::fopen(argv[1], "w");
    if (!f) return 1;
    std::fputs("-- (empty until its statements are generated)\n", f);
    return std::fclose(f) == 0 ? 0 : 1;
}
