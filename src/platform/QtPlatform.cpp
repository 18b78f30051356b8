#include "platform/QtPlatform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>

namespace {
QtPlatform& qtPlatform()
{
    static QtPlatform instance;
    return instance;
}
Platform* installed = nullptr;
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
    box.setInformativeText(prompt.informative);
    QPushButton* download = box.addButton(QMessageBox::Ok);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    QPushButton* website = box.addButton(prompt.alternateCaption, QMessageBox::ActionRole);
    box.setDefaultButton(download);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == download) {
        return UpgradeChoice::Download;
    }
    if (box.clickedButton() == website) {
        return UpgradeChoice::GoToWebsite;
    }
    return UpgradeChoice::Cancel;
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
    QFileDialog dialog(parent, prompt, startFolder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, acceptCaption);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

QString QtPlatform::saveFileName(QWidget* parent, const QString& suggestedPath, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, QString(), suggestedPath, filter);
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
