#pragma once

#include "interchange/ExportLayout.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QUrl>
#include <memory>
#include <string_view>

class QPrinter;
class QWidget;

// Everything that waits for a person or reaches outside the process. The program uses
// QtPlatform; tests install a fake and say what the next answer is.
class Platform
{
public:
    enum class UpgradeChoice
    {
        Cancel,
        Download,
        GoToWebsite
    };

    enum class ImportChoice
    {
        Cancel,
        Add,
        Replace,
        ReadAsList
    };

    // What the import dialog shows: the file, its text as importText gives it, the layout guessed, and
    // whether the file may as well be a list file.
    struct ImportRequest
    {
        QString fileName;
        std::string_view text;
        ExportLayout guess;
        bool offerListReading = false;
    };

    struct ImportAnswer
    {
        ImportChoice choice = ImportChoice::Cancel;
        ExportLayout layout; // the columns' fields as the user left them
        bool skipDuplicates = false;
    };

    struct UpgradePrompt
    {
        QString title;
        QString message;
        QString informative;
        QString alternateCaption;
    };

    virtual ~Platform() = default;

    // Modal box with a fixed text and an OK button.
    virtual void message(QWidget* parent, const QString& text) = 0;
    // Modal box with a caution icon, OK and Cancel, Cancel the default; true when OK was chosen.
    virtual bool confirm(QWidget* parent, const QString& text) = 0;
    // Modal box with a question icon, the default action button, Cancel and an alternate button.
    virtual UpgradeChoice askUpgrade(QWidget* parent, const UpgradePrompt& prompt) = 0;
    // The import dialog for a delimited export: the fields of its columns, and "Add to Catalogue" (the
    // default), "Replace Catalogue", Cancel and, where offered, "Read as a Quirebook list".
    virtual ImportAnswer askImport(QWidget* parent, const ImportRequest& request) = 0;
    // Modal box for a failed write that lets the user keep the window open; true means quit anyway.
    virtual bool quitAfterFailedSave(QWidget* parent, const QString& text) = 0;

    // Empty when cancelled.
    virtual QString openFileName(QWidget* parent, const QString& prompt, const QString& acceptCaption,
                                 const QString& startFolder) = 0;
    // filters as a file dialog takes them, separated by ";;", the first the default; selectedFilter, when
    // given, learns the one in force when the user saved.
    virtual QString saveFileName(QWidget* parent, const QString& suggestedPath, const QString& filters,
                                 QString* selectedFilter) = 0;
    // The printer that the print dialog yields, or nothing when the user cancelled.
    virtual std::unique_ptr<QPrinter> printDialog(QWidget* parent) = 0;

    virtual bool shiftDown() = 0;
    virtual void beep() = 0;
    virtual void openAddress(const QUrl& address) = 0;
    // The area of the first screen that windows may use, in points.
    virtual QRect availableGeometry() = 0;
    // The whole area of every screen, in points.
    virtual QList<QRect> screenGeometries() { return {availableGeometry()}; }
};

// The one platform of the process; QtPlatform unless a test installed another.
Platform& platform();
// Installs p (not owned) in place of the current one; nullptr restores QtPlatform.
void setPlatform(Platform* p);
