// Exclusive creation and replacing renames. C11's fopen mode "x" and rename()
// do both on POSIX systems, but the Windows C runtime the plug-in links
// (msvcrt) knows no "x" and its rename() never replaces, so Windows goes
// through its own calls here.
#include "host/file_system.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#endif

std::FILE* CreateNewFile(const char* path) {
#ifdef _WIN32
    const int fd = _open(path, _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return nullptr;
    std::FILE* file = _fdopen(fd, "wb");
    if (!file)
        _close(fd);
    return file;
#else
    return std::fopen(path, "wbx");
#endif
}

bool MoveFileOver(const char* from, const char* to) {
#ifdef _WIN32
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return std::rename(from, to) == 0;
#endif
}
