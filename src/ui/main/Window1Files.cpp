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
#include <QSet>
#include <stdexcept>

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
    ImportProbe probe = probeImportFile(path);
    const QString name = QDir::toNativeSeparators(path);
    if (probe.status != ImportProbe::Ok) {
        reportUnimportable(name, probe.status == ImportProbe::NotText);
        return true;
    }
    switch (probe.guess.kind) {
    case ImportGuess::NoBooks:
        reportNoBooks(name);
        break;
    case ImportGuess::ListFile:
        replaceCatalogue(path);
        break;
    case ImportGuess::Export:
    case ImportGuess::ExportOrList:
        takeExport(path, std::move(probe));
        break;
    }
    return true;
}

void Window1::reportNoBooks(const QString& name)
{
    platform().message(this, tr("\"%1\" holds no books. The catalogue is unchanged.").arg(name));
}

namespace {
// Title and author as the duplicate check compares them: letter case and surrounding blanks aside.
QString duplicateKey(QStringView title, QStringView authors)
{
    return title.trimmed().toString().toCaseFolded() + u'\t' + authors.trimmed().toString().toCaseFolded();
}

BookTable withoutBooksOf(const BookTable& catalogue, const BookTable& books)
{
    QSet<QString> present;
    present.reserve(qsizetype(catalogue.size()));
    for (size_t i = 0; i < catalogue.size(); ++i) {
        present.insert(duplicateKey(catalogue.text(i, TitleColumn), catalogue.text(i, AuthorsColumn)));
    }
    BookTable kept;
    for (size_t i = 0; i < books.size(); ++i) {
        if (!present.contains(duplicateKey(books.text(i, TitleColumn), books.text(i, AuthorsColumn)))) {
            kept.append(books.view(i));
        }
    }
    return kept;
}
} // namespace

void Window1::takeExport(const QString& path, ImportProbe probe)
{
    const QString name = QDir::toNativeSeparators(path);
    const std::string_view text(probe.text.constData(), size_t(probe.text.size()));
    const ExportLayout& guess = probe.guess.layout;
    if (guess.header && probe.guess.kind == ImportGuess::Export && !hasExportBooks(text, guess)) {
        platform().message(this,
                           tr("\"%1\" has a header row but no books. The catalogue is unchanged.").arg(name));
        return;
    }
    const Platform::ImportAnswer answer =
        platform().askImport(this, {path, text, guess, probe.guess.kind == ImportGuess::ExportOrList});
    switch (answer.choice) {
    case Platform::ImportChoice::Cancel:
        return;
    case Platform::ImportChoice::ReadAsList:
        replaceCatalogue(path);
        return;
    case Platform::ImportChoice::Add:
    case Platform::ImportChoice::Replace:
        break;
    }
    // The dialog asks for a title column; without one there is no book to make.
    if (!answer.layout.hasTitle()) {
        return;
    }
    // The text was for the dialog. The books are read from the file in blocks, as a list file is, so that
    // the whole text and the books made of it are never in memory together.
    probe.text.clear();
    probe.storage.clear();
    BookTable books;
    try {
        BookListRead read = readExportFile(path, answer.layout);
        if (read.status != BookListRead::Ok) {
            reportUnimportable(name, false);
            return;
        }
        books = std::move(read.books);
    } catch (const std::length_error&) {
        // A book longer than the catalogue can hold.
        reportUnimportable(name, false);
        return;
    }
    if (books.empty()) {
        reportNoBooks(name);
        return;
    }
    if (answer.choice == Platform::ImportChoice::Replace) {
        takeBooksInPlace(name, std::move(books));
        return;
    }
    if (answer.skipDuplicates) {
        books = withoutBooksOf(m_model->books(), books);
        if (books.empty()) {
            platform().message(this, tr("Every book in \"%1\" is already in the catalogue. The catalogue is "
                                        "unchanged.")
                                         .arg(name));
            return;
        }
    }
    m_model->appendBooks(std::move(books));
    SaveList();
}

void Window1::replaceCatalogue(const QString& path)
{
    // The import replaces the catalogue and saves it at once, so a file that is not a list is refused, and
    // one without books never empties the catalogue.
    BookListRead read = readBookListFile(path, true);
    const QString name = QDir::toNativeSeparators(path);
    if (read.status != BookListRead::Ok) {
        reportUnimportable(name, read.status == BookListRead::NotText);
        return;
    }
    if (read.books.empty()) {
        reportNoBooks(name);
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
    QString path = platform().saveFileName(
        this, suggested, moduleState().TextFileType.dialogFilter() + QStringLiteral(";;") + csvFilter,
        &chosenFilter);
    if (path.isEmpty()) {
        return true;
    }
    const bool csv = chosenFilter == csvFilter || path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    // A name typed without an extension gets the chosen filter's; the dialog asked about replacing the
    // name as typed, so a file already there under the longer name is asked about here.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += csv ? QStringLiteral(".csv") : QStringLiteral(".txt");
        if (QFileInfo::exists(path) &&
            !platform().confirm(this, tr("\"%1\" already exists. Do you want to replace it?")
                                          .arg(QDir::toNativeSeparators(path)))) {
            return true;
        }
    }
    QString reason;
    const bool written = csv ? writeCsvFile(path, m_model->books(), &reason)
                             : writeBookListFile(path, m_model->books(), &reason);
    if (!written) {
        platform().message(this, tr("The books could not be exported to \"%1\" (%2).")
                                     .arg(QDir::toNativeSeparators(path), reason));
    }
    return true;
}
