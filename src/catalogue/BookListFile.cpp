#include "catalogue/BookListFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

Book readBookLine(QStringView line)
{
    QStringView fields[5];
    int count = 0;
    qsizetype start = 0;
    while (count < 5) {
        const qsizetype tab = line.indexOf(u'\t', start);
        if (tab < 0) {
            fields[count++] = line.mid(start);
            break;
        }
        fields[count++] = line.mid(start, tab - start);
        start = tab + 1;
    }
    Book book;
    book.title = fields[0].toString();
    book.authors = fields[1].toString();
    book.medium = fields[2].toString();
    book.setRead(fields[3] == u"1");
    book.gist = fields[4].toString();
    return book;
}

namespace {
// Writes text as UTF-8 at dst, which has room for three bytes a unit, and returns the end.
char* putUtf8(char* dst, const QString& text)
{
    const qsizetype n = text.size();
    const char16_t* src = reinterpret_cast<const char16_t*>(text.constData());
    char16_t any = 0;
    for (qsizetype i = 0; i < n; ++i) {
        any |= src[i];
    }
    if (any < 0x80) {
        // Most cells are ASCII: one byte a unit, a loop the compiler turns into vector code.
        for (qsizetype i = 0; i < n; ++i) {
            dst[i] = static_cast<char>(src[i]);
        }
        return dst + n;
    }
    // Stateless: a cell that ends in a lone high surrogate is written as U+FFFD instead of being held back
    // for a pair that never comes.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    return encoder.appendToBuffer(dst, text);
}
} // namespace

void appendBookLine(QByteArray& out, const Book& book)
{
    // Room for the worst case, three bytes a UTF-16 unit, is made once for the whole line.
    const qsizetype at = out.size();
    const qsizetype units = book.title.size() + book.authors.size() + book.medium.size() + book.gist.size();
    out.resize(at + units * 3 + 6);
    char* const start = out.data();
    char* p = start + at;
    p = putUtf8(p, book.title);
    *p++ = '\t';
    p = putUtf8(p, book.authors);
    *p++ = '\t';
    p = putUtf8(p, book.medium);
    *p++ = '\t';
    *p++ = book.read ? '1' : '0';
    *p++ = '\t';
    p = putUtf8(p, book.gist);
    *p++ = '\n';
    out.resize(p - start);
}

QByteArray formatBookList(const std::vector<Book>& books)
{
    QByteArray out;
    qsizetype estimate = 0;
    for (const Book& b : books) {
        estimate += b.title.size() + b.authors.size() + b.medium.size() + b.gist.size() + 8;
    }
    out.reserve(estimate + estimate / 4);
    for (const Book& b : books) {
        appendBookLine(out, b);
    }
    return out;
}

QString decodeListText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                            : QStringDecoder::Utf16BE,
                               QStringDecoder::Flag::Stateless);
        return decoder(bytes.mid(2));
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError()) {
        return text;
    }
    return QString::fromLatin1(bytes);
}

std::vector<Book> parseBookList(QStringView text)
{
    std::vector<Book> books;
    const qsizetype n = text.size();
    const QChar* data = text.data();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && data[end] != u'\n' && data[end] != u'\r') {
            ++end;
        }
        if (end > start) {
            books.push_back(readBookLine(text.mid(start, end - start)));
        }
        if (end < n && data[end] == u'\r' && end + 1 < n && data[end + 1] == u'\n') {
            ++end;
        }
        start = end + 1;
    }
    return books;
}

bool looksLikeText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        return true;
    }
    return !bytes.contains('\0');
}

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

bool isAscii(std::string_view bytes)
{
    unsigned char any = 0;
    for (const char c : bytes) {
        any |= static_cast<unsigned char>(c);
    }
    return any < 0x80;
}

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
        while (p < text.size() && !failed()) {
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

    // True once a byte sequence that is not UTF-8 was met.
    bool failed() const { return m_decoder.hasError(); }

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
            if (count == 4) {
                // The fields after the fifth are dropped, but their bytes must still be valid text.
                validate(line.substr(start));
            }
        }
        book.title = decode(fields[0], present[0]);
        book.authors = shared(m_authors, fields[1], present[1]);
        book.medium = shared(m_media, fields[2], present[2]);
        validate(fields[3]);
        book.setRead(fields[3] == "1");
        book.gist = decode(fields[4], present[4]);
    }

    QString decode(std::string_view bytes, bool present)
    {
        if (bytes.empty()) {
            // An empty field is an empty text, a missing one no text, as the line reader has them.
            return present ? QStringView(u"").toString() : QString();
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

    void validate(std::string_view bytes)
    {
        if (!bytes.empty() && !isAscii(bytes)) {
            m_scratch.resize(static_cast<qsizetype>(bytes.size()));
            m_decoder.appendToBuffer(m_scratch.data(),
                                     QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
        }
    }

    std::vector<Book>& m_books;
    // A BOM inside the text is a character there, as it is for the whole-text decoder.
    QStringDecoder m_decoder{QStringDecoder::Utf8,
                             QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
    QString m_scratch;
    SharedTexts m_authors;
    SharedTexts m_media;
};

bool hasByteOrderMark(std::string_view head)
{
    return head.starts_with("\xEF\xBB\xBF") || head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF");
}

// Reads an open list file of UTF-8 text without a byte-order mark in blocks. False when the file
// is something else and must be read as a whole; a file with NUL bytes under requireText is NotText.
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
        const qint64 got = file.read(buffer.data() + carried, blockSize);
        if (got < 0) {
            return false;
        }
        const std::string_view block(buffer.data() + carried, static_cast<size_t>(got));
        if (first) {
            if (hasByteOrderMark(block)) {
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
        if (reader.failed()) {
            return false;
        }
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
    QFile file(path);
    if (!QFileInfo(file).isFile()) {
        result.status = BookListRead::Missing;
        return result;
    }
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        result.status = BookListRead::Unreadable;
        return result;
    }
    if (readUtf8Blocks(file, requireText, result)) {
        return result;
    }
    // A byte-order mark, or text that is not UTF-8 (read as Latin-1): read the file whole.
    result.books.clear();
    result.books.shrink_to_fit();
    if (!file.seek(0)) {
        result.status = BookListRead::Unreadable;
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (requireText && !looksLikeText(bytes)) {
        result.status = BookListRead::NotText;
        return result;
    }
    result.books = parseBookList(decodeListText(bytes));
    result.status = BookListRead::Ok;
    return result;
}

bool writeBookListFile(const QString& path, const std::vector<Book>& books, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    // Written a block at a time: a large catalogue needs no second copy of itself as file text.
    constexpr qsizetype blockSize = 1 << 20;
    QByteArray block;
    block.reserve(blockSize + (1 << 16));
    bool written = true;
    const size_t n = books.size();
    for (size_t i = 0; i < n; ++i) {
        // The cells' texts lie all over the heap: asking for those of a later row hides the wait.
        if (i + 8 < n) {
            const Book& later = books[i + 8];
            __builtin_prefetch(later.title.constData());
            __builtin_prefetch(later.authors.constData());
            __builtin_prefetch(later.gist.constData());
        }
        appendBookLine(block, books[i]);
        if (block.size() >= blockSize) {
            written = written && file.write(block) == block.size();
            block.resize(0);
        }
    }
    written = written && file.write(block) == block.size();
    if (!written || !file.commit()) {
        if (error) {
            *error = file.errorString();
        }
        file.cancelWriting();
        return false;
    }
    return true;
}

int removeStaleSaveFiles(const QString& path, int minimumAgeSeconds)
{
    const QFileInfo target(path);
    const QDir folder = target.absoluteDir();
    const QRegularExpression temporary(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(target.fileName()) + QStringLiteral("\\.\\w{6}")));
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-minimumAgeSeconds);
    int removed = 0;
    const QFileInfoList entries =
        folder.entryInfoList({target.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        if (temporary.match(entry.fileName()).hasMatch() && entry.lastModified().toUTC() < before &&
            QFile::remove(entry.absoluteFilePath())) {
            ++removed;
        }
    }
    return removed;
}
