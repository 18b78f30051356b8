#include "ui/main/DefaultButtons.h"

#include <QPushButton>

DefaultButtons::DefaultButtons(QList<QPushButton*> buttons) : m_buttons(std::move(buttons)) {}

void DefaultButtons::setDefault(QPushButton* button, bool isDefault)
{
    button->setDefault(isDefault);
    if (isDefault) {
        m_serial[button] = m_nextSerial++;
    }
}

void DefaultButtons::press() const
{
    QPushButton* chosen = nullptr;
    quint64 newest = 0;
    for (QPushButton* b : m_buttons) {
        if (b->isEnabled() && b->isDefault() && m_serial.value(b) >= newest) {
            newest = m_serial.value(b);
            chosen = b;
        }
    }
    if (chosen) {
        chosen->click();
    }
}
