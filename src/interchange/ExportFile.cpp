#include "interchange/ExportFile.h"

#include "catalogue/ListLineCodec.h"
#include "interchange/CsvReader.h"
#include "interchange/ExportHeader.h"
#include "interchange/ExportMapping.h"

#include <QFile>
#include <QStringDecoder>

namespace {
// Enough for any header row; a longer first line is not an export's.
constexpr qint64 headerBytes = 1 << 16;

ExportRead readText(QStringView text)
{
    ExportRead result;
    const std::optional<ExportLayout> layout = recogniseExportHeader(text);
    if (!layout) {
        return result;
    }
    if (text.contains(QChar(0))) {
        result.status = ExportRead::NotText;
        return result;
    }
    CsvReader reader(text, layout->delimiter);
    std::vector<QStringView> cells;
    reader.next(cells); // the header
    while (reader.next(cells)) {
        if (std::optional<Book> book = bookFromRecord(*layout, cells)) {
            result.books.append(*book);
        }
    }
    result.status = ExportRead::Ok;
    return result;
}
} // namespace

QString decodeExportText(const QByteArray& bytes)
{
    // Without a byte-order mark, UTF-16 shows in the NUL half of its first character, which a header's
    // first character, being ASCII, always has.
    if (bytes.size() >= 2 && !bytes.startsWith("\xFF\xFE") && !bytes.startsWith("\xFE\xFF")) {
        const bool littleEndian = bytes[0] != '\0' && bytes[1] == '\0';
        const bool bigEndian = bytes[0] == '\0' && bytes[1] != '\0';
        if (littleEndian || bigEndian) {
            QStringDecoder decoder(littleEndian ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                                   QStringDecoder::Flag::Stateless);
            return decoder(bytes);
        }
    }
    return decodeListText(bytes);
}

ExportRead readExportBytes(const QByteArray& bytes)
{
    return readText(decodeExportText(bytes));
}

ExportRead readExportFile(const QString& path)
{
    ExportRead result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return result; // the list file's reader says why
    }
    const QByteArray head = file.read(headerBytes);
    if (!recogniseExportHeader(decodeExportText(head))) {
        return result;
    }
    QByteArray bytes = head;
    if (!file.atEnd()) {
        bytes += file.readAll();
    }
    if (file.error() != QFileDevice::NoError) {
        result.status = ExportRead::Unreadable;
        result.reason = file.errorString();
        return result;
    }
    return readExportBytes(bytes);
}
