// Stand-in for a program started by the main window: writes its arguments,
// one a line, to "<its own path>.args", then renames it into place so that a
// reader never sees half a file.
#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    self[n] = '\0';
    const std::string target = std::string(self) + ".args";
    const std::string partial = target + ".part";
    std::FILE* f = std::fopen(partial.c_str(), "w");
    if (!f) return 1;
    for (int i = 1; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
    std::fclose(f);
    return std::rename(partial.c_str(), target.c_str()) == 0 ? 0 : 1;
}
