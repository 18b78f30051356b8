#pragma once

#include <QDebug>
#include <QList>
#include <QString>

// One step of a printed report. Coordinates are points from the top-left corner of the printable
// area; a text's y is its baseline.
struct PrintOp
{
    enum class Kind
    {
        TextSize,  // size: points
        Bold,      // on
        DrawText,  // text at (x, y); wrapWidth 0 means the text is never wrapped
        DrawBlock, // the lines of a styled text between document heights from and to, drawn at (x, y)
        NewPage
    };

    Kind kind = Kind::NewPage;
    QString text;
    double x = 0;
    double y = 0;
    double size = 0;
    bool on = false;
    double wrapWidth = 0;
    double from = 0;
    double to = 0;

    static PrintOp textSize(double points)
    {
        PrintOp op;
        op.kind = Kind::TextSize;
        op.size = points;
        return op;
    }
    static PrintOp bold(bool on)
    {
        PrintOp op;
        op.kind = Kind::Bold;
        op.on = on;
        return op;
    }
    static PrintOp drawText(const QString& text, double x, double y, double wrapWidth = 0)
    {
        PrintOp op;
        op.kind = Kind::DrawText;
        op.text = text;
        op.x = x;
        op.y = y;
        op.wrapWidth = wrapWidth;
        return op;
    }
    static PrintOp drawBlock(double x, double y, double from, double to)
    {
        PrintOp op;
        op.kind = Kind::DrawBlock;
        op.x = x;
        op.y = y;
        op.from = from;
        op.to = to;
        return op;
    }
    static PrintOp newPage() { return PrintOp{}; }

    bool operator==(const PrintOp&) const = default;
};

using PrintOps = QList<PrintOp>;

inline QDebug operator<<(QDebug d, const PrintOp& op)
{
    QDebugStateSaver saver(d);
    d.nospace();
    switch (op.kind) {
    case PrintOp::Kind::TextSize:
        d << "size " << op.size;
        break;
    case PrintOp::Kind::Bold:
        d << "bold " << op.on;
        break;
    case PrintOp::Kind::DrawText:
        d << "text " << op.text << " at " << op.x << "," << op.y << " wrap " << op.wrapWidth;
        break;
    case PrintOp::Kind::DrawBlock:
        d << "block " << op.from << ".." << op.to << " at " << op.x << "," << op.y;
        break;
    case PrintOp::Kind::NewPage:
        d << "new page";
        break;
    }
    return d;
}
