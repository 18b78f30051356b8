#include "ui/windows/selfTest.h"

#include "state/ModuleState.h"
#include "ui/windows/Fonts.h"
#include "ui/windows/SingleWindow.h"
#include "ui/windows/updateWindow.h"

#include <QLabel>
#include <QPushButton>

selfTest::selfTest(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("selfTest"));
    setWindowTitle(QStringLiteral("Self Test"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setModal(false);
    setFixedSize(212, 102);

    m_label1 = new QLabel(QStringLiteral("Version:"), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setFont(boldFont(m_label1));
    m_label1->setGeometry(43, 20, 61, 20);

    m_label2 = new QLabel(QStringLiteral("1.0.0 Intel"), this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label2->setFont(boldFont(m_label2));
    m_label2->setAlignment(Qt::AlignCenter);
    m_label2->setGeometry(100, 20, 71, 20);

    m_pushButton1 = new QPushButton(QStringLiteral("Check for Updates"), this);
    m_pushButton1->setObjectName(QStringLiteral("PushButton1"));
    m_pushButton1->setFont(boldFont(m_pushButton1));
    m_pushButton1->setGeometry(28, 61, 157, 21);
    m_pushButton1->setDefault(true);
    connect(m_pushButton1, &QPushButton::clicked, this, &selfTest::PushButton1_Action);

    Label2_Open();
}

void selfTest::Label2_Open()
{
    m_label2->setText(moduleState().version.LongVersion);
}

void selfTest::PushButton1_Action()
{
    showWindow<updateWindow>();
    close();
}

void showSelfTest()
{
    showWindow<selfTest>();
}
