#include "catalogue/ListLineCodec.h"

#include "catalogue/TextDecoding.h"
#include "text/LineEnds.h"

#include <QStringDecoder>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <string_view>

Book readBookLine(QStringView line)
{
    const std::array<QStringView, 5> fields = splitBookLine(line);
    Book book;
    book.title = cellText(fields[0].toString());
    book.authors = cellText(fields[1].toString());
    book.medium = cellText(fields[2].toString());
    book.setRead(readFlagFor(fields[3]));
    book.gist = cellText(fields[4].toString());
    return book;
}

size_t bookLineRoom(BookBytes book)
{
    return book.title.size() + book.authors.size() + book.medium.size() + book.gist.size() + 6;
}

namespace {
char* put(char* at, std::string_view text)
{
    if (!text.empty()) {
        std::memcpy(at, text.data(), text.size());
    }
    return at + text.size();
}
} // namespace

char* putBookLine(char* out, BookBytes book)
{
    char* p = put(out, book.title);
    *p++ = '\t';
    p = put(p, book.authors);
    *p++ = '\t';
    p = put(p, book.medium);
    *p++ = '\t';
    *p++ = book.read ? '1' : '0';
    *p++ = '\t';
    p = put(p, book.gist);
    *p++ = '\n';
    return p;
}

void appendBookLine(QByteArray& out, BookBytes book)
{
    const qsizetype at = out.size();
    out.resize(at + static_cast<qsizetype>(bookLineRoom(book)));
    char* const start = out.data();
    out.resize(putBookLine(start + at, book) - start);
}

void appendBookLine(QByteArray& out, BookView book)
{
    appendBookLine(out, Utf8Book(book).bytes());
}

namespace {
// Well-formed UTF-8 holds no half of a surrogate pair: only a TAB, a line break or a NUL keeps a cell from
// reading back. Those are all below 0x0E; eight bytes at a time, a word with no byte below it is passed at
// once (the high bit of b - 0x0E is set where b is below 0x0E, for a byte without a high bit of its own).
bool cellReadsBack(std::string_view text)
{
    constexpr std::uint64_t highBits = 0x8080808080808080ULL;
    const char* p = text.data();
    const char* const end = p + text.size();
    for (; end - p >= 8; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (((word - 0x0E0E0E0E0E0E0E0EULL) & ~word & highBits) == 0) {
            continue;
        }
        for (int k = 0; k < 8; ++k) {
            if (hasNoFormInTheFile(static_cast<unsigned char>(p[k]))) {
                return false;
            }
        }
    }
    for (; p < end; ++p) {
        if (hasNoFormInTheFile(static_cast<unsigned char>(*p))) {
            return false;
        }
    }
    return true;
}
} // namespace

bool readKeyAndStartReadBack(BookBytes book, bool firstLine)
{
    return book.readKey == readKeyBytesFor(book.read) &&
           !(firstLine && book.title.starts_with("\xEF\xBB\xBF"));
}

bool readsBackExactly(BookBytes book, bool firstLine)
{
    return readKeyAndStartReadBack(book, firstLine) && cellReadsBack(book.title) &&
           cellReadsBack(book.authors) && cellReadsBack(book.medium) && cellReadsBack(book.gist);
}

bool linesReadBackExactly(std::string_view lines, size_t rows)
{
    // A TAB or LF in a cell shows as one more than the lines put there; a CR or a NUL is never put there.
    size_t tabs = 0;
    size_t ends = 0;
    bool other = false;
    const char* p = lines.data();
    const char* const end = p + lines.size();
#if defined(__SSE2__)
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    __m128i others = zero;
    while (end - p >= 16) {
        // Counted in the vector's bytes, none of which passes 255, then added up.
        __m128i tabCounts = zero;
        __m128i lfCounts = zero;
        for (int step = 0; step < 255 && end - p >= 16; ++step, p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            tabCounts = _mm_sub_epi8(tabCounts, _mm_cmpeq_epi8(v, tab));
            lfCounts = _mm_sub_epi8(lfCounts, _mm_cmpeq_epi8(v, lf));
            others = _mm_or_si128(others, _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, zero)));
        }
        const __m128i sums =
            _mm_add_epi64(_mm_sad_epu8(tabCounts, zero), _mm_slli_epi64(_mm_sad_epu8(lfCounts, zero), 32));
        alignas(16) std::uint64_t halves[2];
        _mm_store_si128(reinterpret_cast<__m128i*>(halves), sums);
        const std::uint64_t both = halves[0] + halves[1];
        tabs += both & 0xFFFFFFFFu;
        ends += both >> 32;
    }
    other = _mm_movemask_epi8(others) != 0;
#endif
    for (; p < end; ++p) {
        tabs += *p == '\t' ? 1 : 0;
        ends += *p == '\n' ? 1 : 0;
        other = other || *p == '\r' || *p == '\0';
    }
    return !other && tabs == 4 * rows && ends == rows;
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
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                            : QStringDecoder::Utf16BE,
                               QStringDecoder::Flag::Stateless);
        return decoder(bytes.mid(2));
    }
    std::string_view all(bytes.constData(), static_cast<size_t>(bytes.size()));
    if (all.starts_with("\xEF\xBB\xBF")) {
        all.remove_prefix(3);
    }
    if (isValidUtf8(all)) {
        return fromUtf8Text(all);
    }
    // TAB, CR and LF are never part of a UTF-8 sequence, so each field is judged on its own.
    QString text;
    text.reserve(static_cast<qsizetype>(all.size()));
    size_t start = 0;
    while (start < all.size()) {
        const size_t end = all.find_first_of("\t\r\n", start);
        text += decodeListLine(
            all.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) {
            break;
        }
        text += QLatin1Char(all[end]);
        start = end + 1;
    }
    return text;
}

std::vector<Book> parseBookList(QStringView text)
{
    std::vector<Book> books;
    const qsizetype n = text.size();
    const QChar* data = text.data();
    qsizetype start = 0;
    while (start < n) {
        const LineEnd end = lineEndFrom(data, size_t(start), size_t(n));
        if (qsizetype(end.at) > start) {
            books.push_back(readBookLine(text.mid(start, qsizetype(end.at) - start)));
        }
        start = qsizetype(end.next);
    }
    return books;
}

bool isTextSample(std::string_view sample)
{
    // Below 0x20, all but TAB, LF, VT, FF, CR and ESC.
    constexpr std::uint32_t textControls = 1u << 9 | 1u << 10 | 1u << 11 | 1u << 12 | 1u << 13 | 1u << 27;
    size_t data = 0;
    bool nul = false;
    for (const char c : sample) {
        const auto b = static_cast<unsigned char>(c);
        data += b < 0x20 && ((textControls >> b) & 1u) == 0 ? 1 : 0;
        nul = nul || b == 0;
    }
    return !nul || data < 4 || data * 100 <= sample.size();
}

bool looksLikeText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        return true;
    }
    std::string_view all(bytes.constData(), static_cast<size_t>(bytes.size()));
    if (all.starts_with("\xEF\xBB\xBF")) {
        all.remove_prefix(3);
    }
    return isTextSample(all.substr(0, textSampleSize));
}
