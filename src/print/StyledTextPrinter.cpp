#include "StyledTextPrinter.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {
constexpr int kDotsPerMeterAt72Dpi = 2835; // 72 / 0.0254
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
}

StyledTextPrinter::~StyledTextPrinter() = default;

QList<TextLine> StyledTextPrinter::lines() const
{
    QList<TextLine> out;
    QAbstractTextDocumentLayout* layout = m_document->documentLayout();
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* blockLayout = block.layout();
        if (!blockLayout) {
            continue;
        }
        const double blockTop = layout->blockBoundingRect(block).top();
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
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, from, m_columnWidth, to - from);
    context.palette.setColor(QPalette::Text, Qt::black);
    painter.setClipRect(context.clip, Qt::IntersectClip);
    m_document->documentLayout()->draw(&painter, context);
    painter.restore();
}
