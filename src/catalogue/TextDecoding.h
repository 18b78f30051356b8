#pragma once

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

// True when bytes are well-formed UTF-8: no stray or missing continuation bytes, no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view bytes);

// Well-formed UTF-8 decoded to UTF-16 at out, which has room for as many units as bytes has bytes; the
// end of what was written, or nullptr (with out partly written) when bytes are not well-formed UTF-8.
char16_t* decodeUtf8To(std::string_view bytes, char16_t* out);

// Eight-bit text as Windows-1252, the code page such files are in practice: curly quotes and the euro sign
// in 0x80 to 0x9F, Latin-1 above. The five bytes it leaves undefined stay the control characters they are in
// Latin-1.
QString fromWindows1252(std::string_view bytes);
// The same written at out, one unit a byte; the end of what was written.
char16_t* decodeWindows1252To(std::string_view bytes, char16_t* out);

// Windows-1252 bytes written at out as UTF-8, which has room for three bytes a byte; the end of what was
// written.
char* windows1252ToUtf8(std::string_view bytes, char* out);

// A field of a list or an export written at out as UTF-8: its bytes as they are when it is valid UTF-8
// (known to be when utf8), else read as Windows-1252 (room for three bytes a byte); the end of what was
// written.
char* putFieldAsUtf8(std::string_view field, char* out, bool utf8 = false);

// Text written as UTF-8 at out, which has room for three bytes a unit (a pair of surrogates as its code
// point, a lone half as U+FFFD); the end of what was written.
char* encodeUtf8To(QStringView text, char* out);
// The same as a string of its own.
std::string toUtf8(QStringView text);

// Well-formed UTF-8 as text; a byte-order mark inside it is kept as the character it is.
QString fromUtf8Text(std::string_view bytes);

// One field (or line) of a list file or an export: UTF-8 when it is valid UTF-8, always; only one that is
// not falls back to Windows-1252.
QString decodeListLine(std::string_view bytes);
