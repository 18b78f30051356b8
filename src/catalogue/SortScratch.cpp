#include "catalogue/SortScratch.h"

void* SortScratch::room(size_t bytes)
{
    if (m_bytes < bytes) {
        release(); // the old room goes before the new one is asked for
        m_memory = makeLargeArray<std::byte>(bytes);
        m_bytes = bytes;
    }
    return m_memory.get();
}

void SortScratch::release()
{
    m_memory.reset();
    m_bytes = 0;
}

void SortScratch::adopt(LargeArray<std::byte> memory, size_t bytes)
{
    m_memory = std::move(memory);
    m_bytes = m_memory ? bytes : 0;
}
