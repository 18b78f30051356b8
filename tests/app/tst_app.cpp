#include "FakePlatform.h"
#include "app/App.h"
#include "app/QtTranslations.h"
#include "state/ModuleState.h"
#include "state/ShutterSound.h"
#include "support/PrivateHome.h"
#include "ui/main/Window1.h"
#include "ui/windows/SingleWindow.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSoundEffect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

class AppTest : public QObject
{
    Q_OBJECT

private slots:

    void shutterSoundIsLookedForOnce_data()
    {
        QTest::addColumn<bool>("withFolder");
        QTest::addColumn<QByteArray>("wav");
        QTest::addColumn<bool>("present");
        QTest::newRow("no resources folder") << false << QByteArray() << false;
        QTest::newRow("folder without the file") << true << QByteArray() << false;
        QTest::newRow("file that is no sound") << true << QByteArray("not a wave file") << false;
        QFile real(QStringLiteral(QB_SHUTTER_WAV));
        QVERIFY(real.open(QIODevice::ReadOnly));
        QTest::newRow("the shutter sound") << true << real.readAll() << true;
    }
    void shutterSoundIsLookedForOnce()
    {
        QFETCH(bool, withFolder);
        QFETCH(QByteArray, wav);
        QFETCH(bool, present);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Resources"));
        if (withFolder) {
            QVERIFY(QDir().mkpath(folder));
        }
        if (!wav.isEmpty()) {
            QFile f(QDir(folder).filePath(QStringLiteral("Shutter.wav")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(wav);
        }
        resetShutterSound(folder);
        QCOMPARE(ShutterSound() != nullptr, present);
        QCOMPARE(ShutterSound() != nullptr, present);
        QCOMPARE(shutterSoundLookups(), 1);
        resetShutterSound();
    }

    void resourcesFolderIsBesideTheExecutablesFolder()
    {
        resetShutterSound();
        QDir expected(QCoreApplication::applicationDirPath());
        expected.cdUp();
        QCOMPARE(resourcesFolder(), expected.filePath(QStringLiteral("Resources")));
    }

    void standardButtonsSpeakTheLocalesLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("save");
        QTest::newRow("German") << "de_DE" << true << "Abbrechen"
                                << "Speichern";
        QTest::newRow("Austrian German") << "de_AT" << true << "Abbrechen"
                                         << "Speichern";
        QTest::newRow("French") << "fr_FR" << true << "Annuler"
                                << "Enregistrer";
        QTest::newRow("Brazilian Portuguese") << "pt_BR" << true << "Cancelar"
                                              << "Salvar";
        QTest::newRow("no Qt translation") << "sw_KE" << false << "Cancel"
                                           << "Save";
        QTest::newRow("C") << "C" << false << "Cancel"
                           << "Save";
    }
    void standardButtonsSpeakTheLocalesLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(bool, installed);
        QFETCH(QString, cancel);
        QFETCH(QString, save);
        auto removeTranslations = [] {
            for (QTranslator* t : qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly)) {
                QCoreApplication::removeTranslator(t);
                delete t;
            }
        };
        removeTranslations();
        QCOMPARE(installQtTranslations(*qApp, QLocale(locale)), installed);
        QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text().remove(u'&'), cancel);
        QCOMPARE(box.button(QDialogButtonBox::Save)->text().remove(u'&'), save);
        removeTranslations();
        QDialogButtonBox english(QDialogButtonBox::Cancel);
        QCOMPARE(english.button(QDialogButtonBox::Cancel)->text().remove(u'&'), QStringLiteral("Cancel"));
    }

    void printListOfBooksIsTheApplicationsCommand()
    {
        FakePlatform fake;
        auto* app = static_cast<App*>(QCoreApplication::instance());
        QCOMPARE(app->commands().names(), QStringList{QStringLiteral("FilePrintListofBooks")});
        QVERIFY(app->commands().run(QStringLiteral("FilePrintListofBooks")));
        QCOMPARE(fake.printDialogs, 1);
        closeWindow<Window1>();
    }
};

int main(int argc, char** argv)
{
    PrivateHome home;
    resetModuleState();
    App app(argc, argv);
    if (app.claimPreferencesFolder() >= 0) {
        return 2;
    }
    app.attachMenuHandlers();
    Window1::setQuitRequest([] {});
    AppTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app.moc"
