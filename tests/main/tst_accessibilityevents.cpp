// The events that tell assistive tools which cell has the focus and which row was selected. They only
// flow while an accessibility bus listens, so this runs on a real display with its own bus.

#include "MainWindowTesting.h"

#include <QAccessible>
#include <QCheckBox>

using namespace mwt;

namespace {

QList<QPair<QAccessible::Event, int>>& seenEvents()
{
    static QList<QPair<QAccessible::Event, int>> events;
    return events;
}

void recordEvent(QAccessibleEvent* event)
{
    seenEvents().append({event->type(), event->child()});
}

} // namespace

class tst_AccessibilityEvents : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void focusAndSelectionNameTheClickedCell_data();
    void focusAndSelectionNameTheClickedCell();

private:
    MainWindowFixture m_f;
};

void tst_AccessibilityEvents::init()
{
    m_f.start();
}

void tst_AccessibilityEvents::cleanup()
{
    QAccessible::installUpdateHandler(nullptr);
    seenEvents().clear();
    m_f.stop();
}

void tst_AccessibilityEvents::focusAndSelectionNameTheClickedCell_data()
{
    QTest::addColumn<bool>("gistView");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("selected");
    QTest::newRow("author, normal view") << false << 2 << int(AuthorsColumn) << "Kipling"
                                         << "Kim";
    QTest::newRow("medium, normal view") << false << 1 << int(MediumColumn) << "Audio"
                                         << "Dune";
    QTest::newRow("gist, gist view") << true << 2 << int(GistColumn) << "India"
                                     << "Kim";
    QTest::newRow("title, gist view") << true << 1 << int(TitleColumn) << "Dune"
                                      << "Dune";
}

void tst_AccessibilityEvents::focusAndSelectionNameTheClickedCell()
{
    QFETCH(bool, gistView);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, focused);
    QFETCH(QString, selected);
    QVERIFY(m_f.openWith(
        {"Emma|Austen|Paper|1|Match", "Dune|Herbert|Audio|0|Sand", "Kim|Kipling|E-book|1|India"}));
    if (gistView) {
        control<QCheckBox>(m_f.window.get(), "MyGist")->click();
    }
    // The desktop's accessibility bus answers on its own time; the window's events flow once it has.
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 20000);
    QAccessible::installUpdateHandler(&recordEvent);
    clickCell(m_f.window.get(), row, column);

    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(m_f.window->LB1());
    QStringList focusNames;
    QStringList selectionNames;
    for (const auto& [type, child] : std::as_const(seenEvents())) {
        QAccessibleInterface* target = table->child(child);
        const QString name = target ? target->text(QAccessible::Name) : QStringLiteral("(none)");
        if (type == QAccessible::Focus && child >= 0) {
            focusNames << name;
        } else if (type == QAccessible::SelectionAdd) {
            selectionNames << name;
        }
    }
    QCOMPARE(focusNames, QStringList{focused});
    QCOMPARE(selectionNames, QStringList{selected});
}

QB_MAIN_WINDOW_TEST_MAIN(tst_AccessibilityEvents)

#include "tst_accessibilityevents.moc"
