#include "catalogue/ListTextReader.h"

#include "catalogue/TextDecoding.h"
#include "text/LineEnds.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>

namespace {
// The few texts a column repeats on every row (a medium) are decoded once and shared by the rows of one
// text that have them. Only a handful are kept, so the lookup stays in the cache and takes no lock.
class FewSharedTexts
{
public:
    template <typename Decode>
    QString get(std::string_view bytes, Decode&& decode)
    {
        for (size_t i = 0; i < m_count; ++i) {
            if (m_keys[i] == bytes) {
                return m_texts[i];
            }
        }
        QString text = decode(bytes);
        if (m_count < capacity) {
            // The key points into the caller's text, which outlives this table.
            m_keys[m_count] = bytes;
            m_texts[m_count] = text;
            ++m_count;
        }
        return text;
    }

private:
    static constexpr size_t capacity = 16;
    std::array<std::string_view, capacity> m_keys;
    std::array<QString, capacity> m_texts;
    size_t m_count = 0;
};

QString decodeUtf8(std::string_view bytes)
{
    // A BOM inside the text is a character there, as it is for the whole-text decoder.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}
} // namespace

// One part of the pool, by hash, behind its own lock: threads that read different texts rarely wait.
class SharedTextPool::Shard
{
public:
    Shard() : m_slots(64) {}

    QString get(std::string_view bytes, size_t hash)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        size_t i = (hash >> 6) & (m_slots.size() - 1);
        for (; m_slots[i].entry != 0; i = (i + 1) & (m_slots.size() - 1)) {
            if (m_slots[i].hash == hash) {
                const Entry& entry = m_entries[m_slots[i].entry - 1];
                if (std::string_view(m_keys).substr(entry.offset, entry.length) == bytes) {
                    return entry.text;
                }
            }
        }
        QString text = decodeUtf8(bytes);
        // A list where nothing repeats must not grow a second index as large as itself.
        if (m_entries.size() < maxTexts) {
            m_entries.push_back(Entry{m_keys.size(), bytes.size(), text});
            m_keys.append(bytes);
            m_slots[i] = Slot{hash, m_entries.size()};
            if (m_entries.size() * 2 > m_slots.size()) {
                grow();
            }
        }
        return text;
    }

private:
    struct Slot
    {
        size_t hash = 0;
        size_t entry = 0; // 1 + the index in m_entries; 0 for a free slot
    };
    struct Entry
    {
        size_t offset;
        size_t length;
        QString text;
    };
    static constexpr size_t maxTexts = 1024;

    void grow()
    {
        std::vector<Slot> wider(m_slots.size() * 2);
        for (const Slot& slot : m_slots) {
            if (slot.entry != 0) {
                size_t i = (slot.hash >> 6) & (wider.size() - 1);
                while (wider[i].entry != 0) {
                    i = (i + 1) & (wider.size() - 1);
                }
                wider[i] = slot;
            }
        }
        m_slots.swap(wider);
    }

    std::mutex m_lock;
    std::vector<Slot> m_slots;
    std::vector<Entry> m_entries;
    std::string m_keys;
};

SharedTextPool::SharedTextPool()
{
    for (auto& shard : m_shards) {
        shard = std::make_unique<Shard>();
    }
}

SharedTextPool::~SharedTextPool() = default;

QString SharedTextPool::get(std::string_view bytes)
{
    const size_t hash = std::hash<std::string_view>{}(bytes);
    return m_shards[hash & (shardCount - 1)]->get(bytes, hash);
}

namespace {
class LineReader
{
public:
    explicit LineReader(SharedTextPool& authors) : m_authors(authors) {}

    void read(std::string_view line, Book& book)
    {
        std::string_view fields[5];
        bool present[5] = {};
        size_t start = 0;
        for (int count = 0; count < 5; ++count) {
            present[count] = true;
            const size_t tab = line.find('\t', start);
            if (tab == std::string_view::npos) {
                fields[count] = line.substr(start);
                break;
            }
            fields[count] = line.substr(start, tab - start);
            start = tab + 1;
        }
        book.setRead(readFlagFor(fields[3]));
        // Fields split at ASCII bytes, which are never part of a multi-byte sequence; the whole line,
        // dropped fields included, decides whether it is UTF-8.
        if (!isValidUtf8(line)) {
            book.title = eightBit(fields[0], present[0]);
            book.authors = eightBit(fields[1], present[1]);
            book.medium = eightBit(fields[2], present[2]);
            book.gist = eightBit(fields[4], present[4]);
            return;
        }
        book.title = decode(fields[0], present[0]);
        book.authors = fields[1].empty() ? empty(present[1]) : m_authors.get(fields[1]);
        if (fields[2].empty()) {
            book.medium = empty(present[2]);
        } else {
            book.medium = m_media.get(fields[2], [this](std::string_view b) { return decode(b, true); });
        }
        book.gist = decode(fields[4], present[4]);
    }

private:
    static QString empty(bool present)
    {
        // An empty field is an empty text, a missing one no text, as the line reader has them.
        return present ? QStringView(u"").toString() : QString();
    }

    static QString eightBit(std::string_view bytes, bool present)
    {
        return bytes.empty() ? empty(present) : fromWindows1252(bytes);
    }

    QString decode(std::string_view bytes, bool present)
    {
        if (bytes.empty()) {
            return empty(present);
        }
        return m_decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    }

    // A BOM inside the text is a character there, as it is for the whole-text decoder.
    QStringDecoder m_decoder{QStringDecoder::Utf8,
                             QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
    FewSharedTexts m_media;
    SharedTextPool& m_authors;
};
} // namespace

std::vector<Book> readListLines(std::string_view text, SharedTextPool& authors)
{
    const char* const data = text.data();
    const size_t n = text.size();
    std::vector<Book> books;
    books.reserve(static_cast<size_t>(std::count(data, data + n, '\n')) + 1);
    LineReader reader(authors);
    size_t p = 0;
    while (p < n) {
        const LineEnd end = lineEndFrom(data, p, n);
        if (end.at > p) {
            reader.read(text.substr(p, end.at - p), books.emplace_back());
        }
        p = end.next;
    }
    return books;
}
