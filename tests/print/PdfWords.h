#pragma once

#include <QFile>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

// The words of a PDF file with their boxes in points from each page's top-left corner, as pdftotext
// (poppler-utils) reads them back.
struct PdfWord
{
    QString text;
    double xMin = 0;
    double yMin = 0;
    double xMax = 0;
    double yMax = 0;
};

struct PdfPage
{
    double width = 0;
    double height = 0;
    QList<PdfWord> words;

    // The words in reading order, joined by blanks.
    QString text() const
    {
        QStringList out;
        for (const PdfWord& w : words) {
            out << w.text;
        }
        return out.join(QLatin1Char(' '));
    }
    // The first word equal to text at or after index from, or nullptr.
    const PdfWord* find(const QString& text, qsizetype from = 0) const
    {
        for (qsizetype i = from; i < words.size(); ++i) {
            if (words.at(i).text == text) {
                return &words.at(i);
            }
        }
        return nullptr;
    }
    qsizetype indexOf(const QString& text, qsizetype from = 0) const
    {
        for (qsizetype i = from; i < words.size(); ++i) {
            if (words.at(i).text == text) {
                return i;
            }
        }
        return -1;
    }
};

// Empty when pdftotext failed.
inline QList<PdfPage> readPdfWords(const QString& pdfPath)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("words.html"));
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfPath, out});
    if (!tool.waitForFinished(120000) || tool.exitCode() != 0) {
        return {};
    }
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QString html = QString::fromUtf8(file.readAll());
    static const QRegularExpression pageTag(
        QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">)re"));
    static const QRegularExpression wordTag(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<PdfPage> pages;
    qsizetype at = 0;
    for (;;) {
        const QRegularExpressionMatch page = pageTag.match(html, at);
        if (!page.hasMatch()) {
            break;
        }
        const qsizetype next = html.indexOf(QStringLiteral("<page "), page.capturedEnd());
        const QString body = html.mid(page.capturedEnd(), next < 0 ? -1 : next - page.capturedEnd());
        PdfPage p;
        p.width = page.captured(1).toDouble();
        p.height = page.captured(2).toDouble();
        for (auto it = wordTag.globalMatch(body); it.hasNext();) {
            const QRegularExpressionMatch w = it.next();
            QString text = w.captured(5);
            text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
                .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
                .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            p.words.append({text, w.captured(1).toDouble(), w.captured(2).toDouble(),
                            w.captured(3).toDouble(), w.captured(4).toDouble()});
        }
        pages.append(p);
        if (next < 0) {
            break;
        }
        at = next;
    }
    return pages;
}
