#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Records of delimited text as RFC 4180 has them: a field in double quotes may hold the delimiter, line
// breaks and doubled quotes; records end at CRLF, LF or CR. Where files in the wild break the form it reads
// on without losing text: a quote inside an unquoted field is an ordinary character, text between a closing
// quote and the next delimiter belongs to the field, and a quote left open runs to the end of the text.
// It reads bytes: the delimiter, quotes and line ends are ASCII, so the encoding of each field is decided
// once it is cut out.
class CsvReader
{
public:
    CsvReader(std::string_view text, char delimiter);

    // The next record's fields; false at the end of the text. The views stay valid until the next call.
    bool next(std::vector<std::string_view>& fields);
    // Whether the record read last had a field that only its quotes kept whole: one holding the delimiter,
    // a quote or a line break.
    bool neededQuotes() const { return m_neededQuotes; }
    // Whether the text ended inside the quotes of the record read last: where more text follows, the
    // record goes on there.
    bool endedInQuotes() const { return m_endedInQuotes; }
    // Whether a field of the record read last may hold a TAB, a line break or a NUL: false only where none
    // does.
    bool mayHoldTabsOrBreaks() const { return m_tabsOrBreaks; }
    // Where the next record starts.
    size_t position() const { return m_pos; }

private:
    struct Span
    {
        size_t start;
        size_t length;
        bool written; // in m_written instead of the text
    };
    void readQuoted();
    void readPlain();
    void noteQuotedText(std::string_view inside);

    std::string_view m_text;
    char m_delimiter;
    size_t m_pos = 0;
    bool m_neededQuotes = false;
    bool m_endedInQuotes = false;
    bool m_tabsOrBreaks = false;
    std::uint64_t m_delimiters; // the delimiter in every byte
    // Quoted fields that are not a plain slice of the text (doubled quotes, text after the closing quote).
    std::string m_written;
    std::vector<Span> m_spans;
};
