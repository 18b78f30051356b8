#pragma once

#include <QString>
#include <QStringView>
#include <vector>

// Records of delimited text as RFC 4180 has them: a field in double quotes may hold the delimiter, line
// breaks and doubled quotes; records end at CRLF, LF or CR. Where files in the wild break the form it reads
// on without losing text: a quote inside an unquoted field is an ordinary character, text between a closing
// quote and the next delimiter belongs to the field, and a quote left open runs to the end of the text.
class CsvReader
{
public:
    CsvReader(QStringView text, QChar delimiter);

    // The next record's fields; false at the end of the text. The views stay valid until the next call.
    bool next(std::vector<QStringView>& fields);

private:
    struct Span
    {
        qsizetype start;
        qsizetype length;
        bool written; // in m_written instead of the text
    };
    void readQuoted();
    void readPlain();

    QStringView m_text;
    char16_t m_delimiter;
    qsizetype m_pos = 0;
    // Quoted fields that are not a plain slice of the text (doubled quotes, text after the closing quote).
    QString m_written;
    std::vector<Span> m_spans;
};
