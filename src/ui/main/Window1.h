#pragma once

#include "catalogue/ColumnSort.h"
#include "ui/main/DefaultButtons.h"
#include "ui/menus/CommandTable.h"

#include <QMainWindow>
#include <functional>
#include <optional>
#include <vector>

struct Book;
struct BookListRead;
struct ImportProbe;
class BookModel;
class BookTableView;
class ClickArea;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The catalogue window: the book table with its headings, the entry fields, Find, the count and the
// Gist box. Its numbers (position, size, control places) are those of the content area below the menu bar.
class Window1 : public QMainWindow, public CommandTarget
{
    Q_OBJECT
public:
    explicit Window1(QWidget* parent = nullptr);
    ~Window1() override;

    static constexpr int designWidth = 700;
    static constexpr int designHeight = 498;

    const CommandTable& commands() const override { return m_commands; }
    // The names in the table of menu handlers that every main window holds, in its order.
    static QStringList commandNames();
    BookModel& model() const { return *m_model; }
    BookTableView* LB1() const { return m_lb1; }
    QWidget* contentArea() const { return m_content; }

    // The content area's top-left on the screen and its size.
    QRect contentGeometry() const;
    void setContentGeometry(const QRect& rect);

    void LayoutHeadings();
    // Returns false, after telling the user, when the file could not be written.
    bool SaveList();
    void LoadList();

    void LB1_CellClick(int row, int column);
    void AddRow_Action();
    void DeleteRow_Action();
    void MyFind_Action();
    void MyGist_Action();
    void headingClicked(SortHeading heading);
    void MakeScreenshot_Action();

    bool _FileOpen_Action();
    bool _FileSaveAs_Action();
    bool _FilePrintSelectedBooks_Action();
    bool _FilePrintHelp_Action();
    bool _HelpShowHelp_Action();
    bool _HelpAboutBox_Action();
    bool _CheckforUpdateCheckNow_Action();

    // What the close handler does once both files are written (the application's quit by default).
    static void setQuitRequest(std::function<void()> quit);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void connectControls();
    void setTabOrder();
    void registerCommands();
    void Event_Open();
    void layoutContent();
    int menuBarHeight() const;

    void MyTitle_TextChange();
    void entryTextChange(QLineEdit* field);
    void SearchString_TextChange();
    void refreshCount();
    bool writeCatalogue(QString* reason);
    // Whether LoadList would keep the rows as they are: the file holds exactly what they were at the last
    // save, and they have not changed since.
    bool reloadKeepsRows() const;
    void reportUnreadableList(const BookListRead& read);
    QString saveFailureText(const QString& reason) const;
    void replaceCatalogue(const QString& path);
    void reportUnimportable(const QString& name, bool notText);
    void reportNoBooks(const QString& name);
    // Asks, in the import dialog, how the books of another program's export are read, and whether they
    // are added or replace the catalogue.
    void takeExport(const QString& path, ImportProbe probe);
    // Replaces the catalogue with books, as an import of the file called name does.
    void takeBooksInPlace(const QString& name, BookTable books);

    CommandTable m_commands;
    BookModel* m_model = nullptr;
    QWidget* m_content = nullptr;
    BookTableView* m_lb1 = nullptr;
    QLabel* m_label1 = nullptr;
    QLabel* m_label2 = nullptr;
    QLabel* m_label3 = nullptr;
    QLabel* m_label9 = nullptr;
    QLabel* m_label11 = nullptr;
    ClickArea* m_titleC = nullptr;
    ClickArea* m_authorC = nullptr;
    ClickArea* m_mediumC = nullptr;
    ClickArea* m_readC = nullptr;
    QLineEdit* m_myTitle = nullptr;
    QLineEdit* m_myAuthors = nullptr;
    QLineEdit* m_myMedium = nullptr;
    QLineEdit* m_searchString = nullptr;
    QLineEdit* m_noBooks = nullptr;
    QPushButton* m_addRow = nullptr;
    QPushButton* m_deleteRow = nullptr;
    QPushButton* m_myFind = nullptr;
    QPushButton* m_makeScreenshot = nullptr;
    QCheckBox* m_myGist = nullptr;
    QList<QWidget*> m_bottomLocked;
    QHash<QWidget*, int> m_designTop;
    DefaultButtons m_defaults;
    // The table's revision when a save last wrote it to the list file.
    std::optional<quint64> m_savedRevision;
};

// The one main window, created and opened when there is none.
Window1* mainWindow();
