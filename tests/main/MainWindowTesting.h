#pragma once

// Helpers shared by the main window's tests: a private home folder, the window's files, its controls
// by name, clicks on cells and the button flags as one readable text.

#include "FakePlatform.h"
#include "catalogue/BookModel.h"
#include "state/ModuleState.h"
#include "support/PrivateHome.h"
#include "support/TestFiles.h"
#include "ui/main/BookTableView.h"
#include "ui/main/Window1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Runs the test object with HOME in a temporary folder and Qt's test locations switched on, so that no
// test reads or writes the files of the person running it.
#define QB_MAIN_WINDOW_TEST_MAIN(TestObject)                                                                 \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        PrivateHome home;                                                                                    \
        if (!home.isValid()) {                                                                               \
            return 2;                                                                                        \
        }                                                                                                    \
        QApplication app(argc, argv);                                                                        \
        TestObject tc;                                                                                       \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }

namespace mwt {

using ::readBytes;
using ::writeBytes;

inline void removePath(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir()) {
        QDir(path).removeRecursively();
    } else if (info.exists() || info.isSymLink()) {
        QFile::remove(path);
    }
}

// Both of the window's files gone, and the shared state as at start-up.
inline void freshStart()
{
    removePath(bookListPath());
    removePath(settingsPath());
    resetModuleState();
}

// Lines of the list file for books given as "title|authors|medium|read|gist".
inline QByteArray listText(const QStringList& books)
{
    QByteArray out;
    for (const QString& b : books) {
        QStringList f = b.split(u'|');
        while (f.size() < 5) {
            f << QString();
        }
        out += f.join(u'\t').toUtf8() + '\n';
    }
    return out;
}

inline QStringList manyBooks(int count, const QString& title = QStringLiteral("Book %1"))
{
    QStringList books;
    for (int i = 0; i < count; ++i) {
        books << title.arg(i, 3, 10, QLatin1Char('0')) + QStringLiteral("|Author %1|Paperback|0|").arg(i);
    }
    return books;
}

inline std::unique_ptr<Window1> showMainWindow()
{
    auto w = std::make_unique<Window1>();
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get())) {
        return {};
    }
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get())) {
        return {};
    }
    return w;
}

// A fresh window for each test function: the fake platform, no quit, and the window's files removed
// before and after.
struct MainWindowFixture
{
    void start()
    {
        freshStart();
        fake = std::make_unique<FakePlatform>();
        Window1::setQuitRequest([] {});
    }
    void stop()
    {
        window.reset();
        fake.reset();
        freshStart();
    }
    // Writes books as the list file and opens the window on it; false when it could not be shown.
    bool openWith(const QStringList& books)
    {
        if (!writeBytes(bookListPath(), listText(books))) {
            return false;
        }
        window = showMainWindow();
        return window != nullptr;
    }

    std::unique_ptr<FakePlatform> fake;
    std::unique_ptr<Window1> window;
};

template <typename T>
T* control(const Window1* w, const char* name)
{
    return w->findChild<T*>(QString::fromLatin1(name));
}

inline QPushButton* button(const Window1* w, const char* name)
{
    return control<QPushButton>(w, name);
}

inline QStringList titles(const BookModel& model)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) {
        out << model.book(r).title;
    }
    return out;
}

// Rows as "title|authors|medium|read|gist", with the read box as "1" or "0".
inline QStringList rows(const BookModel& model)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) {
        const Book& b = model.book(r);
        out << QStringList{b.title, b.authors, b.medium, b.read ? "1" : "0", b.gist}.join(u'|');
    }
    return out;
}

// Empty when every row's read key mirrors its box, else the first row that disagrees.
inline QString readKeyDisagreement(const BookModel& model)
{
    for (int r = 0; r < model.rowCount(); ++r) {
        const QModelIndex box = model.index(r, ReadColumn);
        const bool checked = model.data(box, Qt::CheckStateRole).toInt() == Qt::Checked;
        const QString key = model.data(model.index(r, ReadKeyColumn)).toString();
        if (key != (checked ? u"1" : u"0") || model.book(r).read != checked) {
            return QStringLiteral("row %1: box %2, key \"%3\"").arg(r).arg(checked).arg(key);
        }
    }
    return {};
}

// The enabled (E or e) and default (D or d) flags of Add, Remove and Find.
inline QString buttonFlags(const Window1* w)
{
    QStringList parts;
    for (const char* name : {"AddRow", "DeleteRow", "MyFind"}) {
        const QPushButton* b = button(w, name);
        if (!b) {
            return QStringLiteral("missing ") + QLatin1String(name);
        }
        parts << QLatin1String(name) + QLatin1Char(':') + (b->isEnabled() ? u'E' : u'e') +
                     (b->isDefault() ? u'D' : u'd');
    }
    return parts.join(u' ');
}

// Clicks the cell at (row, column) as a person would, scrolling it into view first; where is a point in
// the cell's rectangle, its centre when null.
inline void clickCell(Window1* w, int row, int column, Qt::KeyboardModifiers modifiers = {},
                      QPoint where = {})
{
    BookTableView* view = w->LB1();
    const QModelIndex index = view->model()->index(row, column);
    view->scrollTo(index);
    const QRect cell = view->visualRect(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, where.isNull() ? cell.center() : where);
}

inline bool isTopRowVisible(const BookTableView* view, int row)
{
    const QRect cell = view->visualRect(view->model()->index(row, 0));
    return cell.isValid() && view->viewport()->rect().contains(cell.topLeft()) &&
           cell.bottom() <= view->viewport()->rect().bottom();
}

} // namespace mwt
