/*
 * Holds the state of one command run, opens the data folder step by step and formats failure
 * lines. The constructor records the data folder in a file-scope variable so that cliFail can name
 * an unwritable folder without being given a context. openSession checks the folder's state and
 * lock, then builds the log, the application object, the main connection and the nutrient
 * catalogue, stopping with a message at the first step that fails. The destructor releases these
 * in reverse order, clearing the catalogue singleton before the application object goes. The take
 * helpers remove options from args, leaving the positional arguments.
 */
#include "CliContext.h"

#include "core/TNutritionPropertys.h"
#include "core/TVortana.h"
#include "core/VTDataFolder.h"
#include "core/VTDataLock.h"
#include "core/VTErr.h"
#include "core/VTFileError.h"
#include "core/VTSettings.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {
// The data folder of the running command, for the failure line.
QString g_dataDir;
} // namespace

int cliFail(const QString &message, int code)
{
    QString line = message;
    // SQLite says only "attempt to write a readonly database": name the file or folder that is not
    // writable, and why.
    const qsizetype ro = line.indexOf(QStringLiteral("attempt to write a readonly database"));
    // Everything before the SQLite text is kept and the cause replaces the rest; when
    // describeUnwritable finds nothing, the line is left as it was.
    if (ro >= 0 && !g_dataDir.isEmpty()) {
        const QString cause = VTFileError::describeUnwritable(g_dataDir, VTDataFolder::dataFiles());
        if (!cause.isEmpty())
            line = line.left(ro) + cause;
    }
    // Line breaks are flattened so each failure is exactly one line on standard error.
    line.replace(u'\n', u' ').replace(u'\r', u' ');
    fprintf(stderr, "vortana: %s\n", line.toUtf8().constData());
    return code;
}

CliContext::CliContext(const QString &dataDir_, bool json_, const QStringList &args_, VTDataLock *lock)
    : dataDir(dataDir_)
    , json(json_)
    , args(args_)
    , out(json_)
    , m_lock(lock)
{
    // The most recently constructed context decides which folder cliFail names.
    g_dataDir = dataDir;
}

CliContext::~CliContext()
{
    m_catalogue.reset();
    TNutritionPropertys::setInstance(nullptr);
    m_app.reset();
    m_log.reset();
}

VTConnection *CliContext::con() const
{
    // Null until openSession has created the application object.
    return m_app ? m_app->RWCon() : nullptr;
}

bool CliContext::openSession(QString *error)
{
    QStringList missing;
    const VTDataFolder::State st = VTDataFolder::state(dataDir, &missing);
    // With a server configured, a folder that is not fully initialised may still open; a missing
    // folder is refused either way.
    const bool server = !VTSettings::activeServer().isEmpty();
    if (st == VTDataFolder::Missing) {
        *error = QStringLiteral("%1: no such data folder").arg(QDir::toNativeSeparators(dataDir));
        return false;
    }
    if (st != VTDataFolder::Initialised && !server) {
        *error = QStringLiteral("%1: not a data folder (missing %2); run 'vortana init'")
                     .arg(QDir::toNativeSeparators(dataDir), missing.join(QStringLiteral(", ")));
        return false;
    }
    // The lock provides the run folder handed to TVortana below, so nothing is built without it.
    if (!m_lock || !m_lock->isLocked()) {
        *error = QStringLiteral("%1: the data folder is not locked for this run").arg(QDir::toNativeSeparators(dataDir));
        return false;
    }
    m_log = std::make_unique<VTErr>(dataDir + u'/', false);
    m_app = std::make_unique<TVortana>(QCoreApplication::applicationFilePath(), TVortana::MainProgram, dataDir,
                                       m_lock->runDir());
    if (!m_app->constructed()) {
        *error = m_app->constructError();
        return false;
    }
    if (!m_app->ClearWorks()) {
        *error = QStringLiteral("%1: the database templates of the data folder cannot be copied")
                     .arg(QDir::toNativeSeparators(dataDir));
        return false;
    }
    if (!m_app->OpenDummy()) {
        *error = m_app->lastError();
        return false;
    }
    // With no linked database there is nothing to connect to, so this is refused before
    // CreateConnection.
    if (m_app->LinkDBCnt() == 0) {
        *error = QStringLiteral("%1: the catalogue VTTables.mdb names no data database").arg(QDir::toNativeSeparators(dataDir));
        return false;
    }
    if (!m_app->CreateConnection()) {
        *error = m_app->lastError();
        return false;
    }
    m_app->CloseDummy();
    // The catalogue reads through the read-only connection; an empty catalogue counts as
    // unreadable.
    m_catalogue = std::make_unique<TNutritionPropertys>(m_app->ROCon()->db());
    if (!m_catalogue->loaded() || m_catalogue->Count() == 0) {
        *error = QStringLiteral("%1: the nutrient catalogue cannot be read").arg(QDir::toNativeSeparators(dataDir));
        return false;
    }
    // The singleton is set only after both checks pass, so it never points at a catalogue that
    // failed to load.
    TNutritionPropertys::setInstance(m_catalogue.get());
    m_app->LoadCalcBaseSeting();
    return true;
}

QString CliContext::takeOption(const QString &name, const QString &fallback)
{
    // Only the first occurrence is taken, e.g. args {"--parent","5","x"} gives "5" and leaves
    // {"x"}; a name that ends args has no value, so fallback is returned and the name stays in
    // args.
    const qsizetype i = args.indexOf(name);
    if (i < 0 || i + 1 >= args.size())
        return fallback;
    const QString v = args[i + 1];
    args.remove(i, 2);
    return v;
}

QStringList CliContext::takeOptions(const QString &name)
{
    QStringList values;
    // indexOf finds the first remaining occurrence each time, so "--tag a --tag b" gives {"a","b"}
    // in that order.
    for (;;) {
        const qsizetype i = args.indexOf(name);
        if (i < 0 || i + 1 >= args.size())
            return values;
        values.append(args[i + 1]);
        args.remove(i, 2);
    }
}

bool CliContext::takeFlag(const QString &name)
{
    // Every occurrence is removed, so a repeated flag counts once.
    return args.removeAll(name) > 0;
}
