#pragma once

#include <QHash>
#include <QList>

class QPushButton;

// The main window's Add, Remove and Find buttons and which of them Return presses. Each handler sets a
// button's default flag itself; when several carry it, the one made default last is pressed.
class DefaultButtons
{
public:
    explicit DefaultButtons(QList<QPushButton*> buttons = {});

    void setDefault(QPushButton* button, bool isDefault);
    // Clicks the enabled default button made default last; nothing when no enabled button is default.
    void press() const;

private:
    QList<QPushButton*> m_buttons;
    QHash<QPushButton*, quint64> m_serial;
    quint64 m_nextSerial = 1;
};
