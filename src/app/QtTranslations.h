#pragma once

#include <QLocale>

class QCoreApplication;

// Installs Qt's own translations for locale into app, so the standard dialogs and buttons speak the
// user's language; the program's own texts are not in them and stay as they are. Returns false when
// Qt has no translation for that language (the dialogs then stay English).
bool installQtTranslations(QCoreApplication& app, const QLocale& locale);
