#include "ui/main/BookTableView.h"

#include "catalogue/BookModel.h"
#include "ui/main/BookTableAccessible.h"
#include "ui/main/TableLook.h"

#include <QAccessible>

#include <QApplication>
#include <QHeaderView>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

// Alt+E takes the keyboard focus to the menu bar, where a click on the bar leaves it in the cell editor:
// either way the editor stays open and the Edit items act on it. Once the focus leaves the bar for
// anything but the editor, the editor closes and keeps its text, as when the focus leaves the editor.
class CellEditorDelegate : public QStyledItemDelegate
{
public:
    explicit CellEditorDelegate(QObject* parent) : QStyledItemDelegate(parent)
    {
        connect(qApp, &QApplication::focusChanged, this, &CellEditorDelegate::focusMoved);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut && object->isWidgetType()) {
            auto* editor = static_cast<QWidget*>(object);
            const auto* bar = qobject_cast<QMenuBar*>(QApplication::focusWidget());
            if (bar && bar->window() == editor->window()) {
                m_editorBehindBar = editor;
                return false;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    void focusMoved(QWidget*, QWidget* now)
    {
        QWidget* editor = m_editorBehindBar;
        if (!editor || qobject_cast<QMenuBar*>(now)) {
            return;
        }
        m_editorBehindBar = nullptr;
        if (now && (now == editor || editor->isAncestorOf(now))) {
            return;
        }
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

    QPointer<QWidget> m_editorBehindBar;
};

} // namespace

BookTableView::BookTableView(QWidget* parent) : QTableView(parent)
{
    installMainWindowAccessibility();
    setAccessibleName(QStringLiteral("Books"));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(0);
    // Fixed row heights: the view never measures rows, so a million rows scroll as cheaply as ten.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setItemDelegate(new CellEditorDelegate(this));
}

void BookTableView::setColumnPercentages(const QList<int>& percentages)
{
    m_percentages = percentages;
    applyColumnWidths();
}

void BookTableView::applyColumnWidths()
{
    if (!model()) {
        return;
    }
    const int width = viewport()->width();
    int cumulative = 0;
    int left = 0;
    QList<bool> hidden;
    for (int column = 0; column < model()->columnCount(); ++column) {
        const int percent = column < m_percentages.size() ? m_percentages.at(column) : 0;
        cumulative += percent;
        // Rounding the running total keeps the columns' sum equal to the width.
        const int right = (width * cumulative + 50) / 100;
        setColumnHidden(column, percent == 0);
        hidden.append(percent == 0);
        if (percent > 0) {
            setColumnWidth(column, std::max(0, right - left));
        }
        left = right;
    }
    if (hidden != m_hidden) {
        m_hidden = hidden;
        // Assistive tools see only the shown columns, so the cells they know are renumbered.
        if (QAccessible::isActive()) {
            QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::ModelReset);
            QAccessible::updateAccessibility(&event);
        }
    }
}

// The table's own events number cells over every column; these number them over the shown ones.
void BookTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (QAccessible::isActive() && current.isValid()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(accessibleChildIndex(*this, current));
        QAccessible::updateAccessibility(&event);
    }
    QAbstractItemView::currentChanged(current, previous);
}

void BookTableView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (QAccessible::isActive()) {
        const auto announce = [this](const QItemSelection& change, QAccessible::Event type) {
            if (change.isEmpty() || !model()) {
                return;
            }
            // A whole row changes at once: its first shown cell stands for it.
            const QList<int> columns = exposedColumns(*this);
            const int row = change.constFirst().top();
            QAccessibleEvent event(this, type);
            event.setChild(
                columns.isEmpty() ? -1 : accessibleChildIndex(*this, model()->index(row, columns.first())));
            QAccessible::updateAccessibility(&event);
        };
        announce(selected, QAccessible::SelectionAdd);
        announce(deselected, QAccessible::SelectionRemove);
    }
    QAbstractItemView::selectionChanged(selected, deselected);
}

int BookTableView::scrollRow() const
{
    return verticalScrollBar()->value();
}

void BookTableView::setScrollRow(int row)
{
    // A reset model lays its rows out later; the scroll range must be current before it is set.
    updateGeometries();
    verticalScrollBar()->setValue(std::max(0, row));
}

int BookTableView::selectionIndex() const
{
    if (!selectionModel()) {
        return -1;
    }
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return -1;
    }
    int lowest = rows.constFirst().row();
    for (const QModelIndex& index : rows) {
        lowest = std::min(lowest, index.row());
    }
    return lowest;
}

void BookTableView::clearSelectionIndex()
{
    if (selectionModel()) {
        selectionModel()->clear();
    }
}

void BookTableView::commitOpenEditor()
{
    if (state() != QAbstractItemView::EditingState) {
        return;
    }
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void BookTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    applyColumnWidths();
}

void BookTableView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    m_pressedRow = index.isValid() ? index.row() : -1;
    if (index.isValid()) {
        emit cellPressed(index.row(), index.column());
    }
    QTableView::mousePressEvent(event);
}

void BookTableView::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    // The read box takes the press for itself, so the view would leave its row unselected.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (m_pressedRow >= 0 && index.isValid() && index.row() == m_pressedRow && selectionModel() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) &&
        !selectionModel()->isRowSelected(index.row(), {})) {
        selectionModel()->setCurrentIndex(index,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    if (m_pressedRow >= 0) {
        const int row = m_pressedRow;
        m_pressedRow = -1;
        emit cellReleased(row);
    }
}

void showCatalogue(BookTableView& view, BookModel& model, const SearchState* search)
{
    model.setSearchState(search);
    model.setMatchBackground(matchedCellColour);
    model.setMatchForeground(matchedCellTextColour);
    view.setModel(&model);
    // LB1_Open: columns 0, 1, 2 and 5 edit in place, 3 is the read box, 4 stays plain (the model's flags).
    view.setColumnPercentages(normalColumnPercentages);
}
