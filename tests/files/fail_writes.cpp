// Preloaded into a test, this makes every write to a file opened below the folder named by
// QB_FAIL_WRITES_UNDER fail as on a full disk (ENOSPC), while everything else works: the opens succeed and
// the failure comes where a full disk shows it, at the write.

#include "support/OpenHooks.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <sys/uio.h>
#include <unistd.h>

namespace {

std::mutex& lock()
{
    static std::mutex m;
    return m;
}

std::set<int>& failing()
{
    static std::set<int> fds;
    return fds;
}

bool below(const char* path)
{
    const char* folder = std::getenv("QB_FAIL_WRITES_UNDER");
    if (!folder || !*folder || !path) {
        return false;
    }
    const size_t n = std::strlen(folder);
    return std::strncmp(path, folder, n) == 0 && (path[n] == '\0' || path[n] == '/');
}

int track(int fd, const char* path)
{
    if (fd >= 0) {
        std::lock_guard guard(lock());
        if (below(path)) {
            failing().insert(fd);
        } else {
            failing().erase(fd);
        }
    }
    return fd;
}

bool fails(int fd)
{
    std::lock_guard guard(lock());
    return failing().count(fd) != 0;
}

template <typename Open>
int openTracked(const char* path, int, Open&& open)
{
    return track(open(), path);
}
} // namespace

QB_DEFINE_OPEN_FUNCTIONS(openTracked)

extern "C" {

ssize_t write(int fd, const void* data, size_t size)
{
    if (size > 0 && fails(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return openhooks::next<ssize_t (*)(int, const void*, size_t)>("write")(fd, data, size);
}

ssize_t writev(int fd, const struct iovec* parts, int count)
{
    if (fails(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return openhooks::next<ssize_t (*)(int, const struct iovec*, int)>("writev")(fd, parts, count);
}

int close(int fd)
{
    {
        std::lock_guard guard(lock());
        failing().erase(fd);
    }
    return openhooks::next<int (*)(int)>("close")(fd);
}
}
