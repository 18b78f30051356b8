#include "print/BookListLayout.h"

#include "catalogue/Book.h"

namespace {
constexpr double kWrapWidth = 500;
constexpr double kFirstRowY = 65;
constexpr double kRowPitch = 15;
constexpr double kLastRowY = 680;
constexpr double kTitleX = 20;
constexpr double kAuthorsX = 260;
constexpr double kMediumX = 400;
constexpr double kReadX = 500;

void appendHeader(PrintOps& ops, const QString& reportTitle)
{
    ops << PrintOp::bold(true) << PrintOp::textSize(14) << PrintOp::drawText(reportTitle, 20, 20, kWrapWidth)
        << PrintOp::textSize(12) << PrintOp::bold(false)
        << PrintOp::drawText(QStringLiteral("Title"), kTitleX, 50, kWrapWidth)
        << PrintOp::drawText(QStringLiteral("Author(s)"), kAuthorsX, 50, kWrapWidth)
        << PrintOp::drawText(QStringLiteral("Medium"), kMediumX, 50, kWrapWidth)
        << PrintOp::drawText(QStringLiteral("Read"), kReadX, 50, kWrapWidth) << PrintOp::textSize(10);
}

void appendFooter(PrintOps& ops, int page, const QString& timeStamp)
{
    ops << PrintOp::drawText(QStringLiteral("Page ") + QString::number(page), 20, 700, kWrapWidth)
        << PrintOp::drawText(timeStamp, 20, 720, kWrapWidth);
}
} // namespace

QString firstCharacters(const QString& text, int count)
{
    qsizetype end = 0;
    for (int taken = 0; taken < count && end < text.size(); ++taken) {
        const bool pair =
            text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate();
        end += pair ? 2 : 1;
    }
    return text.left(end);
}

PrintedRow printedRow(const Book& book)
{
    return {firstCharacters(book.title, 35), firstCharacters(book.authors, 25),
            firstCharacters(book.medium, 10), book.read ? QStringLiteral("Yes") : QStringLiteral("No")};
}

PrintOps layoutBookList(const QString& reportTitle, const QList<PrintedRow>& rows, const QString& timeStamp)
{
    PrintOps ops;
    ops.reserve(14 + rows.size() * 4 + (rows.size() / 42 + 1) * 14);
    int page = 1;
    appendHeader(ops, reportTitle);
    double y = kFirstRowY;
    for (const PrintedRow& row : rows) {
        ops << PrintOp::drawText(row.title, kTitleX, y, kWrapWidth)
            << PrintOp::drawText(row.authors, kAuthorsX, y, kWrapWidth)
            << PrintOp::drawText(row.medium, kMediumX, y, kWrapWidth)
            << PrintOp::drawText(row.read, kReadX, y, kWrapWidth);
        y += kRowPitch;
        if (y > kLastRowY) {
            appendFooter(ops, page, timeStamp);
            ++page;
            ops << PrintOp::newPage();
            appendHeader(ops, reportTitle);
            y = kFirstRowY;
        }
    }
    appendFooter(ops, page, timeStamp);
    return ops;
}
