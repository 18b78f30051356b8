// Preloaded into a test, this makes every write to a file opened below the folder named by
// QB_FAIL_WRITES_UNDER fail as on a full disk (ENOSPC), while everything else works: the opens succeed and
// the failure comes where a full disk shows it, at the write.

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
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

template <typename Fn>
Fn next(const char* name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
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

mode_t modeArgument(int flags, va_list args)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    return track(next<int (*)(const char*, int, ...)>("open")(path, flags, mode), path);
}

int open64(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    return track(next<int (*)(const char*, int, ...)>("open64")(path, flags, mode), path);
}

int openat(int dir, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    return track(next<int (*)(int, const char*, int, ...)>("openat")(dir, path, flags, mode), path);
}

int openat64(int dir, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    return track(next<int (*)(int, const char*, int, ...)>("openat64")(dir, path, flags, mode), path);
}

ssize_t write(int fd, const void* data, size_t size)
{
    if (size > 0 && fails(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return next<ssize_t (*)(int, const void*, size_t)>("write")(fd, data, size);
}

ssize_t writev(int fd, const struct iovec* parts, int count)
{
    if (fails(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return next<ssize_t (*)(int, const struct iovec*, int)>("writev")(fd, parts, count);
}

int close(int fd)
{
    {
        std::lock_guard guard(lock());
        failing().erase(fd);
    }
    return next<int (*)(int)>("close")(fd);
}
}
