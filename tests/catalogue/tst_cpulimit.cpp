/*
 * Checks the processor count that cgroupCpuLimit derives from a control-group tree and the text of
 * a process's own group list. A table row holds that text, the files to lay out and the expected
 * count, with 0 standing for no limit. The test builds the files in a fresh temporary folder for
 * each row and passes the folder as the root, so rows share nothing.
 */
#include "catalogue/CpuLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Writes "path=text" pairs under root, making the folders on the way.
void writeFiles(const QString& root, const QStringList& files)
{
    for (const QString& f : files) {
        // The first '=' ends the path, so a path here can't hold one, though the text after it
        // can.
        const qsizetype at = f.indexOf('=');
        const QString path = root + '/' + f.left(at);
        // A failed QVERIFY returns from this helper alone; the failure is still recorded against
        // the running row.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The file closes as it leaves scope at the end of the turn, so its text is on disk before
        // the limit is read.
        out.write(f.mid(at + 1).toUtf8());
    }
}
} // namespace

class TestCpuLimit : public QObject
{
    Q_OBJECT
private slots:
    void limitOfTheGroup_data();
    void limitOfTheGroup();
};

void TestCpuLimit::limitOfTheGroup_data()
{
    QTest::addColumn<QString>("selfCgroup");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<unsigned>("limit");

    QTest::newRow("v2, two processors") << "0::/user.slice/app\n"
                                        << QStringList{"user.slice/app/cpu.max=200000 100000\n"} << 2u;
    // 150000 of every 100000 is one and a half processors, and the expected count is whole, so 2.
    QTest::newRow("v2, a part of one rounds up") << "0::/app\n"
                                                 << QStringList{"app/cpu.max=150000 100000\n"} << 2u;
    QTest::newRow("v2, no limit") << "0::/app\n" << QStringList{"app/cpu.max=max 100000\n"} << 0u;
    // The inner group sets no limit, but its parent's 100000 / 100000 = 1 binds it as well.
    QTest::newRow("v2, the parent's limit holds")
        << "0::/outer/inner\n"
        << QStringList{"outer/cpu.max=100000 100000\n", "outer/inner/cpu.max=max 100000\n"} << 1u;
    // The outer group allows 4 and the inner one 3; the tighter limit wins.
    QTest::newRow("v2, the smaller of two")
        << "0::/outer/inner\n"
        << QStringList{"outer/cpu.max=400000 100000\n", "outer/inner/cpu.max=300000 100000\n"} << 3u;
    QTest::newRow("v2, the root group") << "0::/\n" << QStringList{} << 0u;
    // The folder bears the whole controller list, "cpu,cpuacct", as its name. 300000 / 100000
    // gives 3.
    QTest::newRow("v1, cpu and cpuacct together") << "4:cpu,cpuacct:/grp\n3:memory:/grp\n"
                                                  << QStringList{"cpu,cpuacct/grp/cpu.cfs_quota_us=300000\n",
                                                                 "cpu,cpuacct/grp/cpu.cfs_period_us=100000\n"}
                                                  << 3u;
    QTest::newRow("v1, no quota") << "1:cpu:/\n"
                                  << QStringList{"cpu/cpu.cfs_quota_us=-1\n",
                                                 "cpu/cpu.cfs_period_us=100000\n"}
                                  << 0u;
    // A quota below the memory controller must not count, as the group list names no cpu
    // controller.
    QTest::newRow("v1, a memory group only") << "4:memory:/grp\n"
                                             << QStringList{"memory/grp/cpu.cfs_quota_us=100000\n"} << 0u;
    QTest::newRow("no files") << "0::/app\n1:cpu:/app\n" << QStringList{} << 0u;
    QTest::newRow("nonsense in the files") << "0::/app\n" << QStringList{"app/cpu.max=lots\n"} << 0u;
    // The file does exist at escape/ below the root, so dropping the ".." and reading on would
    // give 1 instead of 0.
    QTest::newRow("a path that climbs out") << "0::/../escape\n"
                                            << QStringList{"escape/cpu.max=100000 100000\n"} << 0u;
    QTest::newRow("nonsense in /proc/self/cgroup") << "nothing here" << QStringList{} << 0u;
}

void TestCpuLimit::limitOfTheGroup()
{
    QFETCH(QString, selfCgroup);
    QFETCH(QStringList, files);
    QFETCH(unsigned, limit);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    writeFiles(root.path(), files);
    QCOMPARE(cgroupCpuLimit(root.path().toStdString(), selfCgroup.toStdString()), limit);
}

QTEST_GUILESS_MAIN(TestCpuLimit)
#include "tst_cpulimit.moc"
