#include "print/HelpPageLayout.h"

namespace {
constexpr double kMargin = 36;
constexpr double kPageNumberX = 40;
constexpr double kTimeStampX = 100;
constexpr double kLastFootDrop = 16;
// layout heights are fractions; a line that ends on the block's edge within this still fits
constexpr double kFitTolerance = 1e-6;

void appendFoot(PrintOps& ops, int page, double y, const QString& timeStamp)
{
    ops << PrintOp::drawText(QStringLiteral("page ") + QString::number(page), kPageNumberX, y)
        << PrintOp::drawText(timeStamp, kTimeStampX, y);
}
} // namespace

PrintOps layoutHelpPages(const QList<TextLine>& lines, const HelpPageGeometry& geometry,
                         const QString& timeStamp)
{
    PrintOps ops;
    const qsizetype count = lines.size();
    qsizetype next = 0;
    int page = 1;
    while (next < count) {
        const double blockTop = lines.at(next).top;
        double blockBottom = blockTop;
        qsizetype line = next;
        while (line < count) {
            const double bottom = lines.at(line).top + lines.at(line).height;
            if (line > next && bottom - blockTop > geometry.blockHeight() + kFitTolerance) {
                break;
            }
            blockBottom = bottom;
            ++line;
        }
        ops << PrintOp::drawBlock(kMargin, kMargin, blockTop, blockBottom);
        next = line;
        if (next < count) {
            appendFoot(ops, page, geometry.H() - kLastFootDrop, timeStamp);
            ops << PrintOp::newPage();
            ++page;
        }
    }
    appendFoot(ops, page, geometry.H(), timeStamp);
    return ops;
}
