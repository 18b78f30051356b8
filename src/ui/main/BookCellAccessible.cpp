#include "ui/main/BookCellAccessible.h"

#include "ui/main/BookTableAccessible.h"
#include "ui/main/BookTableView.h"

#include <QHeaderView>

QAccessibleInterface* BookTableLeafAccessible::parent() const
{
    return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
}

BookCellAccessible::BookCellAccessible(BookTableView* view, int row, int column)
    : BookTableLeafAccessible(view), m_row(row), m_column(column)
{
}

QModelIndex BookCellAccessible::index() const
{
    if (!m_view || !m_view->model()) {
        return {};
    }
    return m_view->model()->index(m_row, m_column);
}

bool BookCellAccessible::isValid() const
{
    return index().isValid() && !m_view->isColumnHidden(m_column);
}

QString BookCellAccessible::text(QAccessible::Text t) const
{
    const QModelIndex i = index();
    if (t != QAccessible::Name || !i.isValid()) {
        return {};
    }
    const QVariant spoken = i.data(Qt::AccessibleTextRole);
    return spoken.isValid() ? spoken.toString() : i.data(Qt::DisplayRole).toString();
}

QRect BookCellAccessible::rect() const
{
    const QModelIndex i = index();
    if (!i.isValid()) {
        return {};
    }
    const QRect inViewport = m_view->visualRect(i);
    return {m_view->viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size()};
}

QAccessible::State BookCellAccessible::state() const
{
    QAccessible::State s;
    const QModelIndex i = index();
    if (!i.isValid()) {
        s.invalid = true;
        return s;
    }
    const Qt::ItemFlags flags = i.flags();
    s.selectable = flags.testFlag(Qt::ItemIsSelectable);
    s.selected = isSelected();
    s.focusable = true;
    s.focused = m_view->hasFocus() && m_view->currentIndex() == i;
    s.editable = flags.testFlag(Qt::ItemIsEditable);
    s.multiSelectable = true;
    s.extSelectable = true;
    if (flags.testFlag(Qt::ItemIsUserCheckable)) {
        s.checkable = true;
        s.checked = i.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    if (!m_view->viewport()->rect().intersects(m_view->visualRect(i))) {
        s.offscreen = true;
    }
    return s;
}

void* BookCellAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableCellInterface) {
        return static_cast<QAccessibleTableCellInterface*>(this);
    }
    if (type == QAccessible::ActionInterface) {
        return static_cast<QAccessibleActionInterface*>(this);
    }
    return nullptr;
}

bool BookCellAccessible::isSelected() const
{
    const QModelIndex i = index();
    return i.isValid() && m_view->selectionModel() && m_view->selectionModel()->isSelected(i);
}

QList<QAccessibleInterface*> BookCellAccessible::columnHeaderCells() const
{
    auto* table = dynamic_cast<BookTableAccessible*>(parent());
    QAccessibleInterface* header = table ? table->headerFor(m_column) : nullptr;
    return header ? QList<QAccessibleInterface*>{header} : QList<QAccessibleInterface*>{};
}

int BookCellAccessible::columnIndex() const
{
    return m_view ? exposedColumns(*m_view).indexOf(m_column) : -1;
}

QStringList BookCellAccessible::actionNames() const
{
    const QModelIndex i = index();
    if (i.isValid() && i.flags().testFlag(Qt::ItemIsUserCheckable)) {
        return {toggleAction()};
    }
    return {};
}

void BookCellAccessible::doAction(const QString& actionName)
{
    const QModelIndex i = index();
    if (actionName != toggleAction() || !i.isValid() || !i.flags().testFlag(Qt::ItemIsUserCheckable)) {
        return;
    }
    const bool read = i.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    m_view->model()->setData(i, read ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

BookHeaderAccessible::BookHeaderAccessible(BookTableView* view, int column)
    : BookTableLeafAccessible(view), m_column(column)
{
}

bool BookHeaderAccessible::isValid() const
{
    return m_view && m_view->model() && m_column < m_view->model()->columnCount() &&
           !m_view->isColumnHidden(m_column);
}

QString BookHeaderAccessible::text(QAccessible::Text t) const
{
    if (t != QAccessible::Name || !isValid()) {
        return {};
    }
    return m_view->model()->headerData(m_column, Qt::Horizontal).toString();
}

QRect BookHeaderAccessible::rect() const
{
    if (!isValid()) {
        return {};
    }
    // The heading labels stand in a strip just above the table, one row high.
    const int height = m_view->verticalHeader()->defaultSectionSize();
    const QPoint left = m_view->viewport()->mapToGlobal(QPoint(m_view->columnViewportPosition(m_column), 0));
    return {left.x(), m_view->mapToGlobal(QPoint(0, 0)).y() - height, m_view->columnWidth(m_column), height};
}

QAccessible::State BookHeaderAccessible::state() const
{
    QAccessible::State s;
    s.invalid = !isValid();
    return s;
}
