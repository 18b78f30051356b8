#pragma once

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

// A temporary folder as HOME, with Qt's test locations, while it lives: the test then shares no file with
// the person running it, nor with the tests that run beside it.
class PrivateHome
{
public:
    PrivateHome()
    {
        if (m_folder.isValid()) {
            qputenv("HOME", QFile::encodeName(m_folder.path()));
        }
        QStandardPaths::setTestModeEnabled(true);
    }
    bool isValid() const { return m_folder.isValid(); }

private:
    QTemporaryDir m_folder;
};
