#include "ui/import/ImportDialog.h"

#include "interchange/ColumnNames.h"
#include "interchange/ExportFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
struct FieldChoice
{
    const char* caption;
    BookField field;
};

constexpr FieldChoice fieldChoices[] = {
    {QT_TRANSLATE_NOOP("ImportDialog", "(nothing)"), BookField::Nothing},
    {QT_TRANSLATE_NOOP("ImportDialog", "Title"), BookField::Title},
    {QT_TRANSLATE_NOOP("ImportDialog", "Author(s)"), BookField::Authors},
    {QT_TRANSLATE_NOOP("ImportDialog", "Medium"), BookField::Medium},
    {QT_TRANSLATE_NOOP("ImportDialog", "Read"), BookField::Read},
    {QT_TRANSLATE_NOOP("ImportDialog", "Gist"), BookField::Gist},
};

constexpr char delimiters[] = {',', ';', '\t'};

constexpr int minimumColumnWidth = 130;
} // namespace

ImportDialog::ImportDialog(const QString& fileName, std::string_view text, const ExportLayout& guess,
                           bool offerListReading, QWidget* parent)
    : QDialog(parent), m_text(text), m_guess(guess)
{
    setObjectName(QStringLiteral("ImportDialog"));
    setWindowTitle(tr("Import Books"));

    auto* fileLabel = new QLabel(tr("File: %1").arg(QDir::toNativeSeparators(fileName)));
    fileLabel->setObjectName(QStringLiteral("ImportFile"));
    fileLabel->setTextFormat(Qt::PlainText);
    fileLabel->setWordWrap(true);
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("ImportCount"));

    m_delimiter = new QComboBox;
    m_delimiter->setObjectName(QStringLiteral("ImportDelimiter"));
    m_delimiter->addItem(tr("Comma ( , )"), QVariant(int(',')));
    m_delimiter->addItem(tr("Semicolon ( ; )"), QVariant(int(';')));
    m_delimiter->addItem(tr("TAB"), QVariant(int('\t')));
    for (int i = 0; i < int(std::size(delimiters)); ++i) {
        if (delimiters[i] == guess.delimiter) {
            m_delimiter->setCurrentIndex(i);
        }
    }
    auto* delimiterLabel = new QLabel(tr("&Delimiter:"));
    delimiterLabel->setBuddy(m_delimiter);
    m_header = new QCheckBox(tr("First row is a &header"));
    m_header->setObjectName(QStringLiteral("ImportHeader"));
    m_header->setChecked(guess.header);

    auto* choiceRow = new QHBoxLayout;
    choiceRow->addWidget(delimiterLabel);
    choiceRow->addWidget(m_delimiter);
    choiceRow->addSpacing(16);
    choiceRow->addWidget(m_header);
    choiceRow->addStretch(1);

    m_fieldsLabel = new QLabel(tr("&Fields of the columns, and the first rows of the file:"));
    m_choicesRow = new QWidget;
    m_choicesLayout = new QHBoxLayout(m_choicesRow);
    m_choicesLayout->setContentsMargins(0, 0, 0, 0);
    m_choicesLayout->setSpacing(0);
    m_choicesArea = new QScrollArea;
    m_choicesArea->setObjectName(QStringLiteral("ImportFieldChoices"));
    m_choicesArea->setFrameShape(QFrame::NoFrame);
    m_choicesArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_choicesArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_choicesArea->setWidget(m_choicesRow);
    m_choicesArea->setWidgetResizable(false);

    m_preview = new QTableWidget;
    m_preview->setObjectName(QStringLiteral("ImportPreview"));
    m_preview->setAccessibleName(tr("Preview of the first rows of the file"));
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->setSelectionMode(QAbstractItemView::NoSelection);
    m_preview->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_preview->setWordWrap(false);
    m_preview->verticalHeader()->hide();
    m_preview->horizontalHeader()->hide();
    m_preview->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The choices scroll with the columns they stand over, whichever of the two is scrolled.
    connect(m_preview->horizontalScrollBar(), &QScrollBar::valueChanged, m_choicesArea->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(m_choicesArea->horizontalScrollBar(), &QScrollBar::valueChanged, m_preview->horizontalScrollBar(),
            &QScrollBar::setValue);

    m_titleHint = new QLabel(tr("Choose the column that holds the titles: a book needs a title."));
    m_titleHint->setObjectName(QStringLiteral("ImportTitleHint"));
    m_skip = new QCheckBox(tr("&Skip books already in the catalogue (same title and author)"));
    m_skip->setObjectName(QStringLiteral("ImportSkipDuplicates"));

    auto* buttons = new QDialogButtonBox;
    m_add = buttons->addButton(tr("&Add to Catalogue"), QDialogButtonBox::AcceptRole);
    m_add->setObjectName(QStringLiteral("AddToCatalogue"));
    m_replace = buttons->addButton(tr("&Replace Catalogue"), QDialogButtonBox::DestructiveRole);
    m_replace->setObjectName(QStringLiteral("ReplaceCatalogue"));
    if (offerListReading) {
        m_asList = buttons->addButton(tr("Read as a Quirebook &list"), QDialogButtonBox::ActionRole);
        m_asList->setObjectName(QStringLiteral("ReadAsList"));
        connect(m_asList, &QPushButton::clicked, this, [this] { finish(ReadAsList); });
    }
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("CancelImport"));
    m_add->setDefault(true);
    m_add->setAutoDefault(true);
    connect(m_add, &QPushButton::clicked, this, [this] { finish(Add); });
    connect(m_replace, &QPushButton::clicked, this, [this] { finish(Replace); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fileLabel);
    layout->addWidget(m_count);
    layout->addLayout(choiceRow);
    layout->addWidget(m_fieldsLabel);
    layout->addWidget(m_choicesArea);
    layout->setSpacing(6);
    layout->addWidget(m_preview, 1);
    layout->addWidget(m_titleHint);
    layout->addWidget(m_skip);
    layout->addWidget(buttons);

    connect(m_delimiter, &QComboBox::currentIndexChanged, this, &ImportDialog::delimiterOrHeaderChanged);
    connect(m_header, &QCheckBox::toggled, this, &ImportDialog::delimiterOrHeaderChanged);
    rebuild();
    resize(760, 520);
}

void ImportDialog::delimiterOrHeaderChanged()
{
    const char delimiter = char(m_delimiter->currentData().toInt());
    m_guess = layoutFor(m_text, delimiter, m_header->isChecked());
    rebuild();
}

void ImportDialog::rebuild()
{
    for (QComboBox* c : m_choices) {
        delete c->parentWidget();
    }
    m_choices.clear();

    const QList<QStringList> records = firstRecords(m_text, m_guess.delimiter, previewRows + 1);
    const bool header = m_guess.header && !records.isEmpty();
    qsizetype columns = qsizetype(m_guess.columns.size());
    for (const QStringList& r : records) {
        columns = std::max(columns, r.size());
    }
    m_guess.columns.resize(size_t(columns));

    m_preview->clear();
    m_preview->setColumnCount(int(columns));
    m_preview->setRowCount(int(records.size()) - (header ? 1 : 0));
    QStringList names;
    for (qsizetype c = 0; c < columns; ++c) {
        const QString name = header && c < records.front().size() ? records.front().at(c) : QString();
        names << (name.isEmpty() ? tr("Column %1").arg(c + 1) : name);
    }
    m_preview->setHorizontalHeaderLabels(names);
    for (qsizetype r = header ? 1 : 0; r < records.size(); ++r) {
        const QStringList& record = records.at(r);
        for (qsizetype c = 0; c < record.size(); ++c) {
            auto* item = new QTableWidgetItem(record.at(c).left(200));
            m_preview->setItem(int(r - (header ? 1 : 0)), int(c), item);
        }
    }

    QWidget* previous = m_header;
    for (qsizetype c = 0; c < columns; ++c) {
        // The column's name over its choice, as the choice's label: the table's own header would repeat it.
        auto* column = new QWidget(m_choicesRow);
        auto* stack = new QVBoxLayout(column);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        auto* name = new QLabel(names.at(c), column);
        name->setTextFormat(Qt::PlainText);
        name->setObjectName(QStringLiteral("ImportColumnName%1").arg(c + 1));
        name->setIndent(4);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        auto* choice = new QComboBox(column);
        name->setBuddy(choice);
        stack->addWidget(name);
        stack->addWidget(choice);
        choice->setObjectName(QStringLiteral("ImportField%1").arg(c + 1));
        choice->setAccessibleName(tr("Field of column %1, %2").arg(c + 1).arg(names.at(c)));
        for (const FieldChoice& f : fieldChoices) {
            choice->addItem(tr(f.caption), QVariant(int(f.field)));
        }
        choice->setCurrentIndex(choice->findData(int(m_guess.columns[size_t(c)].field)));
        const int width = std::max(minimumColumnWidth, choice->sizeHint().width());
        column->setFixedWidth(width);
        name->setMaximumWidth(width);
        m_preview->setColumnWidth(int(c), width);
        m_choicesLayout->addWidget(column);
        connect(choice, &QComboBox::currentIndexChanged, this, &ImportDialog::fieldsChanged);
        connect(choice, &QComboBox::currentIndexChanged, this,
                [this, column] { m_choicesArea->ensureWidgetVisible(column, 0, 0); });
        setTabOrder(previous, choice);
        previous = choice;
        m_choices.push_back(choice);
    }
    setTabOrder(previous, m_preview);
    m_fieldsLabel->setBuddy(m_choices.empty() ? static_cast<QWidget*>(m_preview) : m_choices.front());
    // The row of choices starts where the table's columns do, inside its frame.
    m_choicesLayout->setContentsMargins(m_preview->frameWidth(), 0, 0, 0);
    m_choicesRow->adjustSize();
    m_choicesArea->setFixedHeight(m_choicesRow->sizeHint().height());
    const size_t count = countExportBooks(m_text, m_guess);
    m_count->setText(count == 1 ? tr("Books: 1") : tr("Books: %1").arg(count));
    fieldsChanged();
}

ExportLayout ImportDialog::layout() const
{
    ExportLayout result = m_guess;
    for (size_t c = 0; c < m_choices.size(); ++c) {
        const auto field = BookField(m_choices[c]->currentData().toInt());
        if (field != m_guess.columns[c].field) {
            result.columns[c] = plainUse(field);
            result.ownExport = false;
        }
    }
    return result;
}

bool ImportDialog::skipDuplicates() const
{
    return m_skip->isChecked();
}

void ImportDialog::fieldsChanged()
{
    const ExportLayout current = layout();
    const bool title = current.hasTitle();
    m_add->setEnabled(title);
    m_replace->setEnabled(title);
    m_titleHint->setVisible(!title);
}

void ImportDialog::finish(Outcome outcome)
{
    m_outcome = outcome;
    accept();
}
