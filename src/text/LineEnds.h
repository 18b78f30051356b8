#pragma once

#include <QChar>
#include <cstddef>
#include <cstring>

// A line's end: LF, CR or CR LF, or the end of the text. Every text the program reads line by line (the
// list file, the settings file) ends its lines this way.
struct LineEnd
{
    size_t at;   // where the line's own text stops
    size_t next; // where the next line starts, past a CR LF as one end
};

// The end of the line in data[0, size) that goes on at position from.
inline LineEnd lineEndFrom(const char* data, size_t from, size_t size)
{
    size_t at = size;
    if (const void* lf = std::memchr(data + from, '\n', size - from)) {
        at = static_cast<size_t>(static_cast<const char*>(lf) - data);
    }
    if (const void* cr = std::memchr(data + from, '\r', at - from)) {
        at = static_cast<size_t>(static_cast<const char*>(cr) - data);
    }
    const bool crLf = at + 1 < size && data[at] == '\r' && data[at + 1] == '\n';
    return {at, at + (crLf ? 2 : 1)};
}

inline LineEnd lineEndFrom(const QChar* data, size_t from, size_t size)
{
    size_t at = from;
    while (at < size && data[at] != u'\n' && data[at] != u'\r') {
        ++at;
    }
    const bool crLf = at + 1 < size && data[at] == u'\r' && data[at + 1] == u'\n';
    return {at, at + (crLf ? 2 : 1)};
}
