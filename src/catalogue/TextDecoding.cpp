#include "catalogue/TextDecoding.h"

#include <QByteArrayView>
#include <QChar>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// 0x80 to 0x9F in Windows-1252.
constexpr char16_t windows1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                          0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
} // namespace

namespace {
// Walks well-formed UTF-8 and, when Decode, writes it as UTF-16 at out, which is left past the last unit;
// false at the first byte that breaks the form: a stray or missing continuation byte, an overlong form, a
// surrogate, or a code point above U+10FFFF.
template <bool Decode>
bool walkUtf8(std::string_view bytes, char16_t*& out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    const auto continuation = [](unsigned char c) { return (c & 0xC0) == 0x80; };
    while (p < end) {
        // Most of a catalogue is ASCII: sixteen or eight bytes at a time while none has its high bit set.
#if defined(__SSE2__)
        while (end - p >= 16) {
            const __m128i bytes16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const int beyondAscii = _mm_movemask_epi8(bytes16);
            // The ASCII bytes before the first other one go at once: out has room for a unit a byte of
            // what is left, so all sixteen may be written and the ones past them written over later.
            const int ascii = beyondAscii == 0 ? 16 : __builtin_ctz(static_cast<unsigned>(beyondAscii));
            if constexpr (Decode) {
                const __m128i zero = _mm_setzero_si128();
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes16, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes16, zero));
                out += ascii;
            }
            p += ascii;
            if (ascii < 16) {
                break;
            }
        }
#endif
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ULL) {
                break;
            }
            if constexpr (Decode) {
                for (int k = 0; k < 8; ++k) {
                    out[k] = p[k];
                }
                out += 8;
            }
            p += 8;
        }
        if (p == end) {
            break;
        }
        const unsigned char c = *p;
        char32_t u = c;
        int length = 1;
        if (c >= 0xC2 && c <= 0xDF) {
            if (end - p < 2 || !continuation(p[1])) {
                return false;
            }
            u = (char32_t(c & 0x1F) << 6) | (p[1] & 0x3F);
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            if (end - p < 3 || !continuation(p[1]) || !continuation(p[2])) {
                return false;
            }
            u = (char32_t(c & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
            if (u < 0x800 || (u >= 0xD800 && u <= 0xDFFF)) {
                return false; // overlong, or a surrogate
            }
            length = 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            if (end - p < 4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3])) {
                return false;
            }
            u = (char32_t(c & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) | (char32_t(p[2] & 0x3F) << 6) |
                (p[3] & 0x3F);
            if (u < 0x10000 || u > 0x10FFFF) {
                return false; // overlong, or past the last code point
            }
            length = 4;
        } else if (c >= 0x80) {
            return false; // a continuation byte without a lead, or a lead that no form has
        }
        if constexpr (Decode) {
            if (u >= 0x10000) {
                *out++ = QChar::highSurrogate(u);
                *out++ = QChar::lowSurrogate(u);
            } else {
                *out++ = static_cast<char16_t>(u);
            }
        }
        p += length;
    }
    return true;
}
} // namespace

char16_t* decodeUtf8To(std::string_view bytes, char16_t* out)
{
    return walkUtf8<true>(bytes, out) ? out : nullptr;
}

bool isValidUtf8(std::string_view bytes)
{
    char16_t* nowhere = nullptr;
    return walkUtf8<false>(bytes, nowhere);
}

char16_t* decodeWindows1252To(std::string_view bytes, char16_t* out)
{
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = b >= 0x80 && b < 0xA0 ? windows1252High[b - 0x80] : char16_t(b);
    }
    return out;
}

QString fromWindows1252(std::string_view bytes)
{
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    decodeWindows1252To(bytes, reinterpret_cast<char16_t*>(text.data()));
    return text;
}

QString fromUtf8Text(std::string_view bytes)
{
    // A byte-order mark inside the text is a character there.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

QString decodeListLine(std::string_view bytes)
{
    return isValidUtf8(bytes) ? fromUtf8Text(bytes) : fromWindows1252(bytes);
}

// Writes text as UTF-8 at dst, which has room for three bytes a unit, and returns the end. ASCII goes eight
// units at a time, other units of the basic plane one by one; from the first surrogate on, Qt's encoder
// writes the rest (a pair as its code point, a lone half as U+FFFD).
char* encodeUtf8To(QStringView text, char* dst)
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

std::string toUtf8(QStringView text)
{
    std::string bytes(static_cast<size_t>(text.size()) * 3, '\0');
    bytes.resize(static_cast<size_t>(encodeUtf8To(text, bytes.data()) - bytes.data()));
    return bytes;
}

char* putFieldAsUtf8(std::string_view field, char* out, bool utf8)
{
    if (!utf8 && !isValidUtf8(field)) {
        return windows1252ToUtf8(field, out);
    }
    if (!field.empty()) {
        std::memcpy(out, field.data(), field.size());
    }
    return out + field.size();
}

char* windows1252ToUtf8(std::string_view bytes, char* out)
{
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        const char16_t u = b >= 0x80 && b < 0xA0 ? windows1252High[b - 0x80] : char16_t(b);
        if (u < 0x80) {
            *out++ = static_cast<char>(u);
        } else if (u < 0x800) {
            *out++ = static_cast<char>(0xC0 | (u >> 6));
            *out++ = static_cast<char>(0x80 | (u & 0x3F));
        } else {
            *out++ = static_cast<char>(0xE0 | (u >> 12));
            *out++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}
