#pragma once

#include "PdfWords.h"

#include <QPageLayout>
#include <QPrinter>
#include <QTest>

// Where the printable area of the printers that FakePlatform yields begins on the page, in points.
inline QPointF printableOrigin()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    return printer.pageLayout().paintRectPoints().topLeft();
}

// A word box read back from a PDF stands where a text of size points was drawn with its baseline at
// (x, y): it starts at x, reaches about an ascent above y and a descent below it, and is as high as a
// text of that size.
inline bool drawnAt(const PdfWord& w, double x, double y, double size, QString* why)
{
    const double height = w.yMax - w.yMin;
    const double above = y - w.yMin;
    const double below = w.yMax - y;
    const bool ok = qAbs(w.xMin - x) < 0.5 && height >= size && height <= 1.5 * size && above >= 0.5 * size &&
                    above <= 1.2 * size && below >= 0.05 * size && below <= 0.45 * size;
    if (!ok && why) {
        *why = QStringLiteral("%1 at x %2, y %3..%4; wanted x %5, baseline %6, size %7")
                   .arg(w.text)
                   .arg(w.xMin)
                   .arg(w.yMin)
                   .arg(w.yMax)
                   .arg(x)
                   .arg(y)
                   .arg(size);
    }
    return ok;
}

// The words on the same line as word, left to right, joined by blanks.
inline QString lineOf(const PdfPage& page, const PdfWord& word)
{
    QList<PdfWord> line;
    for (const PdfWord& w : page.words) {
        if (qAbs(w.yMax - word.yMax) < 0.5 && w.xMin >= word.xMin - 0.5) {
            line.append(w);
        }
    }
    std::sort(line.begin(), line.end(), [](const PdfWord& a, const PdfWord& b) { return a.xMin < b.xMin; });
    QStringList texts;
    for (const PdfWord& w : line) {
        texts << w.text;
    }
    return texts.join(QLatin1Char(' '));
}

// The word text of page drawn at (x, y) in points from the printable area's top-left corner.
#define QB_VERIFY_DRAWN(page, text, atX, atY, size)                                                          \
    do {                                                                                                     \
        const PdfWord* qbWord = (page).find(text);                                                           \
        QVERIFY2(qbWord, qPrintable(QStringLiteral("missing ") + (text)));                                   \
        QString qbWhy;                                                                                       \
        const QPointF qbOrigin = printableOrigin();                                                          \
        QVERIFY2(drawnAt(*qbWord, qbOrigin.x() + (atX), qbOrigin.y() + (atY), (size), &qbWhy),               \
                 qPrintable(qbWhy));                                                                         \
    } while (false)
