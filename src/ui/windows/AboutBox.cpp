#include "ui/windows/AboutBox.h"

#include "BuildConfig.h"
#include "platform/Platform.h"
#include "state/ModuleState.h"
#include "ui/windows/Fonts.h"
#include "ui/windows/SingleWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace {
QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(geometry);
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QRect& geometry)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setFont(boldFont(b));
    b->setGeometry(geometry);
    b->setAutoDefault(false);
    return b;
}

const QString credits = QStringLiteral("Programming\nJ. Quire\n\nHelp text\nB. Quire");
} // namespace

AboutBox::AboutBox(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About..."));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(boxWidth, boxHeight);

    m_label1 = label(this, "Label1", QStringLiteral("Quirebook"), QRect(20, 20, 224, 45));
    m_label1->setFont(arialFont(30, true));
    m_label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_label3 = label(this, "Label3", QStringLiteral("Version:"), QRect(72, 60, 56, 20));
    m_label3->setFont(arialFont(12, true));

    m_label4 = label(this, "Label4", QStringLiteral("1.0.0 Intel"), QRect(131, 60, 61, 20));
    m_label4->setFont(arialFont(12, true));
    m_label4->setAlignment(Qt::AlignCenter);

    m_label2 = label(this, "Label2", credits, QRect(80, 86, 104, 87));
    m_label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_pushButton1 = button(this, "PushButton1", QStringLiteral("Email Author"), QRect(72, 180, 120, 21));
    connect(m_pushButton1, &QPushButton::clicked, this, &AboutBox::PushButton1_Action);
    m_pushButton2 = button(this, "PushButton2", QStringLiteral("Visit Web Site"), QRect(72, 217, 120, 21));
    connect(m_pushButton2, &QPushButton::clicked, this, &AboutBox::PushButton2_Action);

    Label4_Open();
}

void AboutBox::Label4_Open()
{
    m_label4->setText(moduleState().version.LongVersion);
}

void AboutBox::PushButton1_Action()
{
    platform().openAddress(
        QUrl(QStringLiteral("mailto:") + QString::fromUtf8(BuildConfig::authorMailAddress)));
}

void AboutBox::PushButton2_Action()
{
    platform().openAddress(QUrl(QString::fromUtf8(BuildConfig::webSiteAddress)));
}

QPoint aboutBoxTopLeft(int available, int boxHeight, int windowTop, QPoint mainCurrentTopLeft,
                       QPoint defaultTopLeft)
{
    if (available < boxHeight + windowTop) {
        return {defaultTopLeft.x(), available - boxHeight - 20};
    }
    return mainCurrentTopLeft + QPoint(20, 20);
}

void showAboutBox(QPoint mainWindowContentTopLeft)
{
    const QRect screen = platform().availableGeometry();
    AboutBox* open = openWindow<AboutBox>();
    // A new box stands by default centred across the screen; an open one keeps its left.
    const QPoint defaultTopLeft = open ? open->geometry().topLeft()
                                       : QPoint(screen.x() + (screen.width() - AboutBox::boxWidth) / 2,
                                                screen.y() + (screen.height() - AboutBox::boxHeight) / 2);
    const QPoint topLeft = aboutBoxTopLeft(screen.height(), AboutBox::boxHeight, moduleState().windowTop,
                                           mainWindowContentTopLeft, defaultTopLeft);
    AboutBox* box = windowOfClass<AboutBox>();
    box->setGeometry(QRect(topLeft, box->size()));
    showWindow<AboutBox>();
}
