#pragma once

#include "interchange/ExportLayout.h"

#include <QDialog>
#include <string_view>
#include <vector>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QTableWidget;

// The import of a delimited export: what the file holds, its delimiter and header row (guessed, and the
// user's to change), a preview of its first rows with the field each column fills above it, and whether
// the books are added to the catalogue or replace it.
class ImportDialog : public QDialog
{
    Q_OBJECT
public:
    enum Outcome
    {
        Cancelled,
        Add,
        Replace,
        ReadAsList
    };

    // text is the file's, as importText gives it, and must outlive the dialog. With offerListReading the
    // dialog also offers to read the file as a list file.
    ImportDialog(const QString& fileName, std::string_view text, const ExportLayout& guess,
                 bool offerListReading, QWidget* parent = nullptr);

    Outcome outcome() const { return m_outcome; }
    // The delimiter, the header choice and each column's field as the dialog shows them.
    ExportLayout layout() const;
    bool skipDuplicates() const;

    // The rows of the file the preview shows at most.
    static constexpr int previewRows = 20;

private:
    void delimiterOrHeaderChanged();
    void rebuild();
    void fieldsChanged();
    void finish(Outcome outcome);

    std::string_view m_text;
    ExportLayout m_guess; // for the delimiter and header choice in force
    Outcome m_outcome = Cancelled;
    QLabel* m_count = nullptr;
    QComboBox* m_delimiter = nullptr;
    QCheckBox* m_header = nullptr;
    QLabel* m_fieldsLabel = nullptr;
    QScrollArea* m_choicesArea = nullptr;
    QWidget* m_choicesRow = nullptr;
    QHBoxLayout* m_choicesLayout = nullptr;
    std::vector<QComboBox*> m_choices;
    QTableWidget* m_preview = nullptr;
    QLabel* m_titleHint = nullptr;
    QCheckBox* m_skip = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_replace = nullptr;
    QPushButton* m_asList = nullptr;
};
