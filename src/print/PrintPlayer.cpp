#include "print/PrintPlayer.h"

#include "print/StyledTextPrinter.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>

namespace {
constexpr double kPointsPerInch = 72.0;

double defaultSizeInPoints(const QFont& font, const QPaintDevice& device)
{
    if (font.pointSizeF() > 0) {
        return font.pointSizeF();
    }
    return font.pixelSize() * kPointsPerInch / device.logicalDpiY();
}
} // namespace

PrintPlayer::PrintPlayer(QPainter& painter, QPagedPaintDevice& device, const StyledTextPrinter* styledText)
    : m_painter(painter), m_device(device), m_styledText(styledText), m_baseFont(painter.font()),
      m_metrics(painter.font()), m_size(defaultSizeInPoints(painter.font(), device)),
      m_bold(painter.font().bold())
{
    m_painter.scale(device.logicalDpiX() / kPointsPerInch, device.logicalDpiY() / kPointsPerInch);
    applyFont();
}

void PrintPlayer::play(const PrintOps& ops)
{
    for (const PrintOp& op : ops) {
        switch (op.kind) {
        case PrintOp::Kind::TextSize:
            m_size = op.size;
            applyFont();
            break;
        case PrintOp::Kind::Bold:
            m_bold = op.on;
            applyFont();
            break;
        case PrintOp::Kind::DrawText:
            drawText(op);
            break;
        case PrintOp::Kind::DrawBlock:
            if (m_styledText) {
                m_styledText->drawBlock(m_painter, op.x, op.y, op.from, op.to);
            }
            break;
        case PrintOp::Kind::NewPage:
            m_device.newPage();
            break;
        }
    }
}

void PrintPlayer::applyFont()
{
    QFont font = m_baseFont;
    font.setBold(m_bold);
    // The font is resolved at the device's resolution and then scaled by the painter once more.
    font.setPointSizeF(m_size * kPointsPerInch / m_device.logicalDpiY());
    m_painter.setFont(font);
    m_metrics = QFontMetricsF(font, &m_device);
}

void PrintPlayer::drawText(const PrintOp& op)
{
    const QFont font = m_painter.font();
    if (op.wrapWidth <= 0 || m_metrics.horizontalAdvance(op.text) <= op.wrapWidth) {
        m_painter.drawText(QPointF(op.x, op.y), op.text);
        return;
    }
    QTextLayout layout(op.text, font, &m_device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double lineTop = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(op.wrapWidth);
        line.setPosition(QPointF(0, lineTop));
        lineTop += line.height();
    }
    layout.endLayout();
    if (layout.lineCount() == 0) {
        return;
    }
    layout.draw(&m_painter, QPointF(op.x, op.y - layout.lineAt(0).ascent()));
}

void playOnPrinter(QPrinter& printer, const PrintOps& ops, const StyledTextPrinter* styledText)
{
    QPainter painter;
    if (!painter.begin(&printer)) {
        return;
    }
    PrintPlayer(painter, printer, styledText).play(ops);
    painter.end();
}
