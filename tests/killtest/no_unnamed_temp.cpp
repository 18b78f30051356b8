// Preloaded into the writer, this makes the process behave as on a file system without unnamed temporary
// files (O_TMPFILE): every save then goes through a named temporary file and a rename.

#include "support/OpenHooks.h"

#include <cerrno>

namespace {
template <typename Open>
int refuseUnnamed(const char*, int flags, Open&& open)
{
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return open();
}
} // namespace

QB_DEFINE_OPEN_FUNCTIONS(refuseUnnamed)
