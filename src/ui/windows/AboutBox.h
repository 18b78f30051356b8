#pragma once

#include <QPoint>
#include <QWidget>

class QLabel;
class QPushButton;

// Product name, running version, credits, and buttons to write to the author and visit the web site.
class AboutBox : public QWidget
{
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);

    static constexpr int boxWidth = 264;
    static constexpr int boxHeight = 258;

private:
    void Label4_Open();
    void PushButton1_Action();
    void PushButton2_Action();

    QLabel* m_label1;
    QLabel* m_label2;
    QLabel* m_label3;
    QLabel* m_label4;
    QPushButton* m_pushButton1;
    QPushButton* m_pushButton2;
};

// Where the about box goes, in content-area coordinates: 20 below the screen's available height when the
// main window was opened that low (windowTop from the settings), at defaultTopLeft's left; otherwise 20
// right of and below the main window's current corner.
QPoint aboutBoxTopLeft(int available, int boxHeight, int windowTop, QPoint mainCurrentTopLeft,
                       QPoint defaultTopLeft);

// Places the about box (the open one, or a new one) next to the main window and shows it in front.
void showAboutBox(QPoint mainWindowContentTopLeft);
