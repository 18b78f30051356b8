#include "catalogue/BookListFile.h"

#include "catalogue/ListLineCodec.h"
#include "catalogue/TextDecoding.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace {
// Texts that recur (an author's name, a medium) are decoded once and shared by every row that has
// them: one string instead of thousands, which saves time and much of a large catalogue's memory.
class SharedTexts
{
public:
    SharedTexts() : m_slots(1024) {}

    // The shared text for bytes, made by decode on first sight.
    template <typename Decode>
    QString get(std::string_view bytes, Decode&& decode)
    {
        const size_t hash = std::hash<std::string_view>{}(bytes);
        size_t i = hash & (m_slots.size() - 1);
        for (; m_slots[i].entry != 0; i = (i + 1) & (m_slots.size() - 1)) {
            if (m_slots[i].hash == hash) {
                const Entry& entry = m_entries[m_slots[i].entry - 1];
                if (std::string_view(m_keys).substr(entry.offset, entry.length) == bytes) {
                    return entry.text;
                }
            }
        }
        QString text = decode(bytes);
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
    // The index stays small and dense so that a probe rarely leaves the cache.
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
    static constexpr size_t maxTexts = 1 << 16;

    void grow()
    {
        std::vector<Slot> wider(m_slots.size() * 2);
        for (const Slot& slot : m_slots) {
            if (slot.entry != 0) {
                size_t i = slot.hash & (wider.size() - 1);
                while (wider[i].entry != 0) {
                    i = (i + 1) & (wider.size() - 1);
                }
                wider[i] = slot;
            }
        }
        m_slots.swap(wider);
    }

    std::vector<Slot> m_slots;
    std::vector<Entry> m_entries;
    std::string m_keys;
};

// Reads UTF-8 list text block by block, line by line, straight into the cells, with no copy of the
// whole file in memory. Fields are split at ASCII bytes (TAB, CR, LF), which are never part of a
// multi-byte sequence, so a field decodes exactly as it would inside the whole text, and the text is
// valid UTF-8 exactly when every field, dropped fields included, is.
class Utf8ListReader
{
public:
    explicit Utf8ListReader(std::vector<Book>& books) : m_books(books) {}

    // Reads the complete lines of text and returns the length of what is left: the start of a line
    // that the next block continues (nothing when last is set). The first `plain` bytes are known to
    // hold no line end (they were left over before), so a very long line is not searched again.
    size_t readLines(std::string_view text, size_t plain, bool last)
    {
        size_t p = 0;
        while (p < text.size()) {
            const char* data = text.data();
            const size_t from = p == 0 ? std::min(plain, text.size()) : p;
            size_t lineEnd = text.size();
            if (const void* lf = std::memchr(data + from, '\n', text.size() - from)) {
                lineEnd = static_cast<size_t>(static_cast<const char*>(lf) - data);
            }
            if (const void* cr = std::memchr(data + from, '\r', lineEnd - from)) {
                lineEnd = static_cast<size_t>(static_cast<const char*>(cr) - data);
            }
            if (lineEnd == text.size() && !last) {
                break;
            }
            if (lineEnd > p) {
                readLine(text.substr(p, lineEnd - p), m_books.emplace_back());
            }
            // CR LF is one line end; split between two blocks it makes an empty line, which is skipped.
            if (lineEnd + 1 < text.size() && data[lineEnd] == '\r' && data[lineEnd + 1] == '\n') {
                ++lineEnd;
            }
            p = lineEnd + 1;
        }
        return p < text.size() ? text.size() - p : 0;
    }

private:
    void readLine(std::string_view line, Book& book)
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
        book.authors = shared(m_authors, fields[1], present[1]);
        book.medium = shared(m_media, fields[2], present[2]);
        book.gist = decode(fields[4], present[4]);
    }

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

    QString shared(SharedTexts& texts, std::string_view bytes, bool present)
    {
        if (bytes.empty()) {
            return decode(bytes, present);
        }
        return texts.get(bytes, [this](std::string_view b) { return decode(b, true); });
    }

    std::vector<Book>& m_books;
    // A BOM inside the text is a character there, as it is for the whole-text decoder.
    QStringDecoder m_decoder{QStringDecoder::Utf8,
                             QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
    SharedTexts m_authors;
    SharedTexts m_media;
};

bool isUtf16(std::string_view head)
{
    return head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF");
}

// Reads an open list file of 8-bit text in blocks, UTF-8 line by line. False for UTF-16, which must be
// read as a whole, or when reading fails; a file with NUL bytes under requireText is NotText.
bool readUtf8Blocks(QFile& file, bool requireText, BookListRead& result)
{
    constexpr qint64 blockSize = 1 << 20;
    std::vector<char> buffer(static_cast<size_t>(blockSize));
    size_t carried = 0;
    bool first = true;
    Utf8ListReader reader(result.books);
    for (;;) {
        if (buffer.size() - carried < static_cast<size_t>(blockSize)) {
            // Doubling keeps a line longer than a block from being copied over and over.
            buffer.resize(std::max(buffer.size() * 2, carried + static_cast<size_t>(blockSize)));
        }
        qint64 got = file.read(buffer.data() + carried, blockSize);
        if (got < 0) {
            result.status = BookListRead::Unreadable;
            result.reason = file.errorString();
            return false;
        }
        if (first && std::string_view(buffer.data(), static_cast<size_t>(got)).starts_with("\xEF\xBB\xBF")) {
            std::memmove(buffer.data(), buffer.data() + 3, static_cast<size_t>(got - 3));
            got -= 3;
        }
        const std::string_view block(buffer.data() + carried, static_cast<size_t>(got));
        if (first) {
            if (isUtf16(block)) {
                return false;
            }
            // Room for the rows the file holds if its lines are like its first ones.
            const auto lines = std::count(block.begin(), block.end(), '\n');
            if (lines > 0 && got > 0) {
                const double perByte = double(lines) / double(got);
                result.books.reserve(static_cast<size_t>(perByte * double(file.size()) * 1.02) + 16);
            }
            first = false;
        }
        if (std::memchr(block.data(), '\0', block.size())) {
            if (requireText) {
                result.books.clear();
                result.status = BookListRead::NotText;
                return true;
            }
        }
        const bool last = got == 0;
        const std::string_view text(buffer.data(), carried + static_cast<size_t>(got));
        carried = reader.readLines(text, carried, last);
        if (last) {
            break;
        }
        std::memmove(buffer.data(), text.data() + text.size() - carried, carried);
    }
    result.status = BookListRead::Ok;
    return true;
}
} // namespace

BookListRead readBookListFile(const QString& path, bool requireText)
{
    BookListRead result;
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
            // There may be a list there that this process cannot see: that is not an empty catalogue.
            result.status = BookListRead::Unreadable;
            result.reason = QString::fromLocal8Bit(std::strerror(errno));
        }
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.status = BookListRead::Unreadable;
        result.reason = QString::fromLocal8Bit(std::strerror(S_ISDIR(info.st_mode) ? EISDIR : EINVAL));
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        result.status = BookListRead::Unreadable;
        result.reason = file.errorString();
        return result;
    }
    if (readUtf8Blocks(file, requireText, result) || result.status == BookListRead::Unreadable) {
        if (result.status == BookListRead::Unreadable) {
            result.books.clear();
        }
        return result;
    }
    // UTF-16 with a byte-order mark: read the file whole.
    result.books.clear();
    result.books.shrink_to_fit();
    if (!file.seek(0)) {
        result.status = BookListRead::Unreadable;
        result.reason = file.errorString();
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.status = BookListRead::Unreadable;
        result.reason = file.errorString();
        return result;
    }
    if (requireText && !looksLikeText(bytes)) {
        result.status = BookListRead::NotText;
        return result;
    }
    result.books = parseBookList(decodeListText(bytes));
    result.status = BookListRead::Ok;
    return result;
}
