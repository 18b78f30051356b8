#include "settings/Directives.h"

#include "text/LineEnds.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

namespace {
// The program writes one line; a block longer than this is not a settings file but something else, and
// what follows it is not read, so that such a file cannot take the memory of a directive a line.
constexpr int maximumBlockLines = 1 << 16;

// Takes one line of the leading block; false at the line that ends the block.
bool readDirectiveLine(QStringView line, QList<directiveClass>& directives)
{
    const QChar first = line.isEmpty() ? QChar() : line.front();
    if (first != u'#' && first != u'\'') {
        return false;
    }
    if (first == u'#') {
        const qsizetype blank = line.indexOf(u' ');
        if (blank >= 0) {
            directives.append({line.mid(1, blank - 1).toString().toLower(), line.mid(blank + 1).toString()});
        }
    }
    return true;
}
} // namespace

void readDirectiveLines(const QString& text, QList<directiveClass>& directives)
{
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (int lines = 0; start < n && lines < maximumBlockLines; ++lines) {
        const LineEnd end = lineEndFrom(text.constData(), size_t(start), size_t(n));
        if (!readDirectiveLine(QStringView(text).mid(start, qsizetype(end.at) - start), directives)) {
            return;
        }
        start = qsizetype(end.next);
    }
}

bool ReadDirectives(const QString& path, QList<directiveClass>& directives)
{
    if (path.isEmpty()) {
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Read a block at a time, line by line: only the block's directives are kept, never the whole file.
    QByteArray buffer;
    qsizetype start = 0;
    qsizetype scanned = 0; // where the search for the line's end goes on, so a long line is searched once
    int lines = 0;
    bool atEnd = false;
    // Each line is decoded alone, and a byte-order mark in it is a character.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    bool atFileStart = true;
    while (lines < maximumBlockLines) {
        const LineEnd lineEnd =
            lineEndFrom(buffer.constData(), size_t(std::max(start, scanned)), size_t(buffer.size()));
        const qsizetype end = qsizetype(lineEnd.at);
        // A CR last in the buffer may be the first half of CR LF.
        if ((end == buffer.size() || (buffer.at(end) == '\r' && end + 1 == buffer.size())) && !atEnd) {
            buffer.remove(0, start);
            scanned = end - start;
            start = 0;
            const QByteArray more = file.read(1 << 16);
            atEnd = more.isEmpty();
            buffer += more;
            continue;
        }
        // A UTF-8 byte-order mark that an editor put at the start of the file is the encoding's
        // signature, not a character of the first line.
        if (atFileStart) {
            atFileStart = false;
            if (QByteArrayView(buffer).sliced(start, end - start).startsWith("\xEF\xBB\xBF")) {
                start += 3;
            }
        }
        if (end == start && end == buffer.size()) {
            break; // the file ended with a line end
        }
        ++lines;
        if (!readDirectiveLine(
                QString(decoder.decode(QByteArrayView(buffer.constData() + start, end - start))),
                directives)) {
            break;
        }
        start = qsizetype(lineEnd.next);
        if (start > buffer.size()) {
            break;
        }
    }
    return true;
}
