#include "print/StyledTextPrinter.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {
constexpr int kDotsPerMeterAt72Dpi = 2835; // 72 / 0.0254
constexpr double kEdge = 0.01;             // layout positions are fractions
} // namespace

StyledTextPrinter::StyledTextPrinter(const QTextDocument& source, double columnWidth)
    : m_pointDevice(1, 1, QImage::Format_RGB32), m_columnWidth(columnWidth)
{
    m_pointDevice.setDotsPerMeterX(kDotsPerMeterAt72Dpi);
    m_pointDevice.setDotsPerMeterY(kDotsPerMeterAt72Dpi);
    m_document.reset(source.clone());
    m_document->documentLayout()->setPaintDevice(&m_pointDevice);
    m_document->setDocumentMargin(0);
    m_document->setTextWidth(columnWidth);
    // A long text is laid out lazily; asking for the last block's place finishes the layout now.
    m_document->documentLayout()->blockBoundingRect(m_document->lastBlock());
}

StyledTextPrinter::~StyledTextPrinter() = default;

QList<TextLine> StyledTextPrinter::lines() const
{
    QList<TextLine> out;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* blockLayout = block.layout();
        const double blockTop = blockLayout->position().y();
        for (int i = 0; i < blockLayout->lineCount(); ++i) {
            const QTextLine line = blockLayout->lineAt(i);
            out.append({blockTop + line.y(), line.height()});
        }
    }
    return out;
}

void StyledTextPrinter::drawBlock(QPainter& painter, double x, double y, double from, double to) const
{
    painter.save();
    painter.translate(x, y - from);
    painter.setClipRect(QRectF(0, from, m_columnWidth, to - from), Qt::IntersectClip);
    painter.setPen(Qt::black);
    // Line by line: only the lines of this block go into the print job, not the clipped-off neighbours.
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* blockLayout = block.layout();
        const QPointF position = blockLayout->position();
        for (int i = 0; i < blockLayout->lineCount(); ++i) {
            const QTextLine line = blockLayout->lineAt(i);
            const double top = position.y() + line.y();
            if (top >= from - kEdge && top + line.height() <= to + kEdge) {
                line.draw(&painter, position);
            }
        }
    }
    painter.restore();
}
