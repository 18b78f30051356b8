#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QItemSelectionModel>
#include <QList>

class BookTableView;
class QModelIndex;

// The model columns the table shows, left to right; the hidden ones are kept from assistive tools.
QList<int> exposedColumns(const BookTableView& view);
// The child number of a cell for accessibility events: after one header cell per shown column come the
// cells row by row; -1 for a cell of a hidden column.
int accessibleChildIndex(const BookTableView& view, const QModelIndex& index);

// The book table as assistive tools see it: a table named by the view, with one header row of the
// shown columns' captions and their cells; hidden columns are left out.
class BookTableAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit BookTableAccessible(BookTableView* view);
    ~BookTableAccessible() override;

    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* focusChild() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

    // The header cell of a model column, or nullptr when that column is hidden.
    QAccessibleInterface* headerFor(int modelColumn) const;

private:
    BookTableView* view() const;
    QAccessibleInterface* cachedCell(int row, int modelColumn) const;
    void forgetCells();
    bool changeRowSelection(int row, QItemSelectionModel::SelectionFlag change);

    // Created on demand and kept until the rows or the shown columns change; row -1 holds the headers.
    mutable QHash<QPair<int, int>, QAccessible::Id> m_cells;
};

// Gives the book table and the heading click areas their accessible interfaces; safe to call again.
void installMainWindowAccessibility();
