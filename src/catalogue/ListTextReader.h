#pragma once

#include "catalogue/Book.h"

#include <QString>
#include <array>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

// Texts that many rows repeat (an author's name), decoded once and shared by every row that has them, for
// all the threads of one read: one string instead of thousands saves memory and makes equal texts one
// string for the sort. Safe to use from several threads at once.
class SharedTextPool
{
public:
    SharedTextPool();
    ~SharedTextPool();
    SharedTextPool(const SharedTextPool&) = delete;
    SharedTextPool& operator=(const SharedTextPool&) = delete;

    // The shared text for valid UTF-8 bytes.
    QString get(std::string_view bytes);

private:
    class Shard;
    static constexpr size_t shardCount = 64;
    std::array<std::unique_ptr<Shard>, shardCount> m_shards;
};

// The books of list text in 8-bit form: whole lines (the last one may lack its line end), each read as
// UTF-8 when it is valid UTF-8 and as Windows-1252 when it is not. Line ends LF, CRLF or CR; empty lines
// are skipped. A line end split between two texts makes an empty line, so texts cut after a line end
// read together exactly as their concatenation does.
std::vector<Book> readListLines(std::string_view text, SharedTextPool& authors);
