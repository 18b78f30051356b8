#include "interchange/ExportFile.h"

#include "catalogue/BulkWork.h"
#include "catalogue/ListLineCodec.h"
#include "catalogue/TextDecoding.h"
#include "interchange/CsvReader.h"
#include "interchange/ExportMapping.h"
#include "interchange/ExportSegments.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstring>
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

namespace {
ImportProbe probeFile(const QString& path, bool wholeText)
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
    if (!wholeText ||
        (probe.guess.kind != ImportGuess::Export && probe.guess.kind != ImportGuess::ExportOrList)) {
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
} // namespace

ImportProbe probeImportFile(const QString& path)
{
    return probeFile(path, true);
}

ImportProbe probeImportHead(const QString& path)
{
    return probeFile(path, false);
}

namespace {
// The list file's blocks: smaller segments keep the threads busy through a small file and hold less in
// flight; a large file wants fewer, each one block of the table's texts with room for a record left over
// from the one before.
size_t segmentBytesOf(const ExportReadShape& shape, size_t textBytes)
{
    if (shape.segmentBytes != 0) {
        return shape.segmentBytes;
    }
    return textBytes < (size_t(64) << 20) ? size_t(256) << 10 : (size_t(1) << 20) - (size_t(32) << 10);
}

unsigned threadsOf(const ExportReadShape& shape)
{
    return shape.threads != 0 ? shape.threads : bulkWorkThreads();
}

// Past the last line end in text, or 0 when it holds none.
size_t afterLastLineEnd(std::string_view text)
{
    const size_t at = text.find_last_of("\n\r");
    return at == std::string_view::npos ? 0 : at + 1;
}

Segment readOn(Segment segment, const ExportLayout& layout, SegmentWork work = SegmentWork::Books)
{
    segment.read = readSegment(segment.text, layout, segment.first && layout.header, !segment.last, work);
    return segment;
}
} // namespace

BookTable readExportBooks(std::string_view text, const ExportLayout& layout)
{
    return readExportBooks(text, layout, ExportReadShape{});
}

namespace {
// The text's segments read at once, joined in order.
SegmentJoin& readInSegments(std::string_view text, const ExportLayout& layout, const ExportReadShape& shape,
                            SegmentJoin& join)
{
    const size_t segmentBytes = segmentBytesOf(shape, text.size());
    OrderedTasks<Segment> tasks(text.size() > segmentBytes ? threadsOf(shape) : 1);
    const auto take = [&join](Segment s) { join.take(std::move(s)); };
    const SegmentWork work = join.work();
    size_t start = 0;
    do {
        // Each segment but the last ends after the first line end past its share.
        const size_t share = std::min(text.size(), start + segmentBytes);
        const size_t end = share == text.size() ? share : text.find_first_of("\n\r", share);
        Segment segment;
        segment.first = start == 0;
        segment.last = end == std::string_view::npos || end + 1 >= text.size();
        segment.text = text.substr(start, segment.last ? std::string_view::npos : end + 1 - start);
        start += segment.text.size();
        tasks.add([segment = std::move(segment), &layout,
                   work]() mutable { return readOn(std::move(segment), layout, work); },
                  take);
    } while (start < text.size());
    tasks.finish(take);
    return join;
}
} // namespace

BookTable readExportBooks(std::string_view text, const ExportLayout& layout, const ExportReadShape& shape)
{
    SegmentJoin join(layout, 8 * segmentBytesOf(shape, text.size()));
    return readInSegments(text, layout, shape, join).finish();
}

namespace {
// UTF-16 is read whole and made UTF-8, as the probe reads it.
BookListRead readWholeExport(QFile& file, const ExportLayout& layout, const ExportReadShape& shape)
{
    BookListRead result;
    QByteArray text = importText(file.readAll());
    if (file.error() != QFileDevice::NoError) {
        result.status = BookListRead::Unreadable;
        result.reason = file.errorString();
        return result;
    }
    blankNuls(text);
    result.books = readExportBooks(view(text), layout, shape);
    result.status = BookListRead::Ok;
    return result;
}
} // namespace

BookListRead readExportFile(const QString& path, const ExportLayout& layout)
{
    return readExportFile(path, layout, ExportReadShape{});
}

BookListRead readExportFile(const QString& path, const ExportLayout& layout, const ExportReadShape& shape)
{
    BookListRead result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        result.status = BookListRead::Unreadable;
        result.reason = file.errorString();
        return result;
    }
    char mark[2] = {};
    const qint64 marked = file.read(mark, 2);
    if (marked < 0 || !file.seek(0)) {
        result.status = BookListRead::Unreadable;
        result.reason = file.errorString();
        return result;
    }
    if (marked == 2 && (std::string_view(mark, 2) == "\xFF\xFE" || std::string_view(mark, 2) == "\xFE\xFF" ||
                        (mark[0] == '\0') != (mark[1] == '\0'))) {
        return readWholeExport(file, layout, shape);
    }
    const unsigned threads = threadsOf(shape);
    const size_t segmentBytes = segmentBytesOf(shape, size_t(std::max<qint64>(file.size(), 0)));
    SegmentJoin join(layout, 8 * segmentBytes);
    OrderedTasks<Segment> tasks(file.size() > qint64(segmentBytes) ? threads : 1);
    const auto take = [&join](Segment s) { join.take(std::move(s)); };
    // Bytes read and not yet handed on: the start of a record cut by a block's end.
    std::unique_ptr<char[]> pending;
    size_t pendingSize = 0;
    size_t capacity = 0;
    bool first = true;
    for (;;) {
        if (capacity - pendingSize < segmentBytes) {
            // Doubling keeps a line longer than a segment from being copied over and over.
            const size_t wider = std::max(capacity * 2, pendingSize + segmentBytes);
            std::unique_ptr<char[]> grown(new char[wider]);
            std::copy_n(pending.get(), pendingSize, grown.get());
            pending = std::move(grown);
            capacity = wider;
        }
        char* const fresh = pending.get() + pendingSize;
        const qint64 got = file.read(fresh, qint64(segmentBytes));
        if (got < 0) {
            result.status = BookListRead::Unreadable;
            result.reason = file.errorString();
            return result;
        }
        const std::string_view block(fresh, size_t(got));
        const bool last = got == 0;
        pendingSize += block.size();
        // Only the fresh bytes are searched: what was left over before holds no line end.
        const size_t cut = last ? pendingSize : afterLastLineEnd(block);
        if (cut == 0 && !last) {
            continue;
        }
        const size_t length = last ? pendingSize : pendingSize - block.size() + cut;
        std::unique_ptr<char[]> rest(new char[pendingSize - length + segmentBytes]);
        std::copy_n(pending.get() + length, pendingSize - length, rest.get());
        Segment segment;
        segment.bytes = std::move(pending);
        segment.text = std::string_view(segment.bytes.get(), length);
        if (first) {
            if (segment.text.starts_with("\xEF\xBB\xBF")) {
                segment.text.remove_prefix(3);
            }
            // Room for the books the file holds if its records are like its first ones.
            const auto lines = std::count(segment.text.begin(), segment.text.end(), '\n');
            join.reserve(
                size_t(double(lines) / double(segment.text.size() + 1) * double(file.size()) * 1.02) + 16);
        }
        segment.first = first;
        segment.last = last;
        first = false;
        pendingSize -= length;
        capacity = pendingSize + segmentBytes;
        pending = std::move(rest);
        tasks.add(
            [segment = std::move(segment), &layout]() mutable {
                // A NUL here and there is a flaw, read as a blank as in a list file.
                char* const bytes = segment.bytes.get();
                const size_t from = size_t(segment.text.data() - bytes);
                if (std::memchr(bytes + from, '\0', segment.text.size())) {
                    std::replace(bytes + from, bytes + from + segment.text.size(), '\0', ' ');
                }
                return readOn(std::move(segment), layout);
            },
            take);
        if (last) {
            break;
        }
    }
    tasks.finish(take);
    result.books = join.finish();
    result.status = BookListRead::Ok;
    return result;
}

namespace {
size_t countBooksUpTo(std::string_view text, const ExportLayout& layout, size_t most)
{
    CsvReader reader(text, layout.delimiter);
    std::vector<std::string_view> cells;
    if (layout.header) {
        reader.next(cells);
    }
    size_t count = 0;
    while (count < most && reader.next(cells)) {
        count += !blankRecord(cells, layout.ownExport);
    }
    return count;
}
} // namespace

size_t countExportBooks(std::string_view text, const ExportLayout& layout)
{
    return countExportBooks(text, layout, ExportReadShape{});
}

size_t countExportBooks(std::string_view text, const ExportLayout& layout, const ExportReadShape& shape)
{
    SegmentJoin join(layout, 8 * segmentBytesOf(shape, text.size()), SegmentWork::Count);
    readInSegments(text, layout, shape, join).finish();
    return join.counted();
}

bool hasExportBooks(std::string_view text, const ExportLayout& layout)
{
    return countBooksUpTo(text, layout, 1) == 1;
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
