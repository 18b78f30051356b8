#include "spelling/SpellChecker.h"

#include "files/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <hunspell/hunspell.h>

namespace {
// Longer words are beyond what Hunspell judges; they are left unmarked.
constexpr qsizetype longestWord = 100;

// The base path (without ".aff"/".dic") of the first dictionary found for locale.
QString findDictionary(const QString& locale, const QStringList& folders)
{
    auto complete = [](const QString& base) {
        return QFileInfo(base + QStringLiteral(".aff")).isReadable() &&
               QFileInfo(base + QStringLiteral(".dic")).isReadable();
    };
    const QString language = locale.section(QLatin1Char('_'), 0, 0);
    QStringList wanted{locale};
    for (const QString& folder : folders) {
        const QStringList sameLanguage =
            QDir(folder).entryList({language + QStringLiteral("_*.dic"), language + QStringLiteral(".dic")},
                                   QDir::Files, QDir::Name);
        for (const QString& file : sameLanguage) {
            wanted << file.chopped(4);
        }
    }
    wanted << QStringLiteral("en_US");
    for (const QString& name : std::as_const(wanted)) {
        for (const QString& folder : folders) {
            const QString base = QDir(folder).filePath(name);
            if (!name.isEmpty() && complete(base)) {
                return base;
            }
        }
    }
    return {};
}
} // namespace

struct SpellChecker::Engine
{
    Hunhandle* handle = nullptr;
    QStringEncoder encoder;
    QStringDecoder decoder;

    ~Engine()
    {
        if (handle) {
            Hunspell_destroy(handle);
        }
    }

    // The word in the dictionary's encoding; false when that encoding cannot hold it.
    bool encode(QStringView word, QByteArray& out)
    {
        out = encoder.encode(word);
        const bool ok = !encoder.hasError();
        encoder.resetState();
        return ok;
    }
};

SpellChecker::SpellChecker(const QString& locale, const QStringList& folders, const QString& personalListPath)
    : m_personalListPath(personalListPath)
{
    const QString base = findDictionary(locale, folders);
    if (base.isEmpty()) {
        return;
    }
    auto engine = std::make_unique<Engine>();
    engine->handle = Hunspell_create(QFile::encodeName(base + QStringLiteral(".aff")).constData(),
                                     QFile::encodeName(base + QStringLiteral(".dic")).constData());
    if (!engine->handle) {
        return;
    }
    const char* encoding = Hunspell_get_dic_encoding(engine->handle);
    engine->encoder = QStringEncoder(encoding ? encoding : "ISO-8859-1");
    engine->decoder = QStringDecoder(encoding ? encoding : "ISO-8859-1");
    if (!engine->encoder.isValid() || !engine->decoder.isValid()) {
        return;
    }
    m_engine = std::move(engine);
    m_dictionaryName = QFileInfo(base).fileName();

    QFile personal(m_personalListPath);
    if (!m_personalListPath.isEmpty() && personal.open(QIODevice::ReadOnly)) {
        const QStringList words = QString::fromUtf8(personal.readAll()).split(QLatin1Char('\n'));
        for (const QString& line : words) {
            QByteArray encoded;
            const QString word = line.trimmed();
            if (!word.isEmpty() && m_engine->encode(word, encoded)) {
                Hunspell_add(m_engine->handle, encoded.constData());
            }
        }
    }
}

SpellChecker::~SpellChecker() = default;

bool SpellChecker::isCorrect(QStringView word) const
{
    if (!m_engine || word.isEmpty() || word.size() > longestWord) {
        return true;
    }
    const QString key = word.toString();
    if (const auto known = m_verdicts.constFind(key); known != m_verdicts.constEnd()) {
        return known.value();
    }
    QByteArray encoded;
    const bool correct =
        !m_engine->encode(word, encoded) || Hunspell_spell(m_engine->handle, encoded.constData());
    m_verdicts.insert(key, correct);
    return correct;
}

QStringList SpellChecker::suggestions(QStringView word, int limit) const
{
    QStringList out;
    QByteArray encoded;
    if (!m_engine || word.size() > longestWord || !m_engine->encode(word, encoded)) {
        return out;
    }
    char** list = nullptr;
    const int count = Hunspell_suggest(m_engine->handle, &list, encoded.constData());
    for (int i = 0; i < count && out.size() < limit; ++i) {
        out << m_engine->decoder.decode(QByteArrayView(list[i]));
        m_engine->decoder.resetState();
    }
    if (list) {
        Hunspell_free_list(m_engine->handle, &list, count);
    }
    return out;
}

bool SpellChecker::addToPersonalList(const QString& word, QString* error)
{
    const QString trimmed = word.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(QLatin1Char('\n')) || trimmed.contains(QLatin1Char('\r'))) {
        return false;
    }
    if (m_engine) {
        QByteArray encoded;
        if (m_engine->encode(trimmed, encoded)) {
            Hunspell_add(m_engine->handle, encoded.constData());
        }
    }
    m_verdicts.insert(trimmed, true);
    if (m_personalListPath.isEmpty()) {
        return false;
    }
    // The whole list is written anew, as the book list is: a failed write leaves the old one whole.
    QByteArray words;
    QFile current(m_personalListPath);
    if (current.open(QIODevice::ReadOnly)) {
        words = current.readAll();
    } else if (QFileInfo(m_personalListPath).exists()) { // a dangling link is no list yet
        if (error) {
            *error = current.errorString();
        }
        return false;
    }
    if (!words.isEmpty() && !words.endsWith('\n')) {
        words += '\n';
    }
    words += trimmed.toUtf8() + '\n';
    AtomicFile file(m_personalListPath, AtomicFile::Links::Replace);
    if (!file.open() || !file.write(words) || !file.commit()) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    return true;
}

QStringList systemDictionaryFolders()
{
    return {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/local/share/hunspell"),
            QStringLiteral("/usr/share/myspell"), QStringLiteral("/usr/share/myspell/dicts")};
}
