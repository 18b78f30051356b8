#include "ui/main/ControlMaker.h"

#include "ui/main/ClickArea.h"
#include "ui/windows/Fonts.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

int fittingWidth(const QLabel* label, int designWidth)
{
    const QMargins margins = label->contentsMargins();
    const int needed = QFontMetrics(label->font()).horizontalAdvance(label->text()) + margins.left() +
                       margins.right() + 2 * label->margin();
    return std::max(designWidth, needed);
}

void ControlMaker::place(QWidget* w, const char* name, int left, int top, int width, int height, bool bottom)
{
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(left, top, width, height);
    designTop.insert(w, top);
    if (bottom) {
        bottomLocked.append(w);
    }
}

QLabel* ControlMaker::label(const char* name, const QString& text, int left, int top, int width, int height,
                            bool bottom, Qt::Alignment align)
{
    auto* l = new QLabel(text, content);
    l->setFont(boldFont(l));
    l->setAlignment(align | Qt::AlignVCenter);
    place(l, name, left, top, fittingWidth(l, width), height, bottom);
    return l;
}

QLineEdit* ControlMaker::field(const char* name, const QString& accessible, int left, int top, int width,
                               bool bottom)
{
    auto* e = new QLineEdit(content);
    e->setAccessibleName(accessible);
    place(e, name, left, top, width, 22, bottom);
    return e;
}

QPushButton* ControlMaker::button(const char* name, const QString& caption, int left, int top, int width)
{
    auto* b = new QPushButton(caption, content);
    b->setFont(boldFont(b));
    b->setAutoDefault(false);
    place(b, name, left, top, width, 20, true);
    return b;
}

ClickArea* ControlMaker::clickArea(const char* name, const QString& column, int left, int width)
{
    auto* c = new ClickArea(content);
    c->setAccessibleName(QStringLiteral("Sort by %1").arg(column));
    c->setAccessibleDescription(QStringLiteral(
        "Sorts the books by this column in ascending order; with Shift held, in descending order."));
    place(c, name, left, 6, width, 20, false);
    return c;
}
