#include "ui/main/BookTableAccessible.h"

#include "ui/main/BookCellAccessible.h"
#include "ui/main/BookTableView.h"
#include "ui/main/ClickArea.h"

#include <QItemSelectionModel>

QList<int> exposedColumns(const BookTableView& view)
{
    QList<int> columns;
    const int count = view.model() ? view.model()->columnCount() : 0;
    for (int column = 0; column < count; ++column) {
        if (!view.isColumnHidden(column)) {
            columns.append(column);
        }
    }
    return columns;
}

int accessibleChildIndex(const BookTableView& view, const QModelIndex& index)
{
    const QList<int> columns = exposedColumns(view);
    const int shown = static_cast<int>(columns.indexOf(index.column()));
    if (!index.isValid() || shown < 0) {
        return -1;
    }
    return static_cast<int>(columns.size()) * (index.row() + 1) + shown;
}

BookTableAccessible::BookTableAccessible(BookTableView* view) : QAccessibleWidget(view, QAccessible::Table) {}

BookTableAccessible::~BookTableAccessible()
{
    forgetCells();
}

BookTableView* BookTableAccessible::view() const
{
    return static_cast<BookTableView*>(widget());
}

void BookTableAccessible::forgetCells()
{
    for (const QAccessible::Id id : std::as_const(m_cells)) {
        QAccessible::deleteAccessibleInterface(id);
    }
    m_cells.clear();
}

QAccessibleInterface* BookTableAccessible::cachedCell(int row, int modelColumn) const
{
    const auto key = qMakePair(row, modelColumn);
    if (const auto found = m_cells.constFind(key); found != m_cells.constEnd()) {
        return QAccessible::accessibleInterface(found.value());
    }
    QAccessibleInterface* cell =
        row < 0 ? static_cast<QAccessibleInterface*>(new BookHeaderAccessible(view(), modelColumn))
                : new BookCellAccessible(view(), row, modelColumn);
    m_cells.insert(key, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

QAccessibleInterface* BookTableAccessible::headerFor(int modelColumn) const
{
    return view()->isColumnHidden(modelColumn) ? nullptr : cachedCell(-1, modelColumn);
}

int BookTableAccessible::columnCount() const
{
    return static_cast<int>(exposedColumns(*view()).size());
}

int BookTableAccessible::rowCount() const
{
    return view()->model() ? view()->model()->rowCount() : 0;
}

int BookTableAccessible::childCount() const
{
    return columnCount() * (rowCount() + 1);
}

QAccessibleInterface* BookTableAccessible::child(int index) const
{
    const QList<int> columns = exposedColumns(*view());
    const int shown = static_cast<int>(columns.size());
    if (index < 0 || shown == 0 || index >= shown * (rowCount() + 1)) {
        return nullptr;
    }
    return cachedCell(index / shown - 1, columns.at(index % shown));
}

int BookTableAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child || child->parent() != this) {
        return -1;
    }
    const QList<int> columns = exposedColumns(*view());
    if (child->role() == QAccessible::ColumnHeader) {
        return static_cast<int>(
            columns.indexOf(static_cast<const BookHeaderAccessible*>(child)->modelColumn()));
    }
    if (child->role() == QAccessible::Cell) {
        const auto* cell = static_cast<const BookCellAccessible*>(child);
        return accessibleChildIndex(*view(), view()->model()->index(cell->rowIndex(), cell->modelColumn()));
    }
    return -1;
}

QAccessibleInterface* BookTableAccessible::childAt(int x, int y) const
{
    const QPoint inViewport = view()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = view()->indexAt(inViewport);
    return child(accessibleChildIndex(*view(), index));
}

QAccessibleInterface* BookTableAccessible::focusChild() const
{
    return child(accessibleChildIndex(*view(), view()->currentIndex()));
}

void* BookTableAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface) {
        return static_cast<QAccessibleTableInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QAccessibleInterface* BookTableAccessible::cellAt(int row, int column) const
{
    const QList<int> columns = exposedColumns(*view());
    if (row < 0 || row >= rowCount() || column < 0 || column >= columns.size()) {
        return nullptr;
    }
    return cachedCell(row, columns.at(column));
}

QString BookTableAccessible::columnDescription(int column) const
{
    const QList<int> columns = exposedColumns(*view());
    if (column < 0 || column >= columns.size()) {
        return {};
    }
    return view()->model()->headerData(columns.at(column), Qt::Horizontal).toString();
}

QList<int> BookTableAccessible::selectedRows() const
{
    QList<int> rows;
    if (QItemSelectionModel* selection = view()->selectionModel()) {
        for (const QModelIndex& index : selection->selectedRows()) {
            rows.append(index.row());
        }
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

int BookTableAccessible::selectedRowCount() const
{
    return static_cast<int>(selectedRows().size());
}

int BookTableAccessible::selectedCellCount() const
{
    return selectedRowCount() * columnCount();
}

QList<QAccessibleInterface*> BookTableAccessible::selectedCells() const
{
    QList<QAccessibleInterface*> cells;
    const int shown = columnCount();
    for (const int row : selectedRows()) {
        for (int column = 0; column < shown; ++column) {
            cells.append(cellAt(row, column));
        }
    }
    return cells;
}

bool BookTableAccessible::isRowSelected(int row) const
{
    return view()->selectionModel() && view()->selectionModel()->isRowSelected(row, {});
}

bool BookTableAccessible::selectRow(int row)
{
    return changeRowSelection(row, QItemSelectionModel::Select);
}

bool BookTableAccessible::unselectRow(int row)
{
    return changeRowSelection(row, QItemSelectionModel::Deselect);
}

bool BookTableAccessible::changeRowSelection(int row, QItemSelectionModel::SelectionFlag change)
{
    if (!view()->selectionModel() || row < 0 || row >= rowCount()) {
        return false;
    }
    view()->selectionModel()->select(view()->model()->index(row, 0), change | QItemSelectionModel::Rows);
    return true;
}

void BookTableAccessible::modelChange(QAccessibleTableModelChangeEvent* event)
{
    // A cell reads its text live, so changed data keeps its interface; moved rows and columns do not.
    if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged) {
        forgetCells();
    }
}

namespace {
// A heading click area: a push button that sorts by its column.
class ClickAreaAccessible : public QAccessibleWidget
{
public:
    explicit ClickAreaAccessible(ClickArea* area) : QAccessibleWidget(area, QAccessible::Button) {}

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction() && widget()->isEnabled()) {
            static_cast<ClickArea*>(widget())->press();
        }
    }
};

QAccessibleInterface* mainWindowAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("BookTableView")) {
        if (auto* view = qobject_cast<BookTableView*>(object)) {
            return new BookTableAccessible(view);
        }
    }
    if (className == QLatin1String("ClickArea")) {
        if (auto* area = qobject_cast<ClickArea*>(object)) {
            return new ClickAreaAccessible(area);
        }
    }
    return nullptr;
}
} // namespace

void installMainWindowAccessibility()
{
    QAccessible::installFactory(&mainWindowAccessible);
}
