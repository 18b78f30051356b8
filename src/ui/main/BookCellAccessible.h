#pragma once

#include <QAccessibleInterface>
#include <QPointer>

class BookTableView;

// What the cells and the column headers share: they belong to the table and have no children.
class BookTableLeafAccessible : public QAccessibleInterface
{
public:
    explicit BookTableLeafAccessible(BookTableView* view) : m_view(view) {}

    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}

protected:
    QPointer<BookTableView> m_view;
};

// One cell of the book table as assistive tools see it: its text (the read box says whether the book
// is read), its place, its selection and, for the read box, its check state and a toggle action.
class BookCellAccessible : public BookTableLeafAccessible,
                           public QAccessibleTableCellInterface,
                           public QAccessibleActionInterface
{
public:
    BookCellAccessible(BookTableView* view, int row, int column);

    bool isValid() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override;
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return BookTableLeafAccessible::parent(); }

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int modelColumn() const { return m_column; }

private:
    QModelIndex index() const;

    int m_row;
    int m_column;
};

// The caption of one visible column, standing for the heading label above it.
class BookHeaderAccessible : public BookTableLeafAccessible
{
public:
    BookHeaderAccessible(BookTableView* view, int column);

    bool isValid() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
    QAccessible::State state() const override;

    int modelColumn() const { return m_column; }

private:
    int m_column;
};
