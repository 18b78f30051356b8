#pragma once

// For libraries preloaded into a test: QB_DEFINE_OPEN_FUNCTIONS(hook) defines the C library's four open
// functions, each of which calls hook(path, flags, open), where open() opens as the C library would.

#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>

namespace openhooks {
template <typename Fn>
Fn next(const char* name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

inline mode_t modeArgument(int flags, va_list args)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(args, int)) : 0;
}
} // namespace openhooks

#define QB_OPEN_FUNCTION(name, hook)                                                                         \
    extern "C" int name(const char* path, int flags, ...)                                                    \
    {                                                                                                        \
        va_list args;                                                                                        \
        va_start(args, flags);                                                                               \
        const mode_t mode = openhooks::modeArgument(flags, args);                                            \
        va_end(args);                                                                                        \
        return hook(path, flags, [&] {                                                                       \
            return openhooks::next<int (*)(const char*, int, ...)>(#name)(path, flags, mode);                \
        });                                                                                                  \
    }

#define QB_OPENAT_FUNCTION(name, hook)                                                                       \
    extern "C" int name(int dir, const char* path, int flags, ...)                                           \
    {                                                                                                        \
        va_list args;                                                                                        \
        va_start(args, flags);                                                                               \
        const mode_t mode = openhooks::modeArgument(flags, args);                                            \
        va_end(args);                                                                                        \
        return hook(path, flags, [&] {                                                                       \
            return openhooks::next<int (*)(int, const char*, int, ...)>(#name)(dir, path, flags, mode);      \
        });                                                                                                  \
    }

#define QB_DEFINE_OPEN_FUNCTIONS(hook)                                                                       \
    QB_OPEN_FUNCTION(open, hook)                                                                             \
    QB_OPEN_FUNCTION(open64, hook)                                                                           \
    QB_OPENAT_FUNCTION(openat, hook)                                                                         \
    QB_OPENAT_FUNCTION(openat64, hook)
