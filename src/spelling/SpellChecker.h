#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>

// One Hunspell dictionary and the user's own word list. Without a dictionary every word counts as
// correct and nothing is suggested.
class SpellChecker
{
public:
    // Looks for "<locale>.aff/.dic" in folders, then any dictionary of the same language, then en_US.
    // Words added by the user go to (and are read from) personalListPath, one per line; empty: none.
    SpellChecker(const QString& locale, const QStringList& folders, const QString& personalListPath);
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    bool hasDictionary() const { return m_engine != nullptr; }
    // The dictionary in use, e.g. "en_US"; empty when there is none.
    QString dictionaryName() const { return m_dictionaryName; }

    bool isCorrect(QStringView word) const;
    // At most `limit` replacements, best first.
    QStringList suggestions(QStringView word, int limit = 5) const;
    // Accepts word from now on and keeps it in the personal list, which is replaced whole (a link at its name
    // is replaced by the file); false when it could not be written, with error saying why.
    bool addToPersonalList(const QString& word, QString* error = nullptr);
    const QString& personalListPath() const { return m_personalListPath; }

private:
    struct Engine;
    std::unique_ptr<Engine> m_engine;
    QString m_dictionaryName;
    QString m_personalListPath;
    mutable QHash<QString, bool> m_verdicts;
};

// Where the system keeps its Hunspell dictionaries.
QStringList systemDictionaryFolders();
