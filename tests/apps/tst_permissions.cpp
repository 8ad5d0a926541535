// The command line run as an ordinary user where a folder or a file does not let it write or read: the
// superuser, as which the tests run, passes every permission check, so the program is started under
// the unprivileged user "nobody". Each refusal exits non-zero, names the file or folder and the
// permission, and leaves the data and the target folder as they were.

#include "CliRunner.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The four data files that digestOf fingerprints; a refused command must leave each of them with
// the same bytes it had.
const QStringList kDataFiles = {QStringLiteral("VTC.mdb"), QStringLiteral("VTR.mdb"), QStringLiteral("VTK.mdb"),
                                QStringLiteral("ZMSTF.mdb")};

// Hashes each file's name and then its contents, in the fixed order of kDataFiles. A file that
// cannot be opened adds only its name, so losing a file with content still changes the result.
QByteArray digestOf(const QString &dir)
{
    QCryptographicHash h(QCryptographicHash::Md5);
    for (const QString &f : kDataFiles) {
        QFile in(dir + u'/' + f);
        h.addData(f.toUtf8());
        if (in.open(QIODevice::ReadOnly))
            h.addData(in.readAll());
    }
    return h.result();
}

// Every entry is listed, hidden ones included, and sorted by name. Two listings are equal only
// when nothing was added, removed or renamed, so a file left behind by a refused write shows up.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Gives the test tree to the user. The root is changed with chown, and each entry below it with
// lchown, so a symbolic link changes its own owner rather than its target's. Returns false at the
// first failure and leaves the rest unchanged.
bool chownTree(const QString &root, uid_t uid, gid_t gid)
{
    if (::chown(QFile::encodeName(root).constData(), uid, gid) != 0)
        return false;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        if (::lchown(QFile::encodeName(it.next()).constData(), uid, gid) != 0)
            return false;
    return true;
}

// Returns true only when chmod succeeds.
bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

} // namespace

class TestPermissions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void refusedWithTheCause_data();
    void refusedWithTheCause();

private:
    // Runs vortana as the unprivileged user.
    CliResult runAsUser(const QStringList &args);

    // Root of every path below. After initTestCase the user owns everything in it.
    QTemporaryDir m_tmp;
    QString m_data;
    QString m_out;
    QString m_backup;
    QString m_foodFile;
    QString m_setMenuFile;
    // Taken from the "nobody" entry of the user database in initTestCase; 0 until then.
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    QStringList m_switch; // the program and its arguments that start a command as the user
};

// Builds the command m_switch, then the vortana next to the test binary, then args. With setpriv
// this runs: setpriv --reuid=N --regid=N --clear-groups -- <dir>/vortana --data <tmp>/data info.
CliResult TestPermissions::runAsUser(const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A home the user may write (settings), no data folder from the environment.
    env.insert(QStringLiteral("HOME"), m_tmp.path() + QStringLiteral("/home"));
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.remove(QStringLiteral("VORTANA_DATA_DIR"));
    // Turns off AddressSanitizer leak reports in sanitizer builds, so they cannot add to the
    // child's error output.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    p.setProcessEnvironment(env);
    p.setProgram(m_switch.first());
    p.setArguments(m_switch.mid(1) + QStringList{QCoreApplication::applicationDirPath() + QStringLiteral("/vortana")}
                   + args);
    p.start();
    // Closing the child's standard input means a prompt gets end of input instead of waiting.
    p.closeWriteChannel();
    return finishCli(p);
}

void TestPermissions::initTestCase()
{
    // Only the superuser can start a process under another user's id, and only an unprivileged run
    // can be refused by a mode.
    if (geteuid() != 0)
        QSKIP("starting the program as another user needs the superuser; as an ordinary user the permission "
              "cases are those of tst_fileerrors");
    const passwd *pw = getpwnam("nobody");
    if (!pw)
        QSKIP("no user \"nobody\" to run the program as");
    m_uid = pw->pw_uid;
    m_gid = pw->pw_gid;
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    const QString runuser = QStandardPaths::findExecutable(QStringLiteral("runuser"));
    // setpriv is preferred: it sets the real and effective ids and clears the supplementary
    // groups, so no group of the superuser grants access. runuser switches by user name instead.
    if (!setpriv.isEmpty())
        m_switch = {setpriv, QStringLiteral("--reuid=%1").arg(m_uid), QStringLiteral("--regid=%1").arg(m_gid),
                    QStringLiteral("--clear-groups"), QStringLiteral("--")};
    else if (!runuser.isEmpty())
        m_switch = {runuser, QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--")};
    else
        QSKIP("neither setpriv nor runuser is installed: the program cannot be started as another user");

    m_data = m_tmp.path() + QStringLiteral("/data");
    m_out = m_tmp.path() + QStringLiteral("/out");
    m_backup = m_tmp.path() + QStringLiteral("/b.VTB");
    // The output folder and the home are made before the ownership change, so the user owns them
    // as well.
    QVERIFY(QDir().mkpath(m_out));
    QVERIFY(QDir().mkpath(m_tmp.path() + QStringLiteral("/home")));
    const QStringList data = {QStringLiteral("--data"), m_data};
    // These set-up commands run as the superuser through runCli. They create the data, a food and
    // a set menu, export both into the test root and write the backup. These are the files and
    // folders the rows later close.
    for (const QStringList &cmd : QList<QStringList>{
             {QStringLiteral("init")},
             {QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("ごはん"), QStringLiteral("--servings"),
              QStringLiteral("1"), QStringLiteral("--base"), QStringLiteral("100"), QStringLiteral("--line"),
              QStringLiteral("01088:150")},
             {QStringLiteral("setlib"), QStringLiteral("new"), QStringLiteral("昼食")},
             {QStringLiteral("setlib"), QStringLiteral("add"), QStringLiteral("15"), QStringLiteral("15")},
             {QStringLiteral("foodlib"), QStringLiteral("export"), QStringLiteral("15"), QStringLiteral("--to"), m_tmp.path()},
             {QStringLiteral("setlib"), QStringLiteral("export"), QStringLiteral("15"), QStringLiteral("--to"), m_tmp.path()},
             {QStringLiteral("backup"), m_backup},
         }) {
        const CliResult r = runCli(data + cmd);
        QVERIFY2(r.exitCode == 0, r.err.constData());
    }
    // The exported file names come from the names given to "foodlib new" and "setlib new" above.
    m_foodFile = m_tmp.path() + QStringLiteral("/ごはん.VTF");
    m_setMenuFile = m_tmp.path() + QStringLiteral("/昼食.VTS");
    QVERIFY(QFile::exists(m_foodFile) && QFile::exists(m_setMenuFile));
    QVERIFY(chownTree(m_tmp.path(), m_uid, m_gid));
    // Mode 0755 lets every user list and enter the root, whatever mode the folder was created
    // with.
    QVERIFY(setMode(m_tmp.path(), 0755));

    // Everything the user needs on the way to the program must be open to it.
    const CliResult probe = runAsUser({QStringLiteral("--data"), m_data, QStringLiteral("info")});
    // An ancestor of the temporary folder that is closed to other users would fail every row for a
    // reason that has nothing to do with the test, so the test skips instead.
    if (probe.exitCode != 0)
        QSKIP(qPrintable(QStringLiteral("the program cannot run as \"nobody\" here (its folders closed to other users?): ")
                         + QString::fromUtf8(probe.err)));
}

void TestPermissions::refusedWithTheCause_data()
{
    QTest::addColumn<QString>("closed");   // relative to the test folder
    QTest::addColumn<int>("mode");         // given to it for the run
    QTest::addColumn<QStringList>("args"); // "{out}", "{backup}", "{food}", "{setmenu}" are replaced
    QTest::addColumn<QString>("named");    // what the message names, relative to the test folder

    const QStringList newFood = {QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("みそ汁"),
                                 QStringLiteral("--servings"), QStringLiteral("2"), QStringLiteral("--base"),
                                 QStringLiteral("150"), QStringLiteral("--line"), QStringLiteral("17045:24")};
    // Mode 0555 takes write away from a folder, 0444 makes a file read-only, and mode 0 takes read
    // away from a file. The data folder is named with a trailing slash, "data/".
    QTest::newRow("data folder not writable") << "data" << 0555 << newFood << "data/";
    QTest::newRow("food data file read-only") << "data/VTR.mdb" << 0444 << newFood << "data/VTR.mdb";
    QTest::newRow("set-menu data file read-only")
        << "data/VTK.mdb" << 0444 << QStringList{QStringLiteral("setlib"), QStringLiteral("new"), QStringLiteral("夕食")}
        << "data/VTK.mdb";
    QTest::newRow("backup into a closed folder")
        << "out" << 0555 << QStringList{QStringLiteral("backup"), QStringLiteral("{out}/b.VTB")} << "out/b.VTB";
    QTest::newRow("food export into a closed folder")
        << "out" << 0555
        << QStringList{QStringLiteral("foodlib"), QStringLiteral("export"), QStringLiteral("15"), QStringLiteral("--to"),
                       QStringLiteral("{out}")}
        << "out/ごはん.VTF";
    QTest::newRow("set-menu export into a closed folder")
        << "out" << 0555
        << QStringList{QStringLiteral("setlib"), QStringLiteral("export"), QStringLiteral("15"), QStringLiteral("--to"),
                       QStringLiteral("{out}")}
        << "out/昼食.VTS";
    QTest::newRow("restore from an unreadable backup")
        << "b.VTB" << 0 << QStringList{QStringLiteral("restore"), QStringLiteral("{backup}")} << "b.VTB";
    QTest::newRow("import of an unreadable food file")
        << "ごはん.VTF" << 0 << QStringList{QStringLiteral("foodlib"), QStringLiteral("import"), QStringLiteral("{food}")}
        << "ごはん.VTF";
    QTest::newRow("import of an unreadable set-menu file")
        << "昼食.VTS" << 0 << QStringList{QStringLiteral("setlib"), QStringLiteral("import"), QStringLiteral("{setmenu}")}
        << "昼食.VTS";
}

void TestPermissions::refusedWithTheCause()
{
    QFETCH(QString, closed);
    QFETCH(int, mode);
    QFETCH(QStringList, args);
    QFETCH(QString, named);

    QStringList argv = {QStringLiteral("--data"), m_data};
    // a is a copy, so replacing placeholders never changes the row's own list. For example,
    // "{out}/b.VTB" becomes "<tmp>/out/b.VTB".
    for (QString a : std::as_const(args))
        argv.append(a.replace(QStringLiteral("{out}"), m_out)
                        .replace(QStringLiteral("{backup}"), m_backup)
                        .replace(QStringLiteral("{food}"), m_foodFile)
                        .replace(QStringLiteral("{setmenu}"), m_setMenuFile));
    const QString path = m_tmp.path() + u'/' + closed;
    // The snapshots are taken by this superuser process, which can still read the file that the
    // row is about to close.
    const QByteArray dataBefore = digestOf(m_data);
    const QStringList folderBefore = entries(m_data);
    const QStringList outBefore = entries(m_out);
    struct stat st {};
    // Keeps the original mode so it can be restored.
    QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
    QVERIFY(setMode(path, mode_t(mode)));
    const CliResult r = runAsUser(argv);
    // The mode is restored right after the run, before any check. A failing QVERIFY therefore
    // cannot leave the path closed for the following rows. The 07777 mask drops the file-type bits
    // that stat reports.
    QVERIFY(setMode(path, st.st_mode & 07777));

    const QString err = QString::fromUtf8(r.err);
    QVERIFY2(r.exitCode > 0, qPrintable(err));
    // The expected name is the full path, for example "<tmp>/out/b.VTB", written with native
    // separators.
    QVERIFY2(err.contains(QDir::toNativeSeparators(m_tmp.path() + u'/' + named)), qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("no permission to write or read here (Permission denied)")), qPrintable(err));
    // The refusal must be reported as a missing permission, not as the database's own read-only
    // error text.
    QVERIFY2(!err.contains(QStringLiteral("readonly database")), qPrintable(err));
    QCOMPARE(digestOf(m_data), dataBefore);
    QCOMPARE(entries(m_data), folderBefore);
    QCOMPARE(entries(m_out), outBefore);
    // The data refused nothing of its own: the same write works once the permission is back.
    if (closed.startsWith(QStringLiteral("data"))) {
        // This rerun does change the data. Each later row still takes its own snapshot before
        // closing anything, so its comparisons remain valid.
        const CliResult again = runAsUser(argv);
        QVERIFY2(again.exitCode == 0, again.err.constData());
    }
}

QTEST_GUILESS_MAIN(TestPermissions)
#include "tst_permissions.moc"
