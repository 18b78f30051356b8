// Preloaded into a process, this makes every write to a regular file below the folder named by the
// environment variable QB_FAIL_WRITES_UNDER fail as on a full disk (ENOSPC). The variable is read at each
// write, so the process itself can switch the failure on and off; unset, nothing changes.

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

template <typename Fn>
Fn next(const char* name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// Whether writes to fd are to fail now. A file opened without a name (O_TMPFILE) is listed in its folder.
bool failing(int fd)
{
    const char* folder = std::getenv("QB_FAIL_WRITES_UNDER");
    if (!folder || !*folder) {
        return false;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) {
        return false;
    }
    target[n] = '\0';
    const size_t length = std::strlen(folder);
    return std::strncmp(target, folder, length) == 0 && (target[length] == '/' || target[length] == '\0');
}

} // namespace

extern "C" {

ssize_t write(int fd, const void* buffer, size_t count)
{
    if (failing(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return next<ssize_t (*)(int, const void*, size_t)>("write")(fd, buffer, count);
}

ssize_t writev(int fd, const iovec* parts, int count)
{
    if (failing(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return next<ssize_t (*)(int, const iovec*, int)>("writev")(fd, parts, count);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset)
{
    if (failing(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite")(fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset)
{
    if (failing(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64")(fd, buffer, count, offset);
}
}
