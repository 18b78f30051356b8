#include "catalogue/BookModel.h"

#include "catalogue/SearchState.h"
#include "catalogue/TextDecoding.h"

#include <QCoreApplication>
#include <algorithm>
#include <iterator>

namespace {
constexpr qsizetype displayedCharacters = 4096;

// A cell of megabytes is painted from its start: laying all of it out would freeze the window. A unit is
// at most three bytes, so the first displayedCharacters units lie in three times as many bytes and a few
// more for the last one's.
QString displayedText(std::string_view cell)
{
    constexpr size_t enough = size_t(displayedCharacters) * 3 + 3;
    if (cell.size() <= enough) {
        return fromUtf8Text(cell);
    }
    return fromUtf8Text(cell.substr(0, enough)).left(displayedCharacters);
}
} // namespace

BookModel::BookModel(QObject* parent) : QAbstractTableModel(parent)
{
    // Any change of the rows; the sorts worked out for them as they were no longer hold.
    const auto changed = [this] {
        ++m_revision;
        m_plannedSorts.clear();
    };
    connect(this, &QAbstractItemModel::dataChanged, this, changed);
    connect(this, &QAbstractItemModel::rowsInserted, this, changed);
    connect(this, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(this, &QAbstractItemModel::rowsMoved, this, changed);
    connect(this, &QAbstractItemModel::layoutChanged, this, changed);
    connect(this, &QAbstractItemModel::modelReset, this, changed);
    m_scratchRelease.setSingleShot(true);
    m_scratchRelease.setInterval(scratchKeptMs);
    const auto release = [this] {
        m_scratchRelease.stop();
        m_sortScratch.release();
        m_ranks.releaseSpare();
    };
    connect(&m_scratchRelease, &QTimer::timeout, this, release);
    // Only sorts in a row use it again: any other change gives it back at once.
    connect(this, &QAbstractItemModel::dataChanged, this, release);
    connect(this, &QAbstractItemModel::rowsInserted, this, release);
    connect(this, &QAbstractItemModel::rowsRemoved, this, release);
    connect(this, &QAbstractItemModel::modelReset, this, release);
    // The places the sorts learnt hold while their columns' cells stay as they are; what a change made
    // unknown is learnt once the rows are left alone.
    m_learnLater.setSingleShot(true);
    connect(&m_learnLater, &QTimer::timeout, this, &BookModel::learnPlaces);
    const auto learnLater = [this] { m_learnLater.start(learnQuietMs); };
    // A sort keeps every place known: only the sorts are worked out again, which takes little.
    connect(this, &QAbstractItemModel::layoutChanged, this, [this] { m_learnLater.start(learnSoonMs); });
    connect(this, &QAbstractItemModel::dataChanged, this,
            [this, learnLater](const QModelIndex& from, const QModelIndex& to) {
                for (int column = from.column(); column <= to.column(); ++column) {
                    m_ranks.forget(column);
                }
                learnLater();
            });
    connect(this, &QAbstractItemModel::rowsInserted, this, [this, learnLater] {
        m_ranks.forgetAll();
        learnLater();
    });
    connect(this, &QAbstractItemModel::rowsRemoved, this,
            [this, learnLater](const QModelIndex&, int first, int last) {
                m_ranks.remove(static_cast<size_t>(first), static_cast<size_t>(last));
                learnLater();
            });
}

void BookModel::keepSortScratch()
{
    if (QCoreApplication::instance()) {
        m_scratchRelease.start();
    } else {
        m_sortScratch.release(); // no event loop to give it back later
    }
}

BookModel::~BookModel()
{
    m_learner.settle();
}

void BookModel::settleLearning()
{
    if (!m_learner.running()) {
        return;
    }
    PlaceLearner::Settled settled = m_learner.settle();
    for (PlaceLearner::Learnt& learnt : settled.columns) {
        if (!m_ranks.has(learnt.column)) {
            m_ranks.learn(learnt.column, std::move(learnt.places), learnt.count);
        }
    }
    // Worked out for the rows as they are now (for headings that had none): a change that follows drops
    // them.
    std::move(settled.sorts.begin(), settled.sorts.end(), std::back_inserter(m_plannedSorts));
    // The learner's memory, faulted in already, serves the next sort as the sort's own does, kept as long.
    if (settled.room && m_sortScratch.held() < settled.roomBytes) {
        m_sortScratch.adopt(std::move(settled.room), settled.roomBytes);
        keepSortScratch();
    }
}

void BookModel::learnPlaces()
{
    if (m_books.size() < learnedFromRows || m_learner.running()) {
        return;
    }
    PlaceLearner::Work work;
    // The two that cost most to sort first.
    for (const int column : {TitleColumn, AuthorsColumn, ReadKeyColumn, MediumColumn}) {
        if (!m_ranks.has(column)) {
            work.columns.push_back(column);
        } else {
            work.known.push_back({column, ColumnPlaces{m_ranks.of(column), m_ranks.count(column)}});
        }
    }
    for (const SortHeading heading :
         {SortHeading::Title, SortHeading::Author, SortHeading::Medium, SortHeading::Read}) {
        if (!hasPlannedSort(heading)) {
            work.headings.push_back(heading);
        }
    }
    m_learner.start(m_books, std::move(work), [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_learner.finished()) {
                    settleLearning();
                }
            },
            Qt::QueuedConnection);
    });
}

int BookModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_books.size());
}

int BookModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : BookColumnCount;
}

QVariant BookModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    const size_t row = static_cast<size_t>(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (column != ReadColumn) {
            return displayedText(m_books.cell(row, column));
        }
        return {};
    case Qt::EditRole:
        return column == ReadColumn ? QVariant() : QVariant(m_books.text(row, column));
    case Qt::CheckStateRole:
        if (column == ReadColumn) {
            return m_books.read(row) ? Qt::Checked : Qt::Unchecked;
        }
        return {};
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
        if (m_search && IsSearchMatch(*m_search, *this, index.row(), column)) {
            return role == Qt::BackgroundRole ? m_matchBackground : m_matchForeground;
        }
        return {};
    case Qt::AccessibleTextRole:
        if (column == ReadColumn) {
            return m_books.read(row) ? QStringLiteral("read") : QStringLiteral("not read");
        }
        return {};
    default:
        return {};
    }
}

QVariant BookModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    static const char* const captions[BookColumnCount] = {"Title", "Author(s)", "Medium",
                                                          "Read",  "Read key",  "Gist"};
    if (section < 0 || section >= BookColumnCount) {
        return {};
    }
    return QString::fromLatin1(captions[section]);
}

bool BookModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return false;
    }
    const int column = index.column();
    if (role == Qt::CheckStateRole && column == ReadColumn) {
        settleLearning();
        const bool read = value.toInt() == Qt::Checked;
        m_books.setRead(static_cast<size_t>(index.row()), read);
        m_books.setCell(static_cast<size_t>(index.row()), ReadKeyColumn, readKeyFor(read));
        emit dataChanged(this->index(index.row(), ReadColumn), this->index(index.row(), ReadKeyColumn));
        return true;
    }
    if (role == Qt::EditRole && (flags(index) & Qt::ItemIsEditable)) {
        setCellText(index.row(), column, value.toString());
        return true;
    }
    return false;
}

Qt::ItemFlags BookModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    switch (index.column()) {
    case TitleColumn:
    case AuthorsColumn:
    case MediumColumn:
    case GistColumn:
        return f | Qt::ItemIsEditable;
    case ReadColumn:
        return f | Qt::ItemIsUserCheckable;
    default:
        return f;
    }
}

void BookModel::setBooks(BookTable books)
{
    settleLearning();
    beginResetModel();
    m_books = std::move(books);
    m_ranks.forgetAll();
    endResetModel();
    // Soon after the table is shown.
    m_learnLater.start(learnSoonMs);
}

void BookModel::clear()
{
    setBooks(BookTable());
}

BookTable BookModel::takeBooks()
{
    settleLearning();
    BookTable rows;
    beginResetModel();
    std::swap(rows, m_books);
    m_ranks.forgetAll();
    endResetModel();
    return rows;
}

void BookModel::resetRows()
{
    beginResetModel();
    endResetModel();
    // The rows are as they were: the sorts dropped with the reset are soon worked out again.
    m_learnLater.start(learnSoonMs);
}

int BookModel::appendBook(Book book)
{
    settleLearning();
    const int row = rowCount();
    beginInsertRows({}, row, row);
    m_books.append(book);
    endInsertRows();
    return row;
}

void BookModel::appendBooks(BookTable books)
{
    if (books.empty()) {
        return;
    }
    settleLearning();
    const int row = rowCount();
    beginInsertRows({}, row, row + static_cast<int>(books.size()) - 1);
    m_books.append(std::move(books));
    endInsertRows();
}

void BookModel::removeBook(int row)
{
    if (row < 0 || row >= rowCount()) {
        return;
    }
    settleLearning();
    beginRemoveRows({}, row, row);
    m_books.remove(static_cast<size_t>(row));
    endRemoveRows();
}

void BookModel::setCellText(int row, int column, const QString& text)
{
    if (column != TitleColumn && column != AuthorsColumn && column != MediumColumn &&
        column != ReadKeyColumn && column != GistColumn) {
        return;
    }
    settleLearning();
    m_books.setCell(static_cast<size_t>(row), column, cellText(text));
    emit dataChanged(index(row, column), index(row, column));
}

void BookModel::setReadKey(int row, const QString& key)
{
    setCellText(row, ReadKeyColumn, key);
}

void BookModel::syncReadKey(int row)
{
    if (row < 0 || row >= rowCount()) {
        return;
    }
    const auto r = static_cast<size_t>(row);
    if (m_books.cell(r, ReadKeyColumn) != readKeyBytesFor(m_books.read(r))) {
        settleLearning();
        m_books.setCell(r, ReadKeyColumn, readKeyFor(m_books.read(r)));
        emit dataChanged(index(row, ReadKeyColumn), index(row, ReadKeyColumn));
    }
}

namespace {
// Picks the sort worked out for a click on the heading in the direction: the learner works out plain
// (ascending) clicks only.
auto plannedFor(SortHeading heading, int direction)
{
    return [heading, direction](const PlannedSort& p) {
        return p.heading == heading && p.direction == direction;
    };
}
} // namespace

bool BookModel::hasPlannedSort(SortHeading heading) const
{
    return std::any_of(m_plannedSorts.begin(), m_plannedSorts.end(), plannedFor(heading, Ascending));
}

void BookModel::sortRows(SortHeading heading, int direction)
{
    if (m_books.empty()) {
        return;
    }
    settleLearning();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    const auto planned =
        std::find_if(m_plannedSorts.begin(), m_plannedSorts.end(), plannedFor(heading, direction));
    const std::vector<std::uint32_t> order =
        planned != m_plannedSorts.end()
            ? applyPlannedSort(m_books, std::move(*planned), m_sortScratch, m_ranks)
            : sortByHeading(m_books, heading, direction, m_sortScratch, &m_ranks);
    keepSortScratch();
    if (!before.isEmpty()) {
        std::vector<int> placeOf(order.size());
        for (size_t i = 0; i < order.size(); ++i) {
            placeOf[order[i]] = static_cast<int>(i);
        }
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& old : before) {
            after.append(index(placeOf[static_cast<size_t>(old.row())], old.column()));
        }
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
