#include "interchange/ExportFile.h"

#include "catalogue/BulkWork.h"
#include "catalogue/ListLineCodec.h"
#include "catalogue/TextDecoding.h"
#include "interchange/CsvReader.h"
#include "interchange/ExportMapping.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <limits>
#include <unistd.h>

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

QByteArray importText(QByteArray bytes)
{
    const bool markLE = bytes.startsWith("\xFF\xFE");
    const bool markBE = bytes.startsWith("\xFE\xFF");
    // Without a byte-order mark, UTF-16 shows in the NUL half of its first character, which a header's
    // first character, being ASCII, always has.
    const bool littleEndian =
        markLE || (bytes.size() >= 2 && !markBE && bytes[0] != '\0' && bytes[1] == '\0');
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
        bytes.remove(0, 3);
    }
    return bytes;
}

namespace {
// A NUL here and there in text is a flaw, read as a blank as in a list file.
void blankNuls(QByteArray& text)
{
    if (text.contains('\0')) {
        text.replace('\0', ' ');
    }
}
} // namespace

ImportProbe probeImportBytes(const QByteArray& bytes)
{
    ImportProbe probe;
    probe.text = importText(bytes);
    if (!looksLikeText(probe.text)) {
        probe.status = ImportProbe::NotText;
        probe.text.clear();
        return probe;
    }
    blankNuls(probe.text);
    probe.guess =
        guessImport(view(probe.text).substr(0, size_t(sampleBytes)), probe.text.size() <= sampleBytes);
    return probe;
}

namespace {
// The whole file into bytes, shares of it read on several threads at once.
// False (bytes unchanged) for a small file, or where a share could not be read whole: the caller reads it
// in one piece instead.
bool readInParts(QFile& file, QByteArray& bytes)
{
    constexpr qint64 bytesPerShare = qint64(1) << 22;
    const qint64 size = file.size();
    if (size < 2 * bytesPerShare || size >= qint64(std::numeric_limits<qsizetype>::max() / 2)) {
        return false;
    }
    const size_t shares = std::clamp<size_t>(size_t(size / bytesPerShare), 1, bulkWorkThreads());
    QByteArray read(qsizetype(size), Qt::Uninitialized);
    char* const data = read.data();
    const int fd = file.handle();
    std::vector<char> whole(shares, 0);
    runParts(shares, [&](size_t k) {
        const qint64 from = size / qint64(shares) * qint64(k);
        const qint64 to = k + 1 == shares ? size : size / qint64(shares) * qint64(k + 1);
        qint64 at = from;
        while (at < to) {
            const ssize_t got = ::pread(fd, data + at, size_t(to - at), off_t(at));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                return;
            }
            at += got;
        }
        whole[k] = 1;
    });
    if (std::find(whole.begin(), whole.end(), 0) != whole.end()) {
        return false;
    }
    bytes = std::move(read);
    return true;
}
} // namespace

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
    if (!looksLikeText(headText)) {
        probe.status = ImportProbe::NotText;
        return probe;
    }
    probe.guess =
        guessImport(view(headText).substr(0, size_t(sampleBytes)), whole && headText.size() <= sampleBytes);
    if (probe.guess.kind != ImportGuess::Export && probe.guess.kind != ImportGuess::ExportOrList) {
        return probe;
    }
    // Read again from the start in one piece: one buffer, no copy of the beginning into it. Eight-bit text
    // is read on several threads.
    QByteArray bytes;
    const bool utf16 = headText.size() != head.size() - (head.startsWith("\xEF\xBB\xBF") ? 3 : 0) ||
                       head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF");
    if (!whole && !(!utf16 && readInParts(file, bytes)) && file.seek(0)) {
        bytes = file.readAll();
    }
    if (file.error() != QFileDevice::NoError) {
        probe.status = ImportProbe::Unreadable;
        probe.reason = file.errorString();
        return probe;
    }
    if (whole) {
        probe.text = headText;
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        // A view after the mark: a copy of a large file would be a second one in memory.
        probe.storage = std::move(bytes);
        probe.text = QByteArray::fromRawData(probe.storage.constData() + 3, probe.storage.size() - 3);
    } else {
        probe.text = importText(std::move(bytes));
    }
    blankNuls(probe.text);
    return probe;
}

namespace {
// The books of the records from start on, up to the first record that starts at or after end (relative to
// text); where the last record read ended.
struct Part
{
    BookTable books;
    size_t ended = 0;
};

Part readPart(std::string_view text, size_t start, size_t end, const ExportLayout& layout, bool skipHeader)
{
    Part part;
    // One block for the part's texts, which are never longer than its text.
    part.books.reserveText(std::min(end - start, size_t(1) << 30) + 1);
    CsvReader reader(text.substr(start), layout.delimiter);
    std::vector<std::string_view> cells;
    if (skipHeader) {
        reader.next(cells);
    }
    while (start + reader.position() < end && reader.next(cells)) {
        appendBookOfRecord(part.books, layout, cells);
    }
    part.ended = start + reader.position();
    part.books.trimText();
    return part;
}

// Where the parts start: after a line end with an even number of quotes before it, near each equal share of
// the text. A quote inside an unquoted field can make such a line end one inside a quoted field; the parts
// are then put together only as far as each ended where the next began.
std::vector<size_t> partStarts(std::string_view text, unsigned parts)
{
    // The quotes of each equal share, counted at once.
    std::vector<size_t> quotes(parts, 0);
    runParts(parts - 1, [&](size_t k) {
        const auto from = text.begin() + std::ptrdiff_t(text.size() / parts * k);
        const auto to = text.begin() + std::ptrdiff_t(text.size() / parts * (k + 1));
        quotes[k] = size_t(std::count(from, to, '"'));
    });
    std::vector<size_t> starts{0};
    size_t before = 0; // quotes before the share k starts
    for (unsigned k = 1; k < parts; ++k) {
        before += quotes[k - 1];
        const size_t share = text.size() / parts * k;
        size_t counted = share;
        size_t odd = before % 2;
        for (size_t at = std::max(share, starts.back() + 1);;) {
            const size_t end = text.find('\n', at);
            if (end == std::string_view::npos) {
                return starts;
            }
            odd = (odd + size_t(std::count(text.begin() + std::ptrdiff_t(counted),
                                           text.begin() + std::ptrdiff_t(end), '"'))) %
                  2;
            counted = end;
            if (odd == 0) {
                starts.push_back(end + 1);
                break;
            }
            at = end + 1;
        }
    }
    return starts;
}
} // namespace

BookTable readExportBooks(std::string_view text, const ExportLayout& layout)
{
    constexpr size_t bytesPerPart = size_t(1) << 20;
    const unsigned parts = unsigned(std::clamp<size_t>(text.size() / bytesPerPart, 1, bulkWorkThreads()));
    const std::vector<size_t> starts = partStarts(text, parts);
    std::vector<Part> read(starts.size());
    runParts(starts.size(), [&](size_t k) {
        const size_t end = k + 1 < starts.size() ? starts[k + 1] : text.size();
        read[k] = readPart(text, starts[k], end, layout, k == 0 && layout.header);
    });
    BookTable books = std::move(read[0].books);
    size_t ended = read[0].ended;
    for (size_t k = 1; k < starts.size(); ++k) {
        if (ended != starts[k]) {
            // The part did not start at a record: the rest is read on from where the records really end.
            Part rest = readPart(text, ended, text.size(), layout, false);
            books.append(std::move(rest.books));
            return books;
        }
        books.append(std::move(read[k].books));
        ended = read[k].ended;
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
