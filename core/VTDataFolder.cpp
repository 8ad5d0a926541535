/*
 * Describes and builds a data folder from shipped template databases. dataFiles names the data
 * databases, and templateFiles puts three more shipped files in front of them. state sorts a
 * folder by which of those files exist, and initialise acts on that result. An initialised folder
 * only gets its log back, and a partial one is refused. A missing or empty folder is filled from
 * templateDir: files are copied under ".part" names, renamed, the log is created, and the links
 * are prepared through TVTForUpdater. Any failure removes what this call added.
 */
#include "core/VTDataFolder.h"

#include "core/TVTForUpdater.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QStringList VTDataFolder::dataFiles()
{
    // The order matters: callers handle the data databases in this sequence.
    return {QStringLiteral("VTC.mdb"), QStringLiteral("VTR.mdb"), QStringLiteral("VTK.mdb"),
            QStringLiteral("ZMSTF.mdb")};
}

QStringList VTDataFolder::templateFiles()
{
    // Template-only files come first, then the four data files, seven names in all.
    return QStringList{QStringLiteral("Vortan2.mdb"), QStringLiteral("VTWorks2.mdb"), QStringLiteral("VTTables.mdb")}
           + dataFiles();
}

QString VTDataFolder::templateDir()
{
    // Candidates are tried in order, and the first that holds Vortan2.mdb wins.
    QStringList candidates;
    const QString env = qEnvironmentVariable("VORTANA_TEMPLATE_DIR");
    if (!env.isEmpty())
        candidates.append(env);
    // applicationDirPath needs a running application object; without one only the environment
    // variable is tried.
    if (QCoreApplication::instance()) {
        const QString app = QCoreApplication::applicationDirPath();
        candidates.append(app + QStringLiteral("/templates"));
        candidates.append(app + QStringLiteral("/../share/vortana/templates"));
    }
    for (const QString &c : candidates) {
        // Only Vortan2.mdb is checked as the marker; the other template files are not looked for
        // here.
        if (QFileInfo::exists(c + QStringLiteral("/Vortan2.mdb")))
            return QDir::cleanPath(c);
    }
    return QString();
}

VTDataFolder::State VTDataFolder::state(const QString &dir, QStringList *missing)
{
    // A path that is a plain file also counts as Missing, and *missing is then left untouched.
    if (!QFileInfo(dir).isDir())
        return Missing;
    QStringList absent;
    int present = 0;
    // Only data files count towards present. A folder that holds only template-only files
    // therefore still reports Empty.
    for (const QString &f : dataFiles()) {
        if (QFileInfo::exists(dir + u'/' + f))
            ++present;
        else
            absent.append(f);
    }
    // Template-only files can only add to absent. For example, a folder with just VTC.mdb gives
    // present 1 and six absent names, so the result is Partial.
    for (const QString &f : templateFiles()) {
        if (!dataFiles().contains(f) && !QFileInfo::exists(dir + u'/' + f))
            absent.append(f);
    }
    if (missing)
        *missing = absent;
    if (present == 0)
        return Empty;
    return absent.isEmpty() ? Initialised : Partial;
}

VTDataFolder::Result VTDataFolder::initialise(const QString &dirIn)
{
    Result r;
    // Resolved to an absolute, clean path so that messages and file names agree however the caller
    // spelled it.
    const QString dir = QDir::cleanPath(QDir(dirIn).absolutePath());
    QStringList missing;
    const State st = state(dir, &missing);
    if (st == Initialised) {
        // A log that went missing is made again; nothing else is touched.
        const QString log = dir + u'/' + logFileName();
        if (!QFileInfo::exists(log)) {
            QFile f(log);
            if (!f.open(QIODevice::WriteOnly)) {
                r.message = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(log), f.errorString());
                return r;
            }
            r.changed = true;
        }
        r.ok = true;
        r.message = QStringLiteral("%1 is already initialised; nothing was changed").arg(QDir::toNativeSeparators(dir));
        return r;
    }
    // The message names the missing data files when there are any, and otherwise the missing
    // template-only files.
    if (st == Partial) {
        QStringList absentData;
        for (const QString &f : missing)
            if (dataFiles().contains(f))
                absentData.append(f);
        r.message = QStringLiteral("%1 holds part of a data folder (missing: %2); nothing was changed")
                        .arg(QDir::toNativeSeparators(dir), (absentData.isEmpty() ? missing : absentData).join(QStringLiteral(", ")));
        return r;
    }
    const QString templates = templateDir();
    if (templates.isEmpty()) {
        r.message = QStringLiteral("the database templates were not found (set VORTANA_TEMPLATE_DIR)");
        return r;
    }
    // mkpath also succeeds when the folder already exists, which is the Empty case.
    if (!QDir().mkpath(dir)) {
        r.message = QStringLiteral("%1: the folder cannot be created").arg(QDir::toNativeSeparators(dir));
        return r;
    }

    // Copy every template under a temporary name first, then rename: an interrupted copy leaves no
    // file that looks like a database of ours.
    QStringList added;
    // Removes every path in added. That list first holds the ".part" copies, and from the renames
    // onward it holds the final files.
    auto rollback = [&]() {
        for (const QString &f : std::as_const(added))
            QFile::remove(f);
    };
    const QStringList files = templateFiles();
    for (const QString &f : files) {
        const QString part = dir + u'/' + f + QStringLiteral(".part");
        // A leftover ".part" from an interrupted run is cleared, because QFile::copy does not
        // overwrite an existing file.
        QFile::remove(part);
        if (!QFile::copy(templates + u'/' + f, part)) {
            QFile::remove(part);
            rollback();
            r.message = QStringLiteral("%1: cannot write into the folder").arg(QDir::toNativeSeparators(dir));
            return r;
        }
        // The copy is made owner-writable and readable by all, whatever permissions the shipped
        // template carried.
        QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                        | QFileDevice::ReadOther);
        added.append(part);
    }
    QStringList final;
    for (const QString &f : files) {
        const QString target = dir + u'/' + f;
        // QFile::rename does not replace an existing file. A template-only file already lying in
        // an Empty folder is therefore removed first.
        QFile::remove(target);
        if (!QFile::rename(target + QStringLiteral(".part"), target)) {
            rollback();
            // The rollback covers the copies not yet renamed; this loop removes the ones already
            // renamed.
            for (const QString &t : std::as_const(final))
                QFile::remove(t);
            r.message = QStringLiteral("%1: cannot write into the folder").arg(QDir::toNativeSeparators(dir));
            return r;
        }
        // The ".part" no longer exists after the rename, so it leaves the rollback list.
        added.removeAll(target + QStringLiteral(".part"));
        final.append(target);
    }
    // From here a rollback removes the finished database files and, once created, the log.
    added = final;
    const QString log = dir + u'/' + logFileName();
    if (!QFileInfo::exists(log)) {
        QFile lf(log);
        if (!lf.open(QIODevice::WriteOnly)) {
            rollback();
            r.message = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(log), lf.errorString());
            return r;
        }
        added.append(log);
    }

    // What the initialisation program does for a fresh installation: the links in the template.
    {
        TVTForUpdater app(QString(), dir);
        QStringList warnings;
        app.setWarningSink([&warnings](const QString &w) { warnings.append(w); });
        // The && means Linkedchk2 runs only after LinkDummy2 succeeded.
        const bool ok = app.LinkDummy2(false) && app.Linkedchk2(false);
        // Any warning counts as failure, even when both calls returned true.
        if (!ok || !warnings.isEmpty()) {
            const QString why = warnings.isEmpty() ? app.lastError() : warnings.join(QStringLiteral("; "));
            // The connection is closed before rollback so that the files can be removed.
            app.CloseConnection();
            rollback();
            r.message = QStringLiteral("the links could not be prepared: %1").arg(why);
            return r;
        }
    }
    r.ok = true;
    r.changed = true;
    r.message = QStringLiteral("%1 initialised").arg(QDir::toNativeSeparators(dir));
    return r;
}
