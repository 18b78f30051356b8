#pragma once

#include <QList>
#include <QTableView>

class BookModel;
struct SearchState;

// The catalogue table LB1: no heading row, grid lines, rows selected whole, columns sized as
// percentages of the table's width and not resizable by the user.
class BookTableView : public QTableView
{
    Q_OBJECT
public:
    explicit BookTableView(QWidget* parent = nullptr);

    // One percentage per column; recomputed on every resize.
    void setColumnPercentages(const QList<int>& percentages);
    const QList<int>& columnPercentages() const { return m_percentages; }

    // The topmost visible row; setting it scrolls as far as the table can.
    int scrollRow() const;
    void setScrollRow(int row);
    // The lowest-numbered selected row, or -1.
    int selectionIndex() const;
    void clearSelectionIndex();
    // Stores the text of an open cell editor in its cell and closes the editor.
    void commitOpenEditor();

signals:
    // The mouse went down on a cell of an existing row, before the view handles the click.
    void cellPressed(int row, int column);
    // The mouse button was released after a press on row.
    void cellReleased(int row);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyColumnWidths();

    QList<int> m_percentages;
    QList<bool> m_hidden;
    int m_pressedRow = -1;
};

// Shows model in view as the main window shows its catalogue: the normal columns, and the cells that
// match search in the match colour.
void showCatalogue(BookTableView& view, BookModel& model, const SearchState* search);
