// What assistive tools learn of the main window: the book table with its column captions and cells,
// no hidden column, the read box in words, and the heading click areas as named buttons that sort.

#include "MainWindowTesting.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>

using namespace mwt;

namespace {

QAccessibleInterface* tableOf(const Window1* w)
{
    return QAccessible::queryAccessibleInterface(w->LB1());
}

// Every child of the table as "role:name", in child order.
QStringList childTexts(QAccessibleInterface* table)
{
    QStringList out;
    for (int i = 0; i < table->childCount(); ++i) {
        QAccessibleInterface* child = table->child(i);
        if (!child) {
            out << QStringLiteral("missing %1").arg(i);
            continue;
        }
        const QString role = child->role() == QAccessible::ColumnHeader ? QStringLiteral("header")
                             : child->role() == QAccessible::Cell       ? QStringLiteral("cell")
                                                                        : QStringLiteral("other");
        out << role + u':' + child->text(QAccessible::Name);
    }
    return out;
}

} // namespace

class tst_Window1Accessibility : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tableShowsItsCaptionsAndCells_data();
    void tableShowsItsCaptionsAndCells();
    void childNumbersGoBothWays();
    void cellsKnowTheirColumnHeader();
    void readBoxIsSpokenAndToggles();
    void headingAreasAreSortButtons_data();
    void headingAreasAreSortButtons();
    void hiddenHeadingAreasDoNotSort();
    void gistBoxTogglesTheViewForAssistiveTools();

private:
    MainWindowFixture m_f;
};

void tst_Window1Accessibility::init()
{
    m_f.start();
}

void tst_Window1Accessibility::cleanup()
{
    m_f.stop();
}

void tst_Window1Accessibility::tableShowsItsCaptionsAndCells_data()
{
    QTest::addColumn<bool>("gistView");
    QTest::addColumn<QStringList>("children");
    // The gist and the read key "1" stay out of the normal view; Author(s), Medium and the box out of the
    // Gist view.
    QTest::newRow("normal view") << false << QStringList{"header:Title",   "header:Author(s)",
                                                         "header:Medium",  "header:Read",
                                                         "cell:Emma",      "cell:Austen, Jane",
                                                         "cell:Paperback", "cell:read",
                                                         "cell:Dune",      "cell:Herbert",
                                                         "cell:",          "cell:not read"};
    QTest::newRow("gist view") << true << QStringList{"header:Title", "header:Gist", "cell:Emma",
                                                      "cell:A match", "cell:Dune",   "cell:Sand and spice"};
}

void tst_Window1Accessibility::tableShowsItsCaptionsAndCells()
{
    QFETCH(bool, gistView);
    QFETCH(QStringList, children);
    QVERIFY(m_f.openWith({"Emma|Austen, Jane|Paperback|1|A match", "Dune|Herbert||0|Sand and spice"}));
    if (gistView) {
        control<QCheckBox>(m_f.window.get(), "MyGist")->click();
    }
    QAccessibleInterface* table = tableOf(m_f.window.get());
    QVERIFY(table);
    QCOMPARE(table->role(), QAccessible::Table);
    QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Books"));
    QCOMPARE(childTexts(table), children);

    QAccessibleTableInterface* grid = table->tableInterface();
    QVERIFY(grid);
    const int columns = gistView ? 2 : 4;
    QCOMPARE(grid->columnCount(), columns);
    QCOMPARE(grid->rowCount(), 2);
    for (int c = 0; c < columns; ++c) {
        QCOMPARE(grid->columnDescription(c), children.at(c).mid(7));
        QCOMPARE(grid->cellAt(1, c)->text(QAccessible::Name), children.at(2 * columns + c).mid(5));
    }
    QVERIFY(!grid->cellAt(0, columns));
    QVERIFY(!grid->cellAt(2, 0));
}

void tst_Window1Accessibility::childNumbersGoBothWays()
{
    QVERIFY(m_f.openWith({"Emma|Austen|p|1|g", "Dune|Herbert|p|0|h", "Kim|Kipling|p|1|i"}));
    QAccessibleInterface* table = tableOf(m_f.window.get());
    for (const bool gist : {false, true}) {
        if (gist) {
            control<QCheckBox>(m_f.window.get(), "MyGist")->click();
        }
        QCOMPARE(table->childCount(), (gist ? 2 : 4) * 4);
        for (int i = 0; i < table->childCount(); ++i) {
            QAccessibleInterface* child = table->child(i);
            QVERIFY(child);
            QCOMPARE(child->parent(), table);
            QCOMPARE(table->indexOfChild(child), i);
        }
        QVERIFY(!table->child(table->childCount()));
        QVERIFY(!table->child(-1));
    }
}

void tst_Window1Accessibility::cellsKnowTheirColumnHeader()
{
    QVERIFY(m_f.openWith({"Emma|Austen|Paperback|1|g"}));
    QAccessibleTableInterface* grid = tableOf(m_f.window.get())->tableInterface();
    const QStringList captions{"Title", "Author(s)", "Medium", "Read"};
    for (int c = 0; c < captions.size(); ++c) {
        QAccessibleTableCellInterface* cell = grid->cellAt(0, c)->tableCellInterface();
        QVERIFY(cell);
        QCOMPARE(cell->columnIndex(), c);
        QCOMPARE(cell->rowIndex(), 0);
        const QList<QAccessibleInterface*> headers = cell->columnHeaderCells();
        QCOMPARE(headers.size(), 1);
        QCOMPARE(headers.first()->text(QAccessible::Name), captions.at(c));
        QCOMPARE(headers.first()->role(), QAccessible::ColumnHeader);
    }
    // A cell lies where the table draws it.
    BookTableView* view = m_f.window->LB1();
    const QRect drawn = view->visualRect(view->model()->index(0, AuthorsColumn));
    QCOMPARE(grid->cellAt(0, 1)->rect(), QRect(view->viewport()->mapToGlobal(drawn.topLeft()), drawn.size()));
    QCOMPARE(tableOf(m_f.window.get())
                 ->childAt(grid->cellAt(0, 2)->rect().center().x(), grid->cellAt(0, 2)->rect().center().y()),
             grid->cellAt(0, 2));
}

void tst_Window1Accessibility::readBoxIsSpokenAndToggles()
{
    QVERIFY(m_f.openWith({"Emma|Austen|p|1|", "Dune|Herbert|p|0|"}));
    QAccessibleTableInterface* grid = tableOf(m_f.window.get())->tableInterface();
    QAccessibleInterface* emma = grid->cellAt(0, 3);
    QAccessibleInterface* dune = grid->cellAt(1, 3);
    QCOMPARE(emma->text(QAccessible::Name), QStringLiteral("read"));
    QCOMPARE(dune->text(QAccessible::Name), QStringLiteral("not read"));
    QVERIFY(emma->state().checkable && emma->state().checked);
    QVERIFY(dune->state().checkable && !dune->state().checked);
    QVERIFY(!grid->cellAt(1, 0)->state().checkable);

    QVERIFY(dune->actionInterface());
    QCOMPARE(dune->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::toggleAction()});
    dune->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(dune->text(QAccessible::Name), QStringLiteral("read"));
    QCOMPARE(rows(m_f.window->model()), (QStringList{"Emma|Austen|p|1|", "Dune|Herbert|p|1|"}));
    QCOMPARE(readKeyDisagreement(m_f.window->model()), QString());
    QVERIFY(grid->cellAt(0, 0)->actionInterface()->actionNames().isEmpty());
}

void tst_Window1Accessibility::headingAreasAreSortButtons_data()
{
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("title") << "TitleC"
                           << "Sort by Title"
                           << "Label1" << false << QStringList{"Alpha", "Beta", "Gamma"};
    QTest::newRow("title, shift") << "TitleC"
                                  << "Sort by Title"
                                  << "Label1" << true << QStringList{"Gamma", "Beta", "Alpha"};
    QTest::newRow("author") << "AuthorC"
                            << "Sort by Author(s)"
                            << "Label2" << false << QStringList{"Gamma", "Beta", "Alpha"};
    QTest::newRow("medium") << "MediumC"
                            << "Sort by Medium"
                            << "Label3" << false << QStringList{"Beta", "Gamma", "Alpha"};
    QTest::newRow("read, shift") << "ReadC"
                                 << "Sort by Read"
                                 << "Label9" << true << QStringList{"Alpha", "Beta", "Gamma"};
}

void tst_Window1Accessibility::headingAreasAreSortButtons()
{
    QFETCH(QString, area);
    QFETCH(QString, name);
    QFETCH(QString, label);
    QFETCH(bool, shift);
    QFETCH(QStringList, order);
    QVERIFY(m_f.openWith({"Beta|Brown|Audio|1|", "Alpha|Clark|Paper|1|", "Gamma|Adams|E-book|0|"}));
    auto* widget = m_f.window->findChild<QWidget*>(area);
    QVERIFY(widget);
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(widget);
    QCOMPARE(button->role(), QAccessible::Button);
    QCOMPARE(button->text(QAccessible::Name), name);
    const QString description = button->text(QAccessible::Description);
    QVERIFY2(description.contains(QLatin1String("Shift")) &&
                 description.contains(QLatin1String("descending")),
             qPrintable(description));
    QVERIFY(button->actionInterface());
    QCOMPARE(button->actionInterface()->actionNames(),
             QStringList{QAccessibleActionInterface::pressAction()});

    m_f.fake->shift = shift;
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(titles(m_f.window->model()), order);
    QCOMPARE(control<QLabel>(m_f.window.get(), qPrintable(label))->palette().color(QPalette::WindowText),
             QColor(255, 0, 0));
}

void tst_Window1Accessibility::hiddenHeadingAreasDoNotSort()
{
    QVERIFY(m_f.openWith({"Beta|Brown|p|1|", "Alpha|Clark|p|1|", "Gamma|Adams|p|0|"}));
    control<QCheckBox>(m_f.window.get(), "MyGist")->click();
    QAccessibleInterface* author =
        QAccessible::queryAccessibleInterface(control<QWidget>(m_f.window.get(), "AuthorC"));
    QVERIFY(author->state().invisible);
    author->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(titles(m_f.window->model()), (QStringList{"Beta", "Alpha", "Gamma"}));
}

void tst_Window1Accessibility::gistBoxTogglesTheViewForAssistiveTools()
{
    QVERIFY(m_f.openWith({"Emma|Austen|p|1|A match"}));
    auto* box = control<QCheckBox>(m_f.window.get(), "MyGist");
    QAccessibleInterface* gist = QAccessible::queryAccessibleInterface(box);
    QVERIFY(gist->actionInterface());
    QVERIFY(gist->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    QAccessibleTableInterface* grid = tableOf(m_f.window.get())->tableInterface();

    gist->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(box->isChecked());
    QCOMPARE(grid->columnDescription(1), QStringLiteral("Gist"));
    QVERIFY(control<QLabel>(m_f.window.get(), "Label11")->isVisible());
    QVERIFY(!control<QWidget>(m_f.window.get(), "AuthorC")->isVisible());

    m_f.window->model().setData(m_f.window->model().index(0, GistColumn), QStringLiteral("Typed in place"));
    gist->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(!box->isChecked());
    QCOMPARE(grid->columnDescription(1), QStringLiteral("Author(s)"));
    QVERIFY(!control<QLabel>(m_f.window.get(), "Label11")->isVisible());
    // Leaving the view saved the gist typed in it.
    QCOMPARE(readBytes(bookListPath()), listText({"Emma|Austen|p|1|Typed in place"}));
}

QB_MAIN_WINDOW_TEST_MAIN(tst_Window1Accessibility)

#include "tst_window1accessibility.moc"
