// Any settings file: the directive reader and the number reading of the window position never fail, and a
// position written in the file's form reads back as the same four numbers.

#include "settings/Directives.h"
#include "settings/WindowPosition.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<directiveClass> directives;
    readDirectiveLines(text, directives);
    for (const directiveClass& d : directives) {
        if (d.name != d.name.toLower() || d.name.contains(u' ')) {
            fail("directive name not lower case or holds a blank");
        }
        if (d.text.contains(u'\n') || d.text.contains(u'\r') || d.name.contains(u'\n') ||
            d.name.contains(u'\r')) {
            fail("directive runs past its line");
        }
        for (QStringView field : QStringView(d.text).split(u',')) {
            (void)directiveNumber(field);
        }
    }

    // The first sixteen bytes, when there are that many, as a position that the program wrote.
    if (size >= 16) {
        qint32 n[4];
        std::memcpy(n, data, sizeof n);
        const QString line =
            QStringLiteral("#Window1Position %1,%2,%3,%4\n").arg(n[0]).arg(n[1]).arg(n[2]).arg(n[3]);
        QList<directiveClass> read;
        readDirectiveLines(line, read);
        if (read.size() != 1 || read.front().name != u"window1position") {
            fail("written position line not read as one directive");
        }
        const QList<QStringView> fields = QStringView(read.front().text).split(u',');
        for (int i = 0; i < 4; ++i) {
            if (directiveNumber(fields.at(i)) != n[i]) {
                fail("written number reads back as another");
            }
        }
    }
    return 0;
}
