#pragma once

#include "catalogue/Book.h"
#include "catalogue/BookTable.h"
#include "catalogue/ColumnSort.h"
#include "catalogue/PlaceLearner.h"

#include <QAbstractTableModel>
#include <QTimer>

struct SearchState;

// The one live store of the catalogue: a table of book rows.
class BookModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit BookModel(QObject* parent = nullptr);
    ~BookModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The column captions, for assistive tools; the table shows no heading row of its own.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // A copy of the row.
    Book book(int row) const { return m_books.book(static_cast<size_t>(row)); }
    // The cell's text in UTF-8, as the table keeps it.
    std::string_view cell(int row, int column) const
    {
        return m_books.cell(static_cast<size_t>(row), column);
    }
    QString text(int row, int column) const { return m_books.text(static_cast<size_t>(row), column); }
    bool isRead(int row) const { return m_books.read(static_cast<size_t>(row)); }
    const BookTable& books() const { return m_books; }

    // Replaces every row with one reset.
    void setBooks(BookTable books);
    void clear();
    // Hands every row over and leaves the table empty, with one reset.
    BookTable takeBooks();
    // Tells the views that every row is new, as a reload does, with one reset; the rows stay as they are.
    void resetRows();
    // Grows with every change of the rows or their cells (each change that views are told of), so that a
    // caller can tell whether the table is still what it was.
    quint64 revision() const { return m_revision; }
    int appendBook(Book book);
    // Appends the books after the last row, in their order, with one insertion.
    void appendBooks(BookTable books);
    void removeBook(int row);
    void setCellText(int row, int column, const QString& text);
    void setReadKey(int row, const QString& key);
    // Makes the read key of row agree with its box.
    void syncReadKey(int row);

    // Sorts the rows as a click on the heading does. Views learn it as a change of layout, with the
    // persistent indexes (the selection, the current cell) moved along with their rows. The sort's memory
    // is kept for the next sort until no sort has come for scratchKeptMs, or the rows change otherwise.
    void sortRows(SortHeading heading, int direction);
    static constexpr int scratchKeptMs = 3000;
    size_t sortScratchHeld() const { return m_sortScratch.held(); }
    // Whether the sorts know the rows' places in a key column (SortRanks): what a sort by its heading
    // learns, and a change of the column's cells or an added row forgets.
    bool knowsPlacesOf(int column) const { return m_ranks.has(column); }
    // Whether a plain click on the heading would only move the rows: the learner worked out its sort for
    // the rows as they stand, and nothing has changed them since.
    bool hasPlannedSort(SortHeading heading) const;
    // A table of this many rows or more has the places of its key columns learnt while the window waits
    // (PlaceLearner): soon after it is set, and once the rows have been left alone for learnQuietMs after
    // a change. A smaller one sorts in a few milliseconds from its texts.
    static constexpr size_t learnedFromRows = 50000;
    static constexpr int learnQuietMs = 2000;
    static constexpr int learnSoonMs = 250;

    // Cells that match this search get the view's highlight as their background.
    void setSearchState(const SearchState* state) { m_search = state; }
    void setMatchBackground(const QVariant& background) { m_matchBackground = background; }
    void setMatchForeground(const QVariant& foreground) { m_matchForeground = foreground; }

private:
    BookTable m_books;
    SortScratch m_sortScratch;
    SortRanks m_ranks;
    PlaceLearner m_learner;
    // The sorts the learner worked out for the rows as they stand; any change of the rows drops them.
    std::vector<PlannedSort> m_plannedSorts;
    QTimer m_learnLater;
    // Waits for the learning under way and keeps what it learnt: called before every change of the rows.
    void settleLearning();
    void learnPlaces();
    // Keeps the sort's memory for scratchKeptMs, or gives it back at once without an event loop.
    void keepSortScratch();
    QTimer m_scratchRelease;
    const SearchState* m_search = nullptr;
    QVariant m_matchBackground;
    QVariant m_matchForeground;
    quint64 m_revision = 0;
};
