#pragma once

#include <QMouseEvent>
#include <QWidget>

// A transparent area over a column heading that claims a mouse press and reports the release,
// wherever the pointer is by then.
class ClickArea : public QWidget
{
    Q_OBJECT
public:
    explicit ClickArea(QWidget* parent = nullptr) : QWidget(parent)
    {
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }

    // A press from the keyboard or an assistive tool: the same as a click.
    void press() { emit released(); }

signals:
    void released();

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        if (event->button() == Qt::LeftButton) {
            emit released();
        }
    }
};
