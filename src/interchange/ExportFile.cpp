#include "interchange/ExportFile.h"

#include "catalogue/TextDecoding.h"
#include "interchange/CsvReader.h"
#include "interchange/ExportMapping.h"

#include <QFile>
#include <QStringDecoder>

namespace {
// The sample the guess is made from.
constexpr qint64 sampleBytes = 1 << 16;

bool blankRecord(const std::vector<std::string_view>& cells, bool own)
{
    for (const std::string_view c : cells) {
        if (own ? !c.empty() : c.find_first_not_of(" \t\r\n") != std::string_view::npos) {
            return false;
        }
    }
    return true;
}

std::string_view view(const QByteArray& bytes)
{
    return {bytes.constData(), size_t(bytes.size())};
}
} // namespace

QByteArray importText(const QByteArray& bytes)
{
    const bool markLE = bytes.startsWith("\xFF\xFE");
    const bool markBE = bytes.startsWith("\xFE\xFF");
    // Without a byte-order mark, UTF-16 shows in the NUL half of its first character, which a header's
    // first character, being ASCII, always has.
    const bool littleEndian = markLE || (bytes.size() >= 2 && !markBE && bytes[0] != '\0' && bytes[1] == '\0');
    const bool bigEndian = markBE || (bytes.size() >= 2 && !markLE && bytes[0] == '\0' && bytes[1] != '\0');
    if (littleEndian || bigEndian) {
        QStringDecoder decoder(littleEndian ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                               QStringDecoder::Flag::Stateless);
        QString text = decoder(bytes);
        if (text.startsWith(QChar::ByteOrderMark)) {
            text.remove(0, 1);
        }
        return text.toUtf8();
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        return bytes.mid(3);
    }
    return bytes;
}

ImportProbe probeImportBytes(const QByteArray& bytes)
{
    ImportProbe probe;
    probe.text = importText(bytes);
    if (probe.text.contains('\0')) {
        probe.status = ImportProbe::NotText;
        probe.text.clear();
        return probe;
    }
    probe.guess = guessImport(view(probe.text).substr(0, size_t(sampleBytes)), probe.text.size() <= sampleBytes);
    return probe;
}

ImportProbe probeImportFile(const QString& path)
{
    ImportProbe probe;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        probe.status = ImportProbe::Unreadable;
        probe.reason = file.errorString();
        return probe;
    }
    const QByteArray head = file.read(sampleBytes + 4);
    const QByteArray headText = importText(head);
    const bool whole = file.atEnd();
    if (headText.contains('\0')) {
        probe.status = ImportProbe::NotText;
        return probe;
    }
    probe.guess = guessImport(view(headText).substr(0, size_t(sampleBytes)), whole && headText.size() <= sampleBytes);
    if (probe.guess.kind != ImportGuess::Export && probe.guess.kind != ImportGuess::ExportOrList) {
        return probe;
    }
    QByteArray bytes = head;
    if (!whole) {
        bytes += file.readAll();
    }
    if (file.error() != QFileDevice::NoError) {
        probe.status = ImportProbe::Unreadable;
        probe.reason = file.errorString();
        return probe;
    }
    probe.text = whole ? headText : importText(bytes);
    if (probe.text.contains('\0')) {
        probe.status = ImportProbe::NotText;
        probe.text.clear();
    }
    return probe;
}

BookTable readExportBooks(std::string_view text, const ExportLayout& layout)
{
    BookTable books;
    CsvReader reader(text, layout.delimiter);
    std::vector<std::string_view> cells;
    if (layout.header) {
        reader.next(cells);
    }
    while (reader.next(cells)) {
        if (std::optional<Book> book = bookFromRecord(layout, cells)) {
            books.append(*book);
        }
    }
    return books;
}

size_t countExportBooks(std::string_view text, const ExportLayout& layout)
{
    CsvReader reader(text, layout.delimiter);
    std::vector<std::string_view> cells;
    if (layout.header) {
        reader.next(cells);
    }
    size_t count = 0;
    while (reader.next(cells)) {
        count += !blankRecord(cells, layout.ownExport);
    }
    return count;
}

QList<QStringList> firstRecords(std::string_view text, char delimiter, int count)
{
    QList<QStringList> records;
    CsvReader reader(text, delimiter);
    std::vector<std::string_view> cells;
    while (records.size() < count && reader.next(cells)) {
        if (blankRecord(cells, false)) {
            continue;
        }
        QStringList record;
        for (const std::string_view c : cells) {
            record << cellText(decodeListLine(c));
        }
        records << record;
    }
    return records;
}
