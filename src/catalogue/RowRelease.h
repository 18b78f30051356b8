#pragma once

#include "catalogue/BookTable.h"

#include <thread>
#include <utility>
#include <vector>

// Frees a table of rows on another thread while the caller goes on (the pages of a million rows' texts are
// hundreds of megabytes to give back); the end of the object waits for it, so nothing is left running.
class RowRelease
{
public:
    explicit RowRelease(BookTable rows)
    {
        if (rows.size() < minimumRows) {
            return; // freed here: a thread would cost more than it saves
        }
        m_thread = std::jthread([rows = std::move(rows)]() mutable { rows.clear(); });
    }
    RowRelease(const RowRelease&) = delete;
    RowRelease& operator=(const RowRelease&) = delete;

private:
    static constexpr size_t minimumRows = 20000;
    std::jthread m_thread;
};
