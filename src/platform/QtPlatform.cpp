#include "platform/QtPlatform.h"

#include "ui/import/ImportDialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace {
QtPlatform& qtPlatform()
{
    static QtPlatform instance;
    return instance;
}
Platform* installed = nullptr;

// The box's explanation comes from the network: plain text, and in a scrolling area no taller than half
// the screen, so that a long one keeps the buttons on the screen.
void showExplanationScrolling(QMessageBox& box, const QString& text)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    const int messageIndex =
        grid ? grid->indexOf(box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) : -1;
    if (messageIndex < 0 || text.isEmpty()) {
        box.setInformativeText(text);
        return;
    }
    int row = 0;
    int column = 0;
    int rowSpan = 0;
    int columnSpan = 0;
    grid->getItemPosition(messageIndex, &row, &column, &rowSpan, &columnSpan);
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("UpgradeDescription"));
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    constexpr int width = 420;
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("UpgradeDescriptionArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(label);
    const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    const int limit = screen ? screen->availableGeometry().height() / 2 : 400;
    scroll->setMinimumWidth(width + scroll->verticalScrollBar()->sizeHint().width());
    scroll->setMinimumHeight(qMin(label->heightForWidth(width), limit));
    // Under the message and in its column, where the box puts its own explanation: the columns before
    // it hold the icon and the indent beside it.
    grid->addWidget(scroll, row + rowSpan, column, 1, columnSpan);
}
} // namespace

Platform& platform()
{
    return installed ? *installed : qtPlatform();
}

void setPlatform(Platform* p)
{
    installed = p;
}

void QtPlatform::message(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtPlatform::confirm(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QString(), text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

Platform::UpgradeChoice QtPlatform::askUpgrade(QWidget* parent, const UpgradePrompt& prompt)
{
    QMessageBox box(QMessageBox::Question, prompt.title, prompt.message, QMessageBox::NoButton, parent);
    // The version in the message comes from the network too.
    box.setTextFormat(Qt::PlainText);
    QPushButton* download = box.addButton(QMessageBox::Ok);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    QPushButton* website = box.addButton(prompt.alternateCaption, QMessageBox::ActionRole);
    box.setDefaultButton(download);
    box.setEscapeButton(cancel);
    showExplanationScrolling(box, prompt.informative);
    box.exec();
    if (box.clickedButton() == download) {
        return UpgradeChoice::Download;
    }
    if (box.clickedButton() == website) {
        return UpgradeChoice::GoToWebsite;
    }
    return UpgradeChoice::Cancel;
}

Platform::ImportAnswer QtPlatform::askImport(QWidget* parent, const ImportRequest& request)
{
    ImportDialog dialog(request.fileName, request.text, request.guess, request.offerListReading, parent);
    ImportAnswer answer;
    if (dialog.exec() != QDialog::Accepted) {
        return answer;
    }
    switch (dialog.outcome()) {
    case ImportDialog::Add:
        answer.choice = ImportChoice::Add;
        break;
    case ImportDialog::Replace:
        answer.choice = ImportChoice::Replace;
        break;
    case ImportDialog::ReadAsList:
        answer.choice = ImportChoice::ReadAsList;
        break;
    case ImportDialog::Cancelled:
        break;
    }
    answer.layout = dialog.layout();
    answer.skipDuplicates = dialog.skipDuplicates();
    return answer;
}

bool QtPlatform::quitAfterFailedSave(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QString(), text, QMessageBox::NoButton, parent);
    QPushButton* keep =
        box.addButton(QApplication::translate("Platform", "Keep Window Open"), QMessageBox::RejectRole);
    QPushButton* quit =
        box.addButton(QApplication::translate("Platform", "Quit Anyway"), QMessageBox::DestructiveRole);
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.exec();
    return box.clickedButton() == quit;
}

QString QtPlatform::openFileName(QWidget* parent, const QString& prompt, const QString& acceptCaption,
                                 const QString& startFolder)
{
    QFileDialog dialog(parent, prompt);
    // Given to the constructor, a folder that does not exist would be typed into the name field.
    dialog.setDirectory(startFolder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, acceptCaption);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

QString QtPlatform::saveFileName(QWidget* parent, const QString& suggestedPath, const QString& filters,
                                 QString* selectedFilter)
{
    return QFileDialog::getSaveFileName(parent, QString(), suggestedPath, filters, selectedFilter);
}

std::unique_ptr<QPrinter> QtPlatform::printDialog(QWidget* parent)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), parent);
    if (dialog.exec() != QDialog::Accepted) {
        return nullptr;
    }
    return printer;
}

bool QtPlatform::shiftDown()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

void QtPlatform::beep()
{
    QApplication::beep();
}

void QtPlatform::openAddress(const QUrl& address)
{
    QDesktopServices::openUrl(address);
}

QRect QtPlatform::availableGeometry()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty()) {
        return {};
    }
    return screens.constFirst()->availableGeometry();
}

QList<QRect> QtPlatform::screenGeometries()
{
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        areas.append(screen->geometry());
    }
    return areas;
}
