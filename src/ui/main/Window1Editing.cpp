// Row selection and editing, sorting, search and the Gist view of the main window.
#include "ui/main/Window1.h"

#include "catalogue/BookModel.h"
#include "catalogue/SearchState.h"
#include "platform/Platform.h"
#include "state/ModuleState.h"
#include "ui/main/BookTableView.h"
#include "ui/main/ClickArea.h"
#include "ui/main/TableLook.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void Window1::LB1_CellClick(int row, int column)
{
    m_deleteRow->setEnabled(true);
    m_defaults.setDefault(m_deleteRow, true);
    m_addRow->setEnabled(false);
    if (column == ReadColumn && row >= 0 && row < m_model->rowCount()) {
        // The view toggles the box on release; the key is written for the box's state after the click.
        m_model->setReadKey(row, readKeyFor(!m_model->isRead(row)));
    }
}

void Window1::MyTitle_TextChange()
{
    m_defaults.setDefault(m_myFind, false);
    m_myFind->setEnabled(false);
    if (!m_myTitle->text().isEmpty()) {
        m_addRow->setEnabled(true);
        m_defaults.setDefault(m_addRow, true);
        m_defaults.setDefault(m_deleteRow, false);
        m_deleteRow->setEnabled(false);
    } else {
        m_addRow->setEnabled(false);
        m_defaults.setDefault(m_addRow, false);
    }
}

void Window1::entryTextChange(QLineEdit* field)
{
    m_defaults.setDefault(m_myFind, false);
    m_myFind->setEnabled(false);
    const bool filled = !field->text().isEmpty();
    m_addRow->setEnabled(filled);
    m_defaults.setDefault(m_addRow, filled);
}

void Window1::SearchString_TextChange()
{
    if (!m_searchString->text().isEmpty()) {
        m_defaults.setDefault(m_deleteRow, false);
        m_deleteRow->setEnabled(false);
        m_myFind->setEnabled(true);
        m_defaults.setDefault(m_myFind, true);
    } else {
        m_myFind->setEnabled(false);
        m_defaults.setDefault(m_myFind, false);
    }
}

void Window1::AddRow_Action()
{
    Book book;
    book.title = cellText(m_myTitle->text());
    book.authors = cellText(m_myAuthors->text());
    book.medium = cellText(m_myMedium->text());
    book.setRead(false);
    m_model->appendBook(std::move(book));
    m_myTitle->setText(QString());
    m_myAuthors->setText(QString());
    m_myMedium->setText(QString());
    m_searchString->setText(QString());
    m_defaults.setDefault(m_deleteRow, false);
    m_deleteRow->setEnabled(false);
    m_myTitle->setFocus();
    SaveList();
    m_lb1->setScrollRow(m_model->rowCount() - 1);
    m_lb1->clearSelectionIndex();
}

void Window1::DeleteRow_Action()
{
    const int s = m_lb1->selectionIndex();
    if (s == -1) {
        platform().message(this, QStringLiteral("First, click on a row!"));
        m_deleteRow->setEnabled(false);
        return;
    }
    const bool confirmed = !platform().shiftDown();
    if (confirmed &&
        !platform().confirm(this,
                            QStringLiteral("Is it really OK to delete this row (or first row selected)?"))) {
        m_lb1->clearSelectionIndex();
        m_addRow->setEnabled(true);
        return;
    }
    const int p = m_lb1->scrollRow();
    m_model->removeBook(s);
    if (SaveList()) {
        LoadList();
    }
    m_deleteRow->setEnabled(false);
    m_lb1->setScrollRow(p);
    moduleState().search.SearchText.clear();
    if (confirmed) {
        m_searchString->setText(QString());
    }
    m_lb1->clearSelectionIndex();
    m_addRow->setEnabled(true);
    m_lb1->viewport()->update();
}

void Window1::headingClicked(SortHeading heading)
{
    const int direction = platform().shiftDown() ? Descending : Ascending;
    m_lb1->commitOpenEditor();
    m_defaults.setDefault(m_deleteRow, false);
    m_deleteRow->setEnabled(false);
    m_model->sortRows(heading, direction);
    // Rows have moved under the selection; a stale selection would name other books.
    m_lb1->clearSelectionIndex();
    QLabel* clicked = heading == SortHeading::Title    ? m_label1
                      : heading == SortHeading::Author ? m_label2
                      : heading == SortHeading::Medium ? m_label3
                                                       : m_label9;
    for (QLabel* l : {m_label1, m_label2, m_label3, m_label9}) {
        setLabelColour(l, l == clicked ? QColor(255, 0, 0) : QColor(0, 0, 0));
    }
    if (heading != SortHeading::Title) {
        update();
    }
}

void Window1::MyFind_Action()
{
    const QString text = m_searchString->text();
    // Characters, not UTF-16 units: a letter beyond the basic plane counts once.
    if (text.toUcs4().size() < 3) {
        platform().message(this, QStringLiteral("Search String must be at least three characters long!"));
        return;
    }
    SearchState& search = moduleState().search;
    search.SearchText = text;
    search.SearchActive = true;
    // The answer found while the save wrote stands when the reload keeps the rows (or the save failed);
    // else the rows read back are searched.
    m_lb1->commitOpenEditor();
    QString reason;
    const SavedSearch found = saveThenFind(m_model->books(), text, [&] { return writeCatalogue(&reason); });
    if (!found.saved) {
        platform().message(this, saveFailureText(reason));
    }
    const bool keeps = found.saved && reloadKeepsRows();
    if (found.saved) {
        LoadList();
    }
    const long first =
        keeps || !found.saved ? found.firstRow : firstMatchingRow(search.SearchText, m_model->books());
    if (first >= 0) {
        m_lb1->setScrollRow(static_cast<int>(first));
    }
    m_lb1->viewport()->update();
}

void Window1::MyGist_Action()
{
    const bool entering = m_myGist->isChecked();
    if (entering) {
        m_defaults.setDefault(m_deleteRow, false);
        m_deleteRow->setEnabled(false);
        for (ClickArea* c : {m_authorC, m_mediumC, m_readC}) {
            c->setVisible(false);
            c->setEnabled(false);
        }
        for (QLabel* l : {m_label2, m_label3, m_label9}) {
            l->setVisible(false);
        }
        m_label11->setVisible(true);
        m_lb1->setColumnPercentages(gistColumnPercentages);
        return;
    }
    const int p = m_lb1->scrollRow();
    if (SaveList()) {
        LoadList();
    }
    m_lb1->setScrollRow(p);
    m_deleteRow->setEnabled(true);
    for (ClickArea* c : {m_authorC, m_mediumC, m_readC}) {
        c->setVisible(true);
        c->setEnabled(true);
    }
    m_label11->setVisible(false);
    for (QLabel* l : {m_label2, m_label3, m_label9}) {
        l->setVisible(true);
    }
    m_lb1->setColumnPercentages(normalColumnPercentages);
}
