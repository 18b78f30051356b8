#include "catalogue/ListLineCodec.h"

#include "catalogue/TextDecoding.h"
#include "text/LineEnds.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <cstdint>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {
// Writes text as UTF-8 at dst, which has room for three bytes a unit, and returns the end. ASCII goes eight
// units at a time, other units of the basic plane one by one; from the first surrogate on, Qt's encoder
// writes the rest (a pair as its code point, a lone half as U+FFFD).
char* putUtf8(char* dst, QStringView text)
{
    const qsizetype n = text.size();
    const char16_t* const src = text.utf16();
    qsizetype i = 0;
    while (i < n) {
#if defined(__SSE2__)
        while (n - i >= 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            const __m128i beyondAscii = _mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xFF80)));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(beyondAscii, _mm_setzero_si128())) != 0xFFFF) {
                break;
            }
            _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(units, units));
            dst += 8;
            i += 8;
        }
        if (i == n) {
            break;
        }
#endif
        const char16_t c = src[i];
        if (c < 0x80) {
            *dst++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *dst++ = static_cast<char>(0xC0 | (c >> 6));
            *dst++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if ((c & 0xF800) != 0xD800) {
            *dst++ = static_cast<char>(0xE0 | (c >> 12));
            *dst++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *dst++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Stateless: a cell that ends in a lone high surrogate is written as U+FFFD instead of being
            // held back for a pair that never comes.
            QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
            return encoder.appendToBuffer(dst, text.mid(i));
        }
        ++i;
    }
    return dst;
}
} // namespace

size_t bookLineRoom(BookView book)
{
    const size_t units = size_t(book.title.size()) + size_t(book.authors.size()) +
                         size_t(book.medium.size()) + size_t(book.gist.size());
    return units * 3 + 6;
}

char* putBookLine(char* out, BookView book)
{
    char* p = putUtf8(out, book.title);
    *p++ = '\t';
    p = putUtf8(p, book.authors);
    *p++ = '\t';
    p = putUtf8(p, book.medium);
    *p++ = '\t';
    *p++ = book.read ? '1' : '0';
    *p++ = '\t';
    p = putUtf8(p, book.gist);
    *p++ = '\n';
    return p;
}

void appendBookLine(QByteArray& out, BookView book)
{
    // Room for the worst case is made once for the whole line.
    const qsizetype at = out.size();
    out.resize(at + static_cast<qsizetype>(bookLineRoom(book)));
    char* const start = out.data();
    out.resize(putBookLine(start + at, book) - start);
}

namespace {
bool cellReadsBack(QStringView text)
{
    const char16_t* s = text.utf16();
    const qsizetype n = text.size();
    // One pass the compiler turns into vector code: bit 0 for a unit the file cannot hold, bit 1 for a
    // surrogate, whose pairing is then looked at unit by unit.
    unsigned seen = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        seen |= unsigned(hasNoFormInTheFile(c)) | (unsigned((c & 0xF800) == 0xD800) << 1);
    }
    if (seen & 1) {
        return false;
    }
    if (seen & 2) {
        for (qsizetype i = 0; i < n; ++i) {
            if (QChar::isHighSurrogate(s[i]) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
                ++i;
            } else if (QChar::isSurrogate(s[i])) {
                return false;
            }
        }
    }
    return true;
}
} // namespace

bool readsBackExactly(BookView book, bool firstLine)
{
    if (book.readKey != readKeyFor(book.read)) {
        return false;
    }
    if (firstLine && book.title.startsWith(QChar(0xFEFF))) {
        return false;
    }
    return cellReadsBack(book.title) && cellReadsBack(book.authors) && cellReadsBack(book.medium) &&
           cellReadsBack(book.gist);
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
