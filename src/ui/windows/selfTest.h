#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The version window from which the update check starts.
class selfTest : public QDialog
{
    Q_OBJECT
public:
    explicit selfTest(QWidget* parent = nullptr);

private:
    void Label2_Open();
    void PushButton1_Action();

    QLabel* m_label1;
    QLabel* m_label2;
    QPushButton* m_pushButton1;
};

// Shows the self-test window (the one open window brought forward), for Check for Update / Check Now.
void showSelfTest();
