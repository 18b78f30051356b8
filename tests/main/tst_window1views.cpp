// What the main window shows of its table: the orders of the heading clicks, the search with its
// green cells, and the Gist view.

#include "MainWindowTesting.h"

#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

using namespace mwt;

Q_DECLARE_METATYPE(SortHeading)

namespace {

const QColor green(174, 255, 149);

QLineEdit* field(const Window1* w, const char* name)
{
    return control<QLineEdit>(w, name);
}

QLabel* headingLabel(const Window1* w, SortHeading heading)
{
    const char* names[] = {"Label1", "Label2", "Label3", "Label9"};
    return control<QLabel>(w, names[static_cast<int>(heading)]);
}

QColor textColour(const QLabel* label)
{
    return label->palette().color(QPalette::WindowText);
}

// Cells painted green, as "row:column".
QStringList greenCells(const BookModel& model)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) {
        for (int c = 0; c < BookColumnCount; ++c) {
            const QVariant background = model.data(model.index(r, c), Qt::BackgroundRole);
            if (background.isValid()) {
                out << QStringLiteral("%1:%2%3").arg(r).arg(c).arg(
                    background.value<QColor>() == green ? QString() : QStringLiteral(" (not green)"));
            }
        }
    }
    return out;
}

// Rows keyed by title, so that an order can be compared apart from the cells that travel with it.
QMap<QString, QString> rowsByTitle(const BookModel& model)
{
    QMap<QString, QString> out;
    const QStringList all = rows(model);
    for (int r = 0; r < all.size(); ++r) {
        out.insert(model.book(r).title, all.at(r));
    }
    return out;
}

// The widths of the table's columns in percent of its visible width, hidden columns as 0.
QList<int> columnPercentShown(const BookTableView* view)
{
    QList<int> out;
    const double width = view->viewport()->width();
    for (int c = 0; c < BookColumnCount; ++c) {
        out << (view->isColumnHidden(c) ? 0 : qRound(100.0 * view->columnWidth(c) / width));
    }
    return out;
}

const QStringList searchBooks = {
    "Boston Stories|Wells, Amy|Paperback|0|",
    "Garden|Hilton, Ann|Hardcover|0|",
    "TONGUES|Ray, Bo|E-book|1|",
    "Rivers|Lee, Kim|Cotton paper|0|stone tonic",
    "Tonto Tales|Tonks, Al|Paperback|0|",
    "Plain|Plain|ton|0|ton",
    "Poems (Vol. 2)|Keats, John|Paperback|0|",
};

} // namespace

class tst_Window1Views : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void headingSorts_data();
    void headingSorts();
    void headingMouseRelease_data();
    void headingMouseRelease();
    void gistViewSortsOnlyByTitle();
    void sortWhileEditing();

    void searchTooShort_data();
    void searchTooShort();
    void searchMatches_data();
    void searchMatches();
    void searchPaintsGreen();
    void searchSavesAndReloads();
    void searchScrolls_data();
    void searchScrolls();
    void highlightFollowsLaterRows();
    void searchEmptyTable();

    void gistEnter();
    void gistLeaveSaves();
    void gistClosedInView();
    void gistKeepsHeadingColours();

private:
    void openWith(const QStringList& books);

    MainWindowFixture m_f;
};

void tst_Window1Views::init()
{
    m_f.start();
}

void tst_Window1Views::cleanup()
{
    m_f.stop();
}

void tst_Window1Views::openWith(const QStringList& books)
{
    QVERIFY(m_f.openWith(books));
}

void tst_Window1Views::headingSorts_data()
{
    QTest::addColumn<SortHeading>("heading");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QStringList>("books");
    QTest::addColumn<QStringList>("titles");

    const QStringList byTitle = {"b|x|p|0|", "A|y|p|1|", "c|z|p|0|"};
    QTest::newRow("title") << SortHeading::Title << false << byTitle << QStringList{"A", "b", "c"};
    QTest::newRow("title, shift") << SortHeading::Title << true << byTitle << QStringList{"c", "b", "A"};

    const QStringList byAuthor = {"Zeta|Smith|p|0|", "Alpha|smith|p|1|", "Beta|Brown|p|0|"};
    QTest::newRow("author") << SortHeading::Author << false << byAuthor
                            << QStringList{"Beta", "Alpha", "Zeta"};
    QTest::newRow("author, shift") << SortHeading::Author << true << byAuthor
                                   << QStringList{"Zeta", "Alpha", "Beta"};

    const QStringList byMedium = {"Moby|a|Paperback|0|", "Kim|b|Hardcover|1|", "Emma|c|paperback|0|",
                                  "Zorba|d|Paperback|1|", "Dune|e|Hardcover|0|"};
    QTest::newRow("medium") << SortHeading::Medium << false << byMedium
                            << QStringList{"Dune", "Kim", "Emma", "Moby", "Zorba"};
    QTest::newRow("medium, shift") << SortHeading::Medium << true << byMedium
                                   << QStringList{"Zorba", "Moby", "Emma", "Kim", "Dune"};

    const QStringList byRead = {"Persuasion|Austen|p|1|",     "Emma|Austen|p|0|",      "Dune|Herbert|p|0|",
                                "Kim|Kipling|p|1|",           "Beloved|Morrison|p|0|", "Sula|Morrison|p|0|",
                                "Mansfield Park|Austen|p|1|", "Jazz|morrison|p|1|"};
    QTest::newRow("read") << SortHeading::Read << false << byRead
                          << QStringList{"Emma",           "Dune",       "Beloved", "Sula",
                                         "Mansfield Park", "Persuasion", "Kim",     "Jazz"};
    QTest::newRow("read, shift") << SortHeading::Read << true << byRead
                                 << QStringList{"Jazz", "Kim",     "Persuasion", "Mansfield Park",
                                                "Sula", "Beloved", "Dune",       "Emma"};

    // The same author ends the one block and begins the other: the blocks stay apart.
    const QStringList sharedAuthor = {"Mango|Brown|p|1|", "Zed|Adams|p|0|",    "Cherry|Clark|p|1|",
                                      "Yak|Brown|p|0|",   "Banana|Brown|p|1|", "Apple|Brown|p|0|"};
    QTest::newRow("read, author in both blocks")
        << SortHeading::Read << false << sharedAuthor
        << QStringList{"Zed", "Apple", "Yak", "Banana", "Mango", "Cherry"};
    QTest::newRow("read, author in both blocks, shift")
        << SortHeading::Read << true << sharedAuthor
        << QStringList{"Cherry", "Mango", "Banana", "Yak", "Apple", "Zed"};

    for (SortHeading h : {SortHeading::Title, SortHeading::Author, SortHeading::Medium, SortHeading::Read}) {
        QTest::addRow("one row, heading %d", int(h))
            << h << false << QStringList{"Only|One|p|1|gist"} << QStringList{"Only"};
        QTest::addRow("empty table, heading %d", int(h)) << h << true << QStringList() << QStringList();
    }
}

void tst_Window1Views::headingSorts()
{
    QFETCH(SortHeading, heading);
    QFETCH(bool, shift);
    QFETCH(QStringList, books);
    QFETCH(QStringList, titles);

    openWith(books);
    Window1* w = m_f.window.get();
    // Another heading red first, and a row clicked so that Remove is armed.
    const SortHeading other = heading == SortHeading::Read ? SortHeading::Medium : SortHeading::Read;
    w->headingClicked(other);
    const QMap<QString, QString> before = rowsByTitle(w->model());
    if (!books.isEmpty()) {
        clickCell(w, 0, TitleColumn);
        QVERIFY(button(w, "DeleteRow")->isEnabled());
    }

    m_f.fake->shift = shift;
    w->headingClicked(heading);
    m_f.fake->shift = false;

    QCOMPARE(mwt::titles(w->model()), titles);
    QCOMPARE(rowsByTitle(w->model()), before);
    QCOMPARE(readKeyDisagreement(w->model()), QString());
    for (SortHeading h : {SortHeading::Title, SortHeading::Author, SortHeading::Medium, SortHeading::Read}) {
        QCOMPARE(textColour(headingLabel(w, h)), h == heading ? QColor(255, 0, 0) : QColor(0, 0, 0));
    }
    QVERIFY(!button(w, "DeleteRow")->isEnabled());
    QVERIFY(!button(w, "DeleteRow")->isDefault());

    // The new order is the order of the file from now on.
    QVERIFY(w->SaveList());
    QStringList saved;
    for (const QString& t : titles) {
        saved << before.value(t);
    }
    QCOMPARE(readBytes(bookListPath()), listText(saved));
}

void tst_Window1Views::headingMouseRelease_data()
{
    QTest::addColumn<bool>("shiftAtPress");
    QTest::addColumn<bool>("shiftAtRelease");
    QTest::addColumn<QStringList>("titles");

    QTest::newRow("no shift") << false << false << QStringList{"A", "b", "c"};
    QTest::newRow("shift pressed before the release") << false << true << QStringList{"c", "b", "A"};
    QTest::newRow("shift let go before the release") << true << false << QStringList{"A", "b", "c"};
}

void tst_Window1Views::headingMouseRelease()
{
    QFETCH(bool, shiftAtPress);
    QFETCH(bool, shiftAtRelease);
    QFETCH(QStringList, titles);

    openWith({"b|x|p|0|", "A|y|p|1|", "c|z|p|0|"});
    Window1* w = m_f.window.get();
    auto* titleC = control<QWidget>(w, "TitleC");
    QVERIFY(titleC);

    m_f.fake->shift = shiftAtPress;
    QTest::mousePress(titleC, Qt::LeftButton);
    QCOMPARE(mwt::titles(w->model()), QStringList({"b", "A", "c"}));
    m_f.fake->shift = shiftAtRelease;
    // Released far from the heading, over the table: the sort runs all the same.
    QTest::mouseRelease(titleC, Qt::LeftButton, {}, titleC->mapFrom(w, w->LB1()->geometry().center()));

    QCOMPARE(mwt::titles(w->model()), titles);
    QCOMPARE(textColour(headingLabel(w, SortHeading::Title)), QColor(255, 0, 0));
    QCOMPARE(readKeyDisagreement(w->model()), QString());
}

void tst_Window1Views::gistViewSortsOnlyByTitle()
{
    openWith({"b|Zola|p|0|", "A|Adams|p|1|", "c|Mann|p|0|"});
    Window1* w = m_f.window.get();
    QTest::mouseClick(control<QCheckBox>(w, "MyGist"), Qt::LeftButton);

    // Where the Author(s) heading was, a click finds nothing to sort with.
    const QWidget* authorC = control<QWidget>(w, "AuthorC");
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, authorC->mapTo(w, authorC->rect().center()));
    QCOMPARE(mwt::titles(w->model()), QStringList({"b", "A", "c"}));
    QCOMPARE(textColour(headingLabel(w, SortHeading::Author)), QColor(0, 0, 0));

    const QWidget* titleC = control<QWidget>(w, "TitleC");
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, titleC->mapTo(w, titleC->rect().center()));
    QCOMPARE(mwt::titles(w->model()), QStringList({"A", "b", "c"}));
    QCOMPARE(textColour(headingLabel(w, SortHeading::Title)), QColor(255, 0, 0));
}

void tst_Window1Views::sortWhileEditing()
{
    openWith(
        {"Emma|Austen, Jane|Paperback|1|", "Dune|Herbert, Frank|E-book|0|", "Beloved|Morrison, Toni|p|0|"});
    Window1* w = m_f.window.get();
    BookTableView* view = w->LB1();
    clickCell(w, 1, TitleColumn);
    QTest::keyClick(view, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY2(editor && view->isAncestorOf(editor), "no cell editor opened");
    editor->selectAll();
    QTest::keyClicks(editor, "Dune Messiah");

    // A heading takes no focus: the sort runs with the editor still open over its row.
    auto* titleC = control<QWidget>(w, "TitleC");
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, titleC->mapTo(w, titleC->rect().center()));
    // Then a click elsewhere closes the editor.
    clickCell(w, 2, AuthorsColumn);
    QTRY_VERIFY(!view->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == view);

    // The typed title belongs to the book it was typed for, or to none; never to another book.
    QMap<QString, QString> titleOf;
    for (int r = 0; r < w->model().rowCount(); ++r) {
        titleOf.insert(w->model().book(r).authors, w->model().book(r).title);
    }
    QCOMPARE(titleOf.value("Austen, Jane"), QStringLiteral("Emma"));
    QCOMPARE(titleOf.value("Morrison, Toni"), QStringLiteral("Beloved"));
    QVERIFY2(titleOf.value("Herbert, Frank") == u"Dune Messiah" || titleOf.value("Herbert, Frank") == u"Dune",
             qPrintable(titleOf.value("Herbert, Frank")));
}

void tst_Window1Views::searchTooShort_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("nothing") << "";
    QTest::newRow("one letter") << "t";
    QTest::newRow("two letters") << "to";
    QTest::newRow("two blanks") << "  ";
    // Two characters each, though four and three UTF-16 units.
    QTest::newRow("two letters beyond the basic plane") << QStringLiteral("\U0001D538\U0001D539");
    QTest::newRow("a letter and an emoji") << QStringLiteral("a\U0001F600");
}

void tst_Window1Views::searchTooShort()
{
    QFETCH(QString, text);

    openWith(searchBooks + manyBooks(40));
    Window1* w = m_f.window.get();
    QTest::keyClicks(field(w, "SearchString"), "ton");
    QTest::mouseClick(button(w, "MyFind"), Qt::LeftButton);
    QCOMPARE(m_f.fake->messages, QStringList());
    const QStringList green = greenCells(w->model());
    QVERIFY(!green.isEmpty());
    const QByteArray saved = readBytes(bookListPath());
    w->LB1()->verticalScrollBar()->setValue(7);
    QVERIFY(w->LB1()->model()->setData(w->LB1()->model()->index(1, TitleColumn), "Garden of Eden"));

    field(w, "SearchString")->setText(text);
    if (button(w, "MyFind")->isEnabled()) {
        QTest::mouseClick(button(w, "MyFind"), Qt::LeftButton);
    } else {
        w->MyFind_Action();
    }

    QCOMPARE(m_f.fake->messages, QStringList{"Search String must be at least three characters long!"});
    QCOMPARE(moduleState().search.SearchText, QStringLiteral("ton"));
    QCOMPARE(greenCells(w->model()), green);
    QCOMPARE(w->LB1()->rowAt(0), 7);
    QCOMPARE(readBytes(bookListPath()), saved);
    QCOMPARE(field(w, "SearchString")->text(), text);
}

void tst_Window1Views::searchMatches_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("find");
    QTest::addColumn<QStringList>("green");

    const QStringList ton = {"0:0", "1:1", "2:0", "4:0", "4:1"};
    QTest::newRow("typed, Find not pressed") << "ton" << false << QStringList();
    QTest::newRow("three letters") << "ton" << true << ton;
    QTest::newRow("capitals") << "TON" << true << ton;
    QTest::newRow("mixed case") << "tOn" << true << ton;
    QTest::newRow("ending in a blank") << "ton " << true << QStringList{"0:0"};
    QTest::newRow("blank in front") << " ton" << true << QStringList();
    QTest::newRow("with a comma") << "Hilton, Ann" << true << QStringList{"1:1"};
    QTest::newRow("in the authors only") << "tonk" << true << QStringList{"4:1"};
    QTest::newRow("no match") << "xyz" << true << QStringList();
    QTest::newRow("three letters beyond the basic plane")
        << QStringLiteral("\U0001D538\U0001D539\U0001D53B") << true << QStringList();
    QTest::newRow("not a pattern") << "(vol." << true << QStringList{"6:0"};
    QTest::newRow("pattern characters match only themselves") << "s.*n" << true << QStringList();
}

void tst_Window1Views::searchMatches()
{
    QFETCH(QString, typed);
    QFETCH(bool, find);
    QFETCH(QStringList, green);

    openWith(searchBooks);
    Window1* w = m_f.window.get();
    if (typed.toLatin1() == typed.toUtf8()) {
        QTest::keyClicks(field(w, "SearchString"), typed);
    } else {
        // Keys carry no letters beyond the basic plane: they come as an input method commits them.
        QInputMethodEvent commit;
        commit.setCommitString(typed);
        QApplication::sendEvent(field(w, "SearchString"), &commit);
    }
    if (find) {
        QTest::keyClick(field(w, "SearchString"), Qt::Key_Return);
        QCOMPARE(moduleState().search.SearchText, typed);
        QVERIFY(moduleState().search.SearchActive);
    }
    QCOMPARE(m_f.fake->messages, QStringList());
    QCOMPARE(greenCells(w->model()), green);
    // Searching reorders nothing and marks nothing in the file.
    QCOMPARE(rows(w->model()), searchBooks);
    QCOMPARE(readBytes(bookListPath()), listText(searchBooks));
}

void tst_Window1Views::searchPaintsGreen()
{
    openWith(searchBooks);
    Window1* w = m_f.window.get();
    BookTableView* view = w->LB1();
    QTest::keyClicks(field(w, "SearchString"), "ton");
    QTest::mouseClick(button(w, "MyFind"), Qt::LeftButton);

    const QImage image = view->viewport()->grab().toImage();
    auto background = [&](int row, int column) {
        // The right end of the cell: text starts at the left, so this is background.
        const QRect cell = view->visualRect(view->model()->index(row, column));
        return image.pixelColor(cell.right() - 3, cell.center().y());
    };
    QCOMPARE(background(0, TitleColumn), green);
    QCOMPARE(background(1, AuthorsColumn), green);
    QVERIFY(background(0, AuthorsColumn) != green);
    QVERIFY(background(1, TitleColumn) != green);
    QVERIFY(background(5, MediumColumn) != green);
    // Below the last row.
    const QRect last = view->visualRect(view->model()->index(view->model()->rowCount() - 1, TitleColumn));
    QVERIFY(last.bottom() + 10 < view->viewport()->height());
    QVERIFY(image.pixelColor(last.right() - 3, last.bottom() + 10) != green);
}

void tst_Window1Views::searchSavesAndReloads()
{
    openWith(searchBooks);
    Window1* w = m_f.window.get();
    QVERIFY(w->LB1()->model()->setData(w->LB1()->model()->index(3, TitleColumn), "Rivers of Boston"));
    QVERIFY(w->LB1()->model()->setData(w->LB1()->model()->index(5, GistColumn), "edited"));
    clickCell(w, 2, TitleColumn);
    QVERIFY(!w->LB1()->selectionModel()->selectedRows().isEmpty());

    QTest::keyClicks(field(w, "SearchString"), "Boston");
    QTest::mouseClick(button(w, "MyFind"), Qt::LeftButton);

    QStringList expected = searchBooks;
    expected[3] = "Rivers of Boston|Lee, Kim|Cotton paper|0|stone tonic";
    expected[5] = "Plain|Plain|ton|0|edited";
    QCOMPARE(readBytes(bookListPath()), listText(expected));
    QCOMPARE(rows(w->model()), expected);
    QCOMPARE(w->LB1()->selectionModel()->selectedIndexes(), QModelIndexList());
    QCOMPARE(greenCells(w->model()), QStringList({"0:0", "3:0"}));
    QCOMPARE(field(w, "NoBooks")->text(), QStringLiteral("7"));
    QCOMPARE(field(w, "SearchString")->text(), QStringLiteral("Boston"));
}

void tst_Window1Views::searchScrolls_data()
{
    QTest::addColumn<int>("match"); // -1: no row matches
    QTest::addColumn<bool>("matchInTitle");

    QTest::newRow("first row") << 0 << true;
    QTest::newRow("middle, in the title") << 50 << true;
    QTest::newRow("middle, in the authors") << 50 << false;
    QTest::newRow("next to last") << 98 << false;
    QTest::newRow("last") << 99 << true;
    QTest::newRow("none") << -1 << true;
}

void tst_Window1Views::searchScrolls()
{
    QFETCH(int, match);
    QFETCH(bool, matchInTitle);

    QStringList books = manyBooks(100);
    if (match >= 0) {
        books[match] = matchInTitle ? QStringLiteral("The Needle|Someone|Paperback|0|")
                                    : QStringLiteral("Haystack|Needle, Ned|Paperback|0|");
    }
    if (match >= 0 && match < 99) {
        // A later match must not win over the first.
        books[99] = QStringLiteral("Needle again|Someone|Paperback|0|");
    } else {
        // The Gist never matches.
        books[10] = QStringLiteral("Book 010|Author 10|Paperback|0|needle in the gist");
    }
    openWith(books);
    Window1* w = m_f.window.get();
    BookTableView* view = w->LB1();
    view->verticalScrollBar()->setValue(30);
    QCOMPARE(view->rowAt(0), 30);

    QTest::keyClicks(field(w, "SearchString"), "needle");
    QTest::mouseClick(button(w, "MyFind"), Qt::LeftButton);

    const int furthest = view->verticalScrollBar()->maximum();
    QVERIFY(furthest > 0 && furthest < 99);
    if (match < 0) {
        QCOMPARE(view->rowAt(0), 0);
        QCOMPARE(greenCells(w->model()), QStringList());
        return;
    }
    QCOMPARE(view->rowAt(0), std::min(match, furthest));
    QVERIFY(view->viewport()->rect().contains(view->visualRect(w->model().index(match, 0))));
    QCOMPARE(view->selectionModel()->selectedIndexes(), QModelIndexList());
}

void tst_Window1Views::highlightFollowsLaterRows()
{
    openWith(searchBooks);
    Window1* w = m_f.window.get();
    QTest::keyClicks(field(w, "SearchString"), "ton");
    QTest::mouseClick(button(w, "MyFind"), Qt::LeftButton);
    const QStringList green = greenCells(w->model());

    field(w, "SearchString")->clear();
    QCOMPARE(greenCells(w->model()), green);

    QTest::keyClicks(field(w, "MyTitle"), "Stone Age");
    QTest::keyClicks(field(w, "MyAuthors"), "Nobody");
    QTest::mouseClick(button(w, "AddRow"), Qt::LeftButton);
    QCOMPARE(greenCells(w->model()), green + QStringList{"7:0"});

    // An edit in place is judged by the same rule at once.
    QVERIFY(w->LB1()->model()->setData(w->LB1()->model()->index(7, AuthorsColumn), "Clayton, Jo"));
    QCOMPARE(greenCells(w->model()), green + QStringList({"7:0", "7:1"}));

    w->headingClicked(SortHeading::Title);
    QCOMPARE(greenCells(w->model()).size(), green.size() + 2);
    QCOMPARE(moduleState().search.SearchText, QStringLiteral("ton"));
}

void tst_Window1Views::searchEmptyTable()
{
    m_f.window = showMainWindow();
    QVERIFY(m_f.window);
    Window1* w = m_f.window.get();
    QTest::keyClicks(field(w, "SearchString"), "anything");
    QTest::mouseClick(button(w, "MyFind"), Qt::LeftButton);

    QCOMPARE(m_f.fake->messages, QStringList());
    QVERIFY(QFileInfo(bookListPath()).isFile());
    QCOMPARE(readBytes(bookListPath()), QByteArray());
    QCOMPARE(w->model().rowCount(), 0);
    QCOMPARE(field(w, "NoBooks")->text(), QStringLiteral("0"));
}

void tst_Window1Views::gistEnter()
{
    QStringList books = manyBooks(60);
    openWith(books);
    Window1* w = m_f.window.get();
    BookTableView* view = w->LB1();
    QCOMPARE(columnPercentShown(view), QList<int>({40, 40, 16, 4, 0, 0}));
    QVERIFY(!control<QLabel>(w, "Label11")->isVisible());

    view->verticalScrollBar()->setValue(20);
    clickCell(w, 22, TitleColumn);
    QVERIFY(view->model()->setData(view->model()->index(22, TitleColumn), "Edited, not saved"));
    const QStringList before = rows(w->model());

    QTest::mouseClick(control<QCheckBox>(w, "MyGist"), Qt::LeftButton);

    for (const char* name : {"Label2", "Label3", "Label9", "AuthorC", "MediumC", "ReadC"}) {
        QVERIFY2(!control<QWidget>(w, name)->isVisible(), name);
    }
    for (const char* name : {"AuthorC", "MediumC", "ReadC"}) {
        QVERIFY2(!control<QWidget>(w, name)->isEnabled(), name);
    }
    for (const char* name : {"Label11", "Label1", "TitleC"}) {
        QVERIFY2(control<QWidget>(w, name)->isVisible(), name);
    }
    QCOMPARE(view->columnPercentages(), QList<int>({40, 0, 0, 0, 0, 60}));
    QCOMPARE(columnPercentShown(view), QList<int>({40, 0, 0, 0, 0, 60}));
    QCOMPARE(view->columnWidth(0) + view->columnWidth(5), view->viewport()->width());
    QCOMPARE(rows(w->model()), before);
    QCOMPARE(view->rowAt(0), 20);
    QCOMPARE(readBytes(bookListPath()), listText(books));
    QVERIFY(!button(w, "DeleteRow")->isEnabled());
    QVERIFY(!button(w, "DeleteRow")->isDefault());
}

void tst_Window1Views::gistLeaveSaves()
{
    QStringList books = manyBooks(60);
    openWith(books);
    Window1* w = m_f.window.get();
    BookTableView* view = w->LB1();
    auto* gist = control<QCheckBox>(w, "MyGist");
    QTest::mouseClick(gist, Qt::LeftButton);
    view->verticalScrollBar()->setValue(20);

    // A summary typed into the Gist column as a person would.
    clickCell(w, 25, GistColumn);
    QTest::keyClick(view, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY2(editor && view->isAncestorOf(editor), "no cell editor opened");
    QTest::keyClicks(editor, "A whale of a tale");
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(w->model().book(25).gist, QStringLiteral("A whale of a tale"));
    QCOMPARE(readBytes(bookListPath()), listText(books));
    const int top = view->rowAt(0);
    QVERIFY(top > 0);

    QTest::mouseClick(gist, Qt::LeftButton);

    books[25] = "Book 025|Author 25|Paperback|0|A whale of a tale";
    QCOMPARE(readBytes(bookListPath()), listText(books));
    QCOMPARE(rows(w->model()), books);
    QCOMPARE(view->rowAt(0), top);
    QCOMPARE(view->selectionModel()->selectedIndexes(), QModelIndexList());
    QVERIFY(button(w, "DeleteRow")->isEnabled());
    for (const char* name :
         {"Label2", "Label3", "Label9", "AuthorC", "MediumC", "ReadC", "Label1", "TitleC"}) {
        QVERIFY2(control<QWidget>(w, name)->isVisible(), name);
        QVERIFY2(control<QWidget>(w, name)->isEnabled(), name);
    }
    QVERIFY(!control<QLabel>(w, "Label11")->isVisible());
    QCOMPARE(view->columnPercentages(), QList<int>({40, 40, 16, 4, 0, 0}));
    QCOMPARE(columnPercentShown(view), QList<int>({40, 40, 16, 4, 0, 0}));

    // On and off again without typing: the same file, the same place.
    QTest::mouseClick(gist, Qt::LeftButton);
    QTest::mouseClick(gist, Qt::LeftButton);
    QCOMPARE(readBytes(bookListPath()), listText(books));
    QCOMPARE(view->rowAt(0), top);
}

void tst_Window1Views::gistClosedInView()
{
    openWith({"Emma|Austen, Jane|Paperback|1|", "Dune|Herbert, Frank|E-book|0|"});
    Window1* w = m_f.window.get();
    QTest::mouseClick(control<QCheckBox>(w, "MyGist"), Qt::LeftButton);
    QVERIFY(w->LB1()->model()->setData(w->LB1()->model()->index(1, GistColumn), "Spice and sand"));
    QVERIFY(w->close());
    QCOMPARE(readBytes(bookListPath()),
             listText({"Emma|Austen, Jane|Paperback|1|", "Dune|Herbert, Frank|E-book|0|Spice and sand"}));

    // The next window starts in the normal view.
    m_f.window.reset();
    resetModuleState();
    m_f.window = showMainWindow();
    QVERIFY(m_f.window);
    QVERIFY(!control<QCheckBox>(m_f.window.get(), "MyGist")->isChecked());
    QVERIFY(control<QLabel>(m_f.window.get(), "Label2")->isVisible());
    QCOMPARE(columnPercentShown(m_f.window->LB1()), QList<int>({40, 40, 16, 4, 0, 0}));
}

void tst_Window1Views::gistKeepsHeadingColours()
{
    openWith({"b|Zola|p|0|", "A|Adams|p|1|", "c|Mann|p|0|"});
    Window1* w = m_f.window.get();
    w->headingClicked(SortHeading::Author);
    auto* gist = control<QCheckBox>(w, "MyGist");
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(gist, Qt::LeftButton);
        QCOMPARE(textColour(headingLabel(w, SortHeading::Author)), QColor(255, 0, 0));
        QCOMPARE(textColour(headingLabel(w, SortHeading::Title)), QColor(0, 0, 0));
    }
    QCOMPARE(mwt::titles(w->model()), QStringList({"A", "c", "b"}));
}

QB_MAIN_WINDOW_TEST_MAIN(tst_Window1Views)
#include "tst_window1views.moc"
