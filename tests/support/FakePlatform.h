#pragma once

#include "platform/Platform.h"

#include <QPrinter>
#include <QStringList>
#include <functional>
#include <optional>

// A platform that answers from a script and records what the program asked.
class FakePlatform : public Platform
{
public:
    FakePlatform() { setPlatform(this); }
    ~FakePlatform() override { setPlatform(nullptr); }
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    // Answers for the next calls.
    bool confirmAnswer = false;
    UpgradeChoice upgradeAnswer = UpgradeChoice::Cancel;
    bool quitAnswer = true;
    QString openAnswer;
    QString saveAnswer;
    QString saveFilterAnswer; // empty: the dialog's first filter
    ImportChoice importAnswer = ImportChoice::Cancel;
    std::optional<ExportLayout> importLayoutAnswer; // empty: the layout guessed
    bool skipDuplicatesAnswer = false;
    QString printToPdf; // empty: the print dialog is cancelled
    bool shift = false;
    QRect screen{0, 0, 1280, 1024};
    // Runs inside message() and confirm(), as if while the box was up.
    std::function<void()> whileMessageShown;

    // What was asked.
    QStringList messages;
    QStringList confirmations;
    QList<UpgradePrompt> upgradePrompts;
    QStringList failedSaveMessages;
    QList<ImportRequest> importRequests; // their texts are gone once asked
    QStringList openPrompts, openCaptions, openFolders;
    QStringList saveSuggestions, saveFilters;
    int printDialogs = 0;
    int beeps = 0;
    QList<QUrl> openedAddresses;

    void message(QWidget*, const QString& text) override
    {
        messages << text;
        if (whileMessageShown) {
            whileMessageShown();
        }
    }
    bool confirm(QWidget*, const QString& text) override
    {
        confirmations << text;
        if (whileMessageShown) {
            whileMessageShown();
        }
        return confirmAnswer;
    }
    UpgradeChoice askUpgrade(QWidget*, const UpgradePrompt& prompt) override
    {
        upgradePrompts << prompt;
        return upgradeAnswer;
    }
    ImportAnswer askImport(QWidget*, const ImportRequest& request) override
    {
        ImportRequest kept = request;
        kept.text = {};
        importRequests << kept;
        return {importAnswer, importLayoutAnswer.value_or(request.guess), skipDuplicatesAnswer};
    }
    bool quitAfterFailedSave(QWidget*, const QString& text) override
    {
        failedSaveMessages << text;
        return quitAnswer;
    }
    QString openFileName(QWidget*, const QString& prompt, const QString& caption,
                         const QString& folder) override
    {
        openPrompts << prompt;
        openCaptions << caption;
        openFolders << folder;
        return openAnswer;
    }
    QString saveFileName(QWidget*, const QString& suggested, const QString& filters,
                         QString* selectedFilter) override
    {
        saveSuggestions << suggested;
        saveFilters << filters;
        if (selectedFilter) {
            *selectedFilter =
                saveFilterAnswer.isEmpty() ? filters.section(QStringLiteral(";;"), 0, 0) : saveFilterAnswer;
        }
        return saveAnswer;
    }
    std::unique_ptr<QPrinter> printDialog(QWidget*) override
    {
        ++printDialogs;
        if (printToPdf.isEmpty()) {
            return nullptr;
        }
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(printToPdf);
        return printer;
    }
    bool shiftDown() override { return shift; }
    void beep() override { ++beeps; }
    void openAddress(const QUrl& address) override { openedAddresses << address; }
    QRect availableGeometry() override { return screen; }
};
