#pragma once

#include "catalogue/BookTable.h"
#include "catalogue/BulkWork.h"

#include <memory>
#include <optional>

// Frees a table of rows on a pool thread while the caller goes on (the pages of a million rows' texts are
// hundreds of megabytes to give back); the end of the object waits for it, so nothing is left running.
class RowRelease
{
public:
    explicit RowRelease(BookTable rows)
    {
        if (rows.size() < minimumRows) {
            return; // freed here: handing it on would cost more than it saves
        }
        auto held = std::make_shared<BookTable>(std::move(rows));
        m_release.emplace([held] { held->clear(); });
    }
    ~RowRelease()
    {
        if (m_release) {
            m_release->finish();
        }
    }
    RowRelease(const RowRelease&) = delete;
    RowRelease& operator=(const RowRelease&) = delete;

private:
    static constexpr size_t minimumRows = 20000;
    std::optional<PoolTask> m_release;
};
