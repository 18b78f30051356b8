// The main window's book list file, its import and its export.
#include "ui/main/Window1.h"

#include "catalogue/BookListFile.h"
#include "catalogue/BookModel.h"
#include "catalogue/CatalogueFile.h"
#include "catalogue/RowRelease.h"
#include "interchange/CsvWriter.h"
#include "interchange/ExportFile.h"
#include "platform/Platform.h"
#include "state/ModuleState.h"
#include "ui/main/BookTableView.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

void Window1::refreshCount()
{
    m_noBooks->setText(QString::number(m_model->rowCount()));
}

void Window1::LoadList()
{
    CatalogueFile& file = catalogueFile();
    if (reloadKeepsRows()) {
        // The file holds exactly what these rows were when they were saved a moment ago, and they have not
        // changed since: reading it back would rebuild them as they are.
        m_savedRevision.reset();
        m_model->resetRows();
        refreshCount();
        m_lb1->setScrollRow(0);
        return;
    }
    m_savedRevision.reset();
    // Emptied first, whether or not there is a file; the old rows are freed while the file is read.
    const RowRelease oldRows(m_model->takeBooks());
    const bool blockedBefore = !file.writeBlockedReason().isEmpty();
    BookListRead read = file.load();
    if (read.status == BookListRead::Unreadable || read.status == BookListRead::NotText) {
        if (!blockedBefore) {
            reportUnreadableList(read);
        }
        refreshCount();
        return;
    }
    if (read.status == BookListRead::Missing) {
        return;
    }
    m_model->setBooks(std::move(read.books));
    refreshCount();
    // A reset keeps the old scroll value while it is still in range; a reloaded list starts at its top.
    m_lb1->setScrollRow(0);
}

void Window1::reportUnreadableList(const BookListRead& read)
{
    const QString name = QDir::toNativeSeparators(catalogueFile().path());
    const QString what =
        read.status == BookListRead::NotText
            ? tr("The book list \"%1\" does not hold text, so it was not read as a book list.").arg(name)
            : tr("The book list \"%1\" could not be read (%2).").arg(name, read.reason);
    platform().message(this,
                       what + QLatin1Char(' ') +
                           tr("The file is left as it is: Quirebook starts with an empty table and does not "
                              "write over that file while it runs. Use File / Save As... to keep the books "
                              "you add."));
}

bool Window1::reloadKeepsRows() const
{
    return m_savedRevision == m_model->revision() && catalogueFile().holdsLastSave();
}

bool Window1::writeCatalogue(QString* reason)
{
    // Text still in a cell editor belongs to the catalogue being saved.
    m_lb1->commitOpenEditor();
    const bool written = catalogueFile().save(m_model->books(), reason);
    m_savedRevision = written ? std::optional(m_model->revision()) : std::nullopt;
    refreshCount();
    return written;
}

QString Window1::saveFailureText(const QString& reason) const
{
    return tr("The book list could not be saved to \"%1\" (%2). The file keeps its earlier content; "
              "the books in the window are not lost yet: use File / Save As... to keep them elsewhere.")
        .arg(QDir::toNativeSeparators(catalogueFile().path()), reason);
}

bool Window1::SaveList()
{
    QString reason;
    if (writeCatalogue(&reason)) {
        return true;
    }
    platform().message(this, saveFailureText(reason));
    return false;
}

bool Window1::_FileOpen_Action()
{
    const QString path = platform().openFileName(this, QStringLiteral("Select a Library data file"),
                                                 QStringLiteral("Select"), documentsFolder());
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        return true;
    }
    ExportRead exported = readExportFile(path);
    if (exported.status == ExportRead::NotExport) {
        replaceCatalogue(path);
    } else {
        takeExport(path, std::move(exported));
    }
    return true;
}

void Window1::takeExport(const QString& path, ExportRead exported)
{
    const QString name = QDir::toNativeSeparators(path);
    if (exported.status != ExportRead::Ok) {
        reportUnimportable(name, exported.status == ExportRead::NotText);
        return;
    }
    const size_t count = exported.books.size();
    if (count == 0) {
        platform().message(this,
                           tr("\"%1\" has a header row but no books. The catalogue is unchanged.").arg(name));
        return;
    }
    const QString books = count == 1 ? tr("1 book") : tr("%1 books").arg(count);
    const Platform::ImportChoice choice = platform().askImport(
        this, tr("\"%1\" holds %2 in a table with a header row. Add them after the books of the "
                 "catalogue, or replace the catalogue with them?")
                  .arg(name, books));
    if (choice == Platform::ImportChoice::Cancel) {
        return;
    }
    if (choice == Platform::ImportChoice::Replace) {
        takeBooksInPlace(name, std::move(exported.books));
        return;
    }
    m_model->appendBooks(std::move(exported.books));
    SaveList();
}

void Window1::replaceCatalogue(const QString& path)
{
    // The import replaces the catalogue and saves it at once, so a file that is not a list is refused.
    BookListRead read = readBookListFile(path, true);
    const QString name = QDir::toNativeSeparators(path);
    if (read.status != BookListRead::Ok) {
        reportUnimportable(name, read.status == BookListRead::NotText);
        return;
    }
    takeBooksInPlace(name, std::move(read.books));
}

void Window1::reportUnimportable(const QString& name, bool notText)
{
    platform().message(this, notText ? tr("\"%1\" is not a book list: it holds data that is not text. "
                                          "The catalogue is unchanged.")
                                           .arg(name)
                                     : tr("\"%1\" could not be read. The catalogue is unchanged.").arg(name));
}

void Window1::takeBooksInPlace(const QString& name, BookTable books)
{
    // The catalogue about to be replaced is kept beside the list file, one generation.
    QString reason;
    if (!catalogueFile().keepPreviousList(m_model->books(), &reason)) {
        platform().message(
            this, tr("The catalogue could not be kept as \"%1\" (%2), so \"%3\" was not "
                     "imported. The catalogue is unchanged.")
                      .arg(QDir::toNativeSeparators(catalogueFile().previousListPath()), reason, name));
        return;
    }
    m_model->clear();
    m_model->setBooks(std::move(books));
    SaveList();
}

bool Window1::_FileSaveAs_Action()
{
    const QString suggested = QDir(documentsFolder()).filePath(QStringLiteral("Library Data XXX.txt"));
    const QString csvFilter = tr("CSV with a header row (*.csv)");
    QString chosenFilter;
    const QString path = platform().saveFileName(
        this, suggested, moduleState().TextFileType.dialogFilter() + QStringLiteral(";;") + csvFilter,
        &chosenFilter);
    if (path.isEmpty()) {
        return true;
    }
    const bool csv = chosenFilter == csvFilter || path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    QString reason;
    const bool written = csv ? writeCsvFile(path, m_model->books(), &reason)
                             : writeBookListFile(path, m_model->books(), &reason);
    if (!written) {
        platform().message(this, tr("The books could not be exported to \"%1\" (%2).")
                                     .arg(QDir::toNativeSeparators(path), reason));
    }
    return true;
}
