#pragma once

#include "platform/Platform.h"

class QtPlatform : public Platform
{
public:
    void message(QWidget* parent, const QString& text) override;
    bool confirm(QWidget* parent, const QString& text) override;
    UpgradeChoice askUpgrade(QWidget* parent, const UpgradePrompt& prompt) override;
    ImportAnswer askImport(QWidget* parent, const ImportRequest& request) override;
    bool quitAfterFailedSave(QWidget* parent, const QString& text) override;
    QString openFileName(QWidget* parent, const QString& prompt, const QString& acceptCaption,
                         const QString& startFolder) override;
    QString saveFileName(QWidget* parent, const QString& suggestedPath, const QString& filters,
                         QString* selectedFilter) override;
    std::unique_ptr<QPrinter> printDialog(QWidget* parent) override;
    bool shiftDown() override;
    void beep() override;
    void openAddress(const QUrl& address) override;
    QRect availableGeometry() override;
    QList<QRect> screenGeometries() override;
};
