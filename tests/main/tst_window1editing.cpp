// Editing in the main window: the flags of Add, Remove and Find, adding and removing books, the Return
// key and the read box.

#include "MainWindowTesting.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>

using namespace mwt;

namespace {

// Opens QStyledItemDelegate's option setup, to place the read box the way the table's delegate does.
class OptionDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::initStyleOption;
};

QRect checkIndicatorRect(const BookTableView* view, const QModelIndex& index)
{
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.state &= ~QStyle::State_HasFocus;
    option.font = view->font();
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.widget = view;
    option.rect = view->visualRect(index);
    OptionDelegate().initStyleOption(&option, index);
    return view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
}

QLineEdit* field(const Window1* w, const char* name)
{
    return control<QLineEdit>(w, name);
}

// One step of what a person does in the window.
void perform(Window1* w, FakePlatform& fake, const QString& step)
{
    fake.shift = false;
    if (step == u"click") {
        clickCell(w, 1, TitleColumn);
    } else if (step == u"unselect") {
        clickCell(w, 1, TitleColumn, Qt::ControlModifier);
    } else if (step == u"title") {
        QTest::keyClicks(field(w, "MyTitle"), "Dune");
    } else if (step == u"title-") {
        field(w, "MyTitle")->clear();
    } else if (step == u"authors") {
        QTest::keyClicks(field(w, "MyAuthors"), "Herbert");
    } else if (step == u"authors-") {
        field(w, "MyAuthors")->clear();
    } else if (step == u"medium") {
        QTest::keyClicks(field(w, "MyMedium"), " ");
    } else if (step == u"medium-") {
        field(w, "MyMedium")->clear();
    } else if (step == u"search") {
        QTest::keyClicks(field(w, "SearchString"), "Smith");
    } else if (step == u"search-") {
        field(w, "SearchString")->clear();
    } else if (step == u"add") {
        QTest::mouseClick(button(w, "AddRow"), Qt::LeftButton);
    } else if (step == u"remove-shift") {
        fake.shift = true;
        QTest::mouseClick(button(w, "DeleteRow"), Qt::LeftButton);
    } else if (step == u"remove-ok" || step == u"remove-cancel" || step == u"remove") {
        fake.confirmAnswer = step == u"remove-ok";
        QTest::mouseClick(button(w, "DeleteRow"), Qt::LeftButton);
    } else if (step == u"sort") {
        QTest::mouseClick(control<QWidget>(w, "TitleC"), Qt::LeftButton);
    } else if (step == u"gist") {
        QTest::mouseClick(control<QCheckBox>(w, "MyGist"), Qt::LeftButton);
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
    fake.shift = false;
}

const QStringList fiveBooks = {"Emma|Austen, Jane|Paperback|1|", "Dune|Herbert, Frank|E-book|0|",
                               "Ulysses|Joyce, James|Hardcover|0|", "Kim|Kipling, Rudyard|Paperback|1|",
                               "Beloved|Morrison, Toni|Hardcover|0|"};

} // namespace

class tst_Window1Editing : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void buttonFlags_data();
    void buttonFlags();

    void addAppendsBook();
    void addScrollsToEnd();
    void cellTextKeepsLines_data();
    void cellTextKeepsLines();
    void returnPressesDefaultButton_data();
    void returnPressesDefaultButton();
    void returnWhileEditingCommitsOnly();

    void removeLowestSelected_data();
    void removeLowestSelected();
    void removeAnswers_data();
    void removeAnswers();
    void removeKeepsScroll();
    void removeLastBook();

    void readBoxClicks_data();
    void readBoxClicks();

private:
    void openWith(const QStringList& books);

    MainWindowFixture m_f;
};

void tst_Window1Editing::init()
{
    m_f.start();
}

void tst_Window1Editing::cleanup()
{
    m_f.stop();
}

void tst_Window1Editing::openWith(const QStringList& books)
{
    QVERIFY(m_f.openWith(books));
}

void tst_Window1Editing::buttonFlags_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("flags");

    const char* none = "AddRow:ed DeleteRow:ed MyFind:ed";
    QTest::newRow("window opens") << "" << none;
    QTest::newRow("click on a cell") << "click"
                                     << "AddRow:ed DeleteRow:ED MyFind:ed";
    QTest::newRow("title filled") << "title"
                                  << "AddRow:ED DeleteRow:ed MyFind:ed";
    QTest::newRow("title filled after a click") << "click title"
                                                << "AddRow:ED DeleteRow:ed MyFind:ed";
    QTest::newRow("title filled after search") << "search title"
                                               << "AddRow:ED DeleteRow:ed MyFind:ed";
    QTest::newRow("title emptied with authors filled") << "title authors title-" << none;
    QTest::newRow("title emptied after a click") << "click title title-" << none;
    QTest::newRow("authors filled after a click") << "click authors"
                                                  << "AddRow:ED DeleteRow:ED MyFind:ed";
    QTest::newRow("medium filled after a click") << "click medium"
                                                 << "AddRow:ED DeleteRow:ED MyFind:ed";
    QTest::newRow("authors filled after search") << "search authors"
                                                 << "AddRow:ED DeleteRow:ed MyFind:ed";
    QTest::newRow("authors emptied after a click") << "click authors authors-"
                                                   << "AddRow:ed DeleteRow:ED MyFind:ed";
    QTest::newRow("medium emptied with a title") << "title medium medium-" << none;
    QTest::newRow("add") << "title authors add" << none;
    QTest::newRow("add with search text") << "search title add" << none;
    QTest::newRow("add after a click") << "click authors add" << none;
    QTest::newRow("remove, no row selected") << "click unselect remove"
                                             << "AddRow:ed DeleteRow:eD MyFind:ed";
    QTest::newRow("remove with shift") << "click remove-shift"
                                       << "AddRow:Ed DeleteRow:eD MyFind:ed";
    QTest::newRow("remove with shift keeps search") << "click search click remove-shift"
                                                    << "AddRow:Ed DeleteRow:eD MyFind:ED";
    QTest::newRow("remove with OK") << "click remove-ok"
                                    << "AddRow:Ed DeleteRow:eD MyFind:ed";
    QTest::newRow("remove with OK empties search") << "click search click remove-ok"
                                                   << "AddRow:Ed DeleteRow:eD MyFind:ed";
    QTest::newRow("remove cancelled") << "click remove-cancel"
                                      << "AddRow:Ed DeleteRow:ED MyFind:ed";
    QTest::newRow("add after remove, fields empty") << "click remove-cancel add"
                                                    << "AddRow:Ed DeleteRow:ed MyFind:ed";
    QTest::newRow("search filled") << "search"
                                   << "AddRow:ed DeleteRow:ed MyFind:ED";
    QTest::newRow("search filled after a click") << "click search"
                                                 << "AddRow:ed DeleteRow:ed MyFind:ED";
    QTest::newRow("search emptied") << "search search-" << none;
    QTest::newRow("search emptied after a click") << "click search search-" << none;
    QTest::newRow("heading click") << "click sort" << none;
    QTest::newRow("heading click keeps Add") << "title click sort"
                                             << "AddRow:eD DeleteRow:ed MyFind:ed";
    QTest::newRow("heading click keeps Find") << "search sort"
                                              << "AddRow:ed DeleteRow:ed MyFind:ED";
    QTest::newRow("gist on") << "click gist" << none;
    QTest::newRow("gist on keeps Add") << "title click gist"
                                       << "AddRow:eD DeleteRow:ed MyFind:ed";
    QTest::newRow("gist off") << "gist gist"
                              << "AddRow:ed DeleteRow:Ed MyFind:ed";
    QTest::newRow("gist off after a click") << "click gist gist"
                                            << "AddRow:ed DeleteRow:Ed MyFind:ed";
    QTest::newRow("click in the gist view") << "gist click"
                                            << "AddRow:ed DeleteRow:ED MyFind:ed";
}

void tst_Window1Editing::buttonFlags()
{
    QFETCH(QString, steps);
    QFETCH(QString, flags);

    openWith(fiveBooks);
    for (const QString& step : steps.split(u' ', Qt::SkipEmptyParts)) {
        perform(m_f.window.get(), *m_f.fake, step);
    }
    QCOMPARE(mwt::buttonFlags(m_f.window.get()), flags);
}

void tst_Window1Editing::addAppendsBook()
{
    openWith(fiveBooks);
    Window1* w = m_f.window.get();
    clickCell(w, 2, TitleColumn);
    QTest::keyClicks(field(w, "SearchString"), "Joyce");
    QTest::keyClicks(field(w, "MyTitle"), "Middlemarch");
    QTest::keyClicks(field(w, "MyAuthors"), "Eliot, George");
    QTest::keyClicks(field(w, "MyMedium"), "Paperback");
    QTest::mouseClick(button(w, "AddRow"), Qt::LeftButton);

    QCOMPARE(w->model().rowCount(), 6);
    const Book& added = w->model().book(5);
    QCOMPARE(added.title, QStringLiteral("Middlemarch"));
    QCOMPARE(added.authors, QStringLiteral("Eliot, George"));
    QCOMPARE(added.medium, QStringLiteral("Paperback"));
    QVERIFY(!added.read);
    QCOMPARE(w->model().data(w->model().index(5, ReadKeyColumn)).toString(), QStringLiteral("0"));
    QCOMPARE(added.gist, QString());
    for (const char* name : {"MyTitle", "MyAuthors", "MyMedium", "SearchString"}) {
        QVERIFY2(field(w, name)->text().isEmpty(), name);
    }
    QCOMPARE(w->focusWidget(), field(w, "MyTitle"));
    QCOMPARE(w->LB1()->selectionModel()->selectedIndexes(), QModelIndexList());
    QCOMPARE(field(w, "NoBooks")->text(), QStringLiteral("6"));
    QCOMPARE(readBytes(bookListPath()),
             listText(fiveBooks + QStringList{"Middlemarch|Eliot, George|Paperback|0|"}));

    // Add is enabled after a cancelled Remove with empty fields: the book has empty cells.
    clickCell(w, 0, TitleColumn);
    m_f.fake->confirmAnswer = false;
    QTest::mouseClick(button(w, "DeleteRow"), Qt::LeftButton);
    QTest::mouseClick(button(w, "AddRow"), Qt::LeftButton);
    QCOMPARE(rows(w->model()).constLast(), QStringLiteral("|||0|"));
    QCOMPARE(readBytes(bookListPath()).right(6), QByteArray("\t\t\t0\t\n"));
    QCOMPARE(field(w, "NoBooks")->text(), QStringLiteral("7"));

    // A later read sort puts the added books among the unread ones.
    w->headingClicked(SortHeading::Read);
    QCOMPARE(titles(w->model()),
             QStringList({"", "Middlemarch", "Dune", "Ulysses", "Beloved", "Emma", "Kim"}));
}

void tst_Window1Editing::addScrollsToEnd()
{
    openWith(manyBooks(80));
    Window1* w = m_f.window.get();
    QCOMPARE(w->LB1()->rowAt(0), 0);
    QTest::keyClicks(field(w, "MyTitle"), "The last one");
    QTest::mouseClick(button(w, "AddRow"), Qt::LeftButton);

    QCOMPARE(w->model().rowCount(), 81);
    const QScrollBar* bar = w->LB1()->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(w->LB1()->viewport()->rect().contains(w->LB1()->visualRect(w->model().index(80, 0))));
}

void tst_Window1Editing::cellTextKeepsLines_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("TAB") << "Tab\there";
    QTest::newRow("line feed") << "Two\nlines";
    QTest::newRow("carriage return") << "Old\rMac";
    QTest::newRow("CRLF and TAB") << "a\r\nb\tc";
}

void tst_Window1Editing::cellTextKeepsLines()
{
    QFETCH(QString, text);

    openWith(fiveBooks);
    Window1* w = m_f.window.get();
    // Pasted into the entry fields, and typed into a cell in place.
    field(w, "MyTitle")->setText(text);
    field(w, "MyAuthors")->setText(text);
    QTest::mouseClick(button(w, "AddRow"), Qt::LeftButton);
    QCOMPARE(w->model().rowCount(), 6);
    QVERIFY(w->LB1()->model()->setData(w->LB1()->model()->index(0, GistColumn), text));
    QVERIFY(w->LB1()->model()->setData(w->LB1()->model()->index(1, MediumColumn), text));

    // Every book stays one line of five fields, and comes back as the same row.
    const QStringList before = rows(w->model());
    QVERIFY(w->SaveList());
    const QList<QByteArray> lines = readBytes(bookListPath()).split('\n');
    QCOMPARE(lines.size(), 7);
    QVERIFY(lines.constLast().isEmpty());
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(lines.at(i).count('\t'), 4);
        QVERIFY(!lines.at(i).contains('\r'));
    }
    w->LoadList();
    QCOMPARE(rows(w->model()), before);
}

void tst_Window1Editing::returnPressesDefaultButton_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("rowsAfter");
    QTest::addColumn<int>("confirmations");

    QTest::newRow("title typed: adds") << "title" << 6 << 0;
    QTest::newRow("click on a row: asks to delete") << "click" << 5 << 1;
    QTest::newRow("title typed, then a click: asks") << "title click" << 5 << 1;
    QTest::newRow("nothing default: nothing") << "" << 5 << 0;
}

void tst_Window1Editing::returnPressesDefaultButton()
{
    QFETCH(QString, steps);
    QFETCH(int, rowsAfter);
    QFETCH(int, confirmations);

    openWith(fiveBooks);
    Window1* w = m_f.window.get();
    for (const QString& step : steps.split(u' ', Qt::SkipEmptyParts)) {
        perform(w, *m_f.fake, step);
    }
    m_f.fake->confirmAnswer = false;
    QWidget* focused = steps.endsWith(u"click") ? static_cast<QWidget*>(w->LB1()) : field(w, "MyTitle");
    focused->setFocus();
    QTest::keyClick(focused, Qt::Key_Return);

    QCOMPARE(w->model().rowCount(), rowsAfter);
    QCOMPARE(m_f.fake->confirmations.size(), confirmations);
    if (confirmations > 0) {
        QCOMPARE(m_f.fake->confirmations.at(0),
                 QStringLiteral("Is it really OK to delete this row (or first row selected)?"));
    }
    if (rowsAfter == 6) {
        QCOMPARE(w->model().book(5).title, QStringLiteral("Dune"));
        QCOMPARE(readBytes(bookListPath()), listText(fiveBooks + QStringList{"Dune|||0|"}));
    }
}

void tst_Window1Editing::returnWhileEditingCommitsOnly()
{
    openWith(fiveBooks);
    Window1* w = m_f.window.get();
    clickCell(w, 1, TitleColumn);
    QCOMPARE(mwt::buttonFlags(w), QStringLiteral("AddRow:ed DeleteRow:ED MyFind:ed"));

    QTest::keyClick(w->LB1(), Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY2(editor && w->LB1()->isAncestorOf(editor), "no cell editor opened");
    editor->selectAll();
    QTest::keyClicks(editor, "Dune Messiah");
    QTest::keyClick(editor, Qt::Key_Return);

    QTRY_COMPARE(w->model().book(1).title, QStringLiteral("Dune Messiah"));
    QCOMPARE(m_f.fake->confirmations, QStringList());
    QCOMPARE(w->model().rowCount(), 5);
    // The edit waits in the table for the next save.
    QCOMPARE(readBytes(bookListPath()), listText(fiveBooks));

    // With the editor closed, Return presses Remove again.
    QTest::keyClick(w->LB1(), Qt::Key_Return);
    QCOMPARE(m_f.fake->confirmations.size(), 1);
}

void tst_Window1Editing::removeLowestSelected_data()
{
    QTest::addColumn<QList<int>>("clicked"); // the first a plain click, the others with Ctrl
    QTest::addColumn<QStringList>("titlesAfter");

    QTest::newRow("one row") << QList<int>{2} << QStringList{"Emma", "Dune", "Kim", "Beloved"};
    QTest::newRow("three rows, lowest in the middle of the clicks")
        << QList<int>{3, 1, 2} << QStringList{"Emma", "Ulysses", "Kim", "Beloved"};
    QTest::newRow("first and last") << QList<int>{4, 0} << QStringList{"Dune", "Ulysses", "Kim", "Beloved"};
    QTest::newRow("last row") << QList<int>{4} << QStringList{"Emma", "Dune", "Ulysses", "Kim"};
}

void tst_Window1Editing::removeLowestSelected()
{
    QFETCH(QList<int>, clicked);
    QFETCH(QStringList, titlesAfter);

    openWith(fiveBooks);
    Window1* w = m_f.window.get();
    for (int i = 0; i < clicked.size(); ++i) {
        clickCell(w, clicked.at(i), AuthorsColumn, i == 0 ? Qt::NoModifier : Qt::ControlModifier);
    }
    QCOMPARE(w->LB1()->selectionModel()->selectedRows().size(), clicked.size());
    m_f.fake->shift = true;
    QTest::mouseClick(button(w, "DeleteRow"), Qt::LeftButton);

    QCOMPARE(titles(w->model()), titlesAfter);
    QCOMPARE(w->LB1()->selectionModel()->selectedIndexes(), QModelIndexList());
    QCOMPARE(field(w, "NoBooks")->text(), QStringLiteral("4"));
    QCOMPARE(readKeyDisagreement(w->model()), QString());
    QStringList expected;
    for (const QString& t : titlesAfter) {
        expected << fiveBooks.filter(QRegularExpression("^" + t + "\\|")).constFirst();
    }
    QCOMPARE(readBytes(bookListPath()), listText(expected));
}

void tst_Window1Editing::removeAnswers_data()
{
    QTest::addColumn<bool>("shift");
    QTest::addColumn<bool>("answerOk");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<int>("confirmations");
    QTest::addColumn<QString>("searchFieldAfter");
    QTest::addColumn<QString>("searchTextAfter");

    QTest::newRow("shift") << true << false << true << 0 << "Jane"
                           << "";
    QTest::newRow("OK") << false << true << true << 1 << ""
                        << "";
    QTest::newRow("cancel") << false << false << false << 1 << "Jane"
                            << "Austen";
}

void tst_Window1Editing::removeAnswers()
{
    QFETCH(bool, shift);
    QFETCH(bool, answerOk);
    QFETCH(bool, removed);
    QFETCH(int, confirmations);
    QFETCH(QString, searchFieldAfter);
    QFETCH(QString, searchTextAfter);

    openWith(fiveBooks);
    Window1* w = m_f.window.get();
    // A search in force, then other text in the search field.
    QTest::keyClicks(field(w, "SearchString"), "Austen");
    QTest::mouseClick(button(w, "MyFind"), Qt::LeftButton);
    QCOMPARE(moduleState().search.SearchText, QStringLiteral("Austen"));
    field(w, "SearchString")->setText("Jane");
    const QModelIndex austen = w->model().index(0, AuthorsColumn);
    QVERIFY(w->model().data(austen, Qt::BackgroundRole).isValid());

    clickCell(w, 3, TitleColumn);
    m_f.fake->shift = shift;
    m_f.fake->confirmAnswer = answerOk;
    QTest::mouseClick(button(w, "DeleteRow"), Qt::LeftButton);

    QCOMPARE(m_f.fake->confirmations.size(), confirmations);
    if (confirmations > 0) {
        QCOMPARE(m_f.fake->confirmations.at(0),
                 QStringLiteral("Is it really OK to delete this row (or first row selected)?"));
    }
    QCOMPARE(m_f.fake->messages, QStringList());
    QCOMPARE(w->model().rowCount(), removed ? 4 : 5);
    QCOMPARE(titles(w->model()).contains("Kim"), !removed);
    QCOMPARE(readBytes(bookListPath()).contains("Kim\t"), !removed);
    QCOMPARE(field(w, "NoBooks")->text(), QString::number(removed ? 4 : 5));
    QCOMPARE(w->LB1()->selectionModel()->selectedIndexes(), QModelIndexList());
    QCOMPARE(field(w, "SearchString")->text(), searchFieldAfter);
    QCOMPARE(moduleState().search.SearchText, searchTextAfter);
    // The highlighting ends with any removal, also of a row that did not match.
    QCOMPARE(w->model().data(w->model().index(0, AuthorsColumn), Qt::BackgroundRole).isValid(), !removed);
}

void tst_Window1Editing::removeKeepsScroll()
{
    openWith(manyBooks(60));
    Window1* w = m_f.window.get();
    w->LB1()->verticalScrollBar()->setValue(20);
    QCOMPARE(w->LB1()->rowAt(0), 20);
    clickCell(w, 23, TitleColumn);
    QCOMPARE(w->LB1()->rowAt(0), 20);
    m_f.fake->shift = true;
    QTest::mouseClick(button(w, "DeleteRow"), Qt::LeftButton);

    QCOMPARE(w->model().rowCount(), 59);
    QCOMPARE(w->model().book(23).title, QStringLiteral("Book 024"));
    QCOMPARE(w->LB1()->rowAt(0), 20);
}

void tst_Window1Editing::removeLastBook()
{
    openWith({"Emma|Austen, Jane|Paperback|1|"});
    Window1* w = m_f.window.get();
    clickCell(w, 0, TitleColumn);
    m_f.fake->confirmAnswer = true;
    QTest::mouseClick(button(w, "DeleteRow"), Qt::LeftButton);

    QCOMPARE(w->model().rowCount(), 0);
    QCOMPARE(field(w, "NoBooks")->text(), QStringLiteral("0"));
    QVERIFY(QFileInfo(bookListPath()).isFile());
    QCOMPARE(readBytes(bookListPath()), QByteArray());

    // Leaving the Gist view enables Remove with no row to remove.
    auto* gist = control<QCheckBox>(w, "MyGist");
    QTest::mouseClick(gist, Qt::LeftButton);
    QTest::mouseClick(gist, Qt::LeftButton);
    QVERIFY(button(w, "DeleteRow")->isEnabled());
    QTest::mouseClick(button(w, "DeleteRow"), Qt::LeftButton);
    QCOMPARE(m_f.fake->messages, QStringList{"First, click on a row!"});
    QCOMPARE(m_f.fake->confirmations.size(), 1);
    QVERIFY(!button(w, "DeleteRow")->isEnabled());
    QCOMPARE(w->model().rowCount(), 0);
}

void tst_Window1Editing::readBoxClicks_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("toggles"); // -1: either, as the style places the box

    QTest::newRow("on the box") << "box" << 1;
    QTest::newRow("in the cell beside the box") << "beside" << 0;
    QTest::newRow("cell centre") << "centre" << -1;
    QTest::newRow("double click on the box") << "double" << -1;
    QTest::newRow("space on the box's cell") << "space" << 1;
}

void tst_Window1Editing::readBoxClicks()
{
    QFETCH(QString, where);
    QFETCH(int, toggles);

    openWith(fiveBooks);
    Window1* w = m_f.window.get();
    BookTableView* view = w->LB1();
    for (int row : {0, 1, 1, 4, 0}) {
        const QModelIndex index = w->model().index(row, ReadColumn);
        const QRect cell = view->visualRect(index);
        const QRect box = checkIndicatorRect(view, index);
        QVERIFY(cell.contains(box.center()));
        const bool before = w->model().book(row).read;
        if (where == u"box") {
            clickCell(w, row, ReadColumn, {}, box.center());
        } else if (where == u"beside") {
            const QPoint beside(box.right() + (cell.right() - box.right()) / 2 + 1, cell.center().y());
            QVERIFY2(beside.x() <= cell.right() && beside.x() > box.right(), "no room beside the box");
            clickCell(w, row, ReadColumn, {}, beside);
        } else if (where == u"centre") {
            clickCell(w, row, ReadColumn);
        } else if (where == u"double") {
            // Through the window, so that the second press arrives as a press and a double click.
            view->scrollTo(index);
            QTest::mouseDClick(w->windowHandle(), Qt::LeftButton, {},
                               view->viewport()->mapTo(w, checkIndicatorRect(view, index).center()));
        } else {
            clickCell(w, row, TitleColumn);
            view->setCurrentIndex(index);
            QTest::keyClick(view, Qt::Key_Space);
        }
        const bool after = w->model().book(row).read;
        if (toggles >= 0) {
            QCOMPARE(after != before, toggles == 1);
        }
        QCOMPARE(readKeyDisagreement(w->model()), QString());
        QCOMPARE(mwt::buttonFlags(w), QStringLiteral("AddRow:ed DeleteRow:ED MyFind:ed"));
        // The clicked row is the one that Remove would take.
        QCOMPARE(view->selectionIndex(), row);
    }
    // What the boxes show is what the next save writes.
    QVERIFY(w->SaveList());
    QCOMPARE(readBytes(bookListPath()), listText(rows(w->model())));
}

QB_MAIN_WINDOW_TEST_MAIN(tst_Window1Editing)
#include "tst_window1editing.moc"
