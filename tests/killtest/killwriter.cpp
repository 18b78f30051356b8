// Saves a catalogue of a hundred thousand books over and over, alternating between two contents, so
// that killtest.sh can kill it at any moment and then check what the next start finds on disk.
//
//   killwriter write FOLDER   save A, B, A, ... into FOLDER/quirebooklist.txt until killed
//   killwriter check FOLDER   exit 0 when the list file is whole (A or B) and nothing else lies there
//                             but temporary files of interrupted saves; prints what it found

#include "catalogue/BookListFile.h"
#include "catalogue/ListLineCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <cstdio>
#include <vector>

namespace {

constexpr int bookCount = 100000;
const char* const listName = "quirebooklist.txt";

// A small fixed generator, so that every run makes the same two catalogues.
class Sequence
{
public:
    explicit Sequence(quint64 seed) : m_state(seed) {}
    quint32 next()
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<quint32>(m_state >> 33);
    }

private:
    quint64 m_state;
};

QString words(Sequence& seq, int count)
{
    static const char16_t* const pool[] = {u"Moby",    u"Dick",     u"Krieg",  u"Frieden", u"Müller",
                                           u"Gödel",   u"Bach",     u"Ἰλιάς",  u"東京",    u"Nuit",
                                           u"d'été",   u"Quichote", u"Žižek",  u"Ærø",     u"Ōe",
                                           u"Tolstoï", u"Woolf",    u"Borges", u"Calvino", u"Austen"};
    QString text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            text += u' ';
        }
        text += QString::fromUtf16(pool[seq.next() % std::size(pool)]);
    }
    return text;
}

std::vector<Book> catalogue(quint64 seed)
{
    static const char* const media[] = {"Hardcover", "Paperback", "E-book", "Audio"};
    Sequence seq(seed);
    std::vector<Book> books;
    books.reserve(bookCount);
    for (int i = 0; i < bookCount; ++i) {
        Book b;
        b.title = words(seq, 1 + seq.next() % 5) + u' ' + QString::number(i);
        b.authors = words(seq, 1 + seq.next() % 3);
        b.medium = QString::fromLatin1(media[seq.next() % std::size(media)]);
        b.setRead(seq.next() % 2 == 1);
        b.gist = seq.next() % 4 == 0 ? QString() : words(seq, seq.next() % 12);
        books.push_back(std::move(b));
    }
    return books;
}

int write(const QString& folder)
{
    const std::vector<Book> contents[2] = {catalogue(1), catalogue(2)};
    const QString path = QDir(folder).filePath(QString::fromLatin1(listName));
    for (unsigned round = 0;; ++round) {
        QString error;
        if (!writeBookListFile(path, BookTable(contents[round % 2]), &error)) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("saved %c\n", round % 2 == 0 ? 'A' : 'B');
        std::fflush(stdout);
    }
}

int check(const QString& folder)
{
    const QDir dir(folder);
    const QString path = dir.filePath(QString::fromLatin1(listName));
    int faults = 0;

    const std::vector<Book> contents[2] = {catalogue(1), catalogue(2)};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::printf("list file missing\n");
        ++faults;
    } else {
        const QByteArray bytes = file.readAll();
        int which = -1;
        for (int k = 0; k < 2; ++k) {
            if (bytes == formatBookList(contents[k])) {
                which = k;
            }
        }
        if (which < 0) {
            std::printf("list file torn: %lld bytes, neither A nor B\n",
                        static_cast<long long>(bytes.size()));
            ++faults;
        } else {
            // What the next start loads must be that catalogue, book for book.
            const BookListRead read = readBookListFile(path, false);
            if (read.status != BookListRead::Ok || read.books.toBooks() != contents[which]) {
                std::printf("list file is %c but does not load as %c\n", 'A' + which, 'A' + which);
                ++faults;
            } else {
                std::printf("list %c\n", 'A' + which);
            }
        }
    }

    // Where there are no unnamed temporary files, a save killed half-way leaves QSaveFile's named one
    // ("quirebooklist.txt.XXXXXX"), which no start can tell from a file of the user's; killtest.sh counts
    // them. Nothing else may be there.
    const QRegularExpression temporary(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(QString::fromLatin1(listName)) + QStringLiteral("\\.[A-Za-z0-9]{6}")));
    const QStringList others = dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : others) {
        if (temporary.match(name).hasMatch()) {
            std::printf("leftover %s\n", qPrintable(name));
        } else if (name != QLatin1String(listName)) {
            std::printf("stray %s\n", qPrintable(name));
            ++faults;
        }
    }
    return faults == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == u"write") {
        return write(args.at(2));
    }
    if (args.size() == 3 && args.at(1) == u"check") {
        return check(args.at(2));
    }
    std::fprintf(stderr, "usage: killwriter write|check FOLDER\n");
    return 2;
}
