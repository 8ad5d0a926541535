/*
 * Ends or pauses the process at named points for crash tests, each driven by an environment
 * variable read once. target() splits the kill variable into a point name and a pass count, and
 * at() counts the matching passes in g_passes, exiting on the n-th. For SQLite-level points,
 * installSqliteHooks() registers a default VFS wrapping the real one: hOpen and hDelete track
 * whether a super-journal exists, and hSync calls at() after each main database file is synced
 * while it does.
 */
#include "core/VTTestKill.h"

#include <QByteArray>
#include <QtGlobal>

#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

struct Target
{
    QByteArray point;
    int n = 1;
};

const Target &target()
{
    // Parsed on first use only: "swap-rename:2" gives point "swap-rename" and n 2, a bare
    // "swap-rename" keeps n 1, and a count of 0 or one toInt cannot read becomes 1 through qMax.
    static const Target t = [] {
        Target r;
        const QByteArray v = qgetenv("VORTANA_TEST_KILL_AT");
        const qsizetype colon = v.indexOf(':');
        r.point = colon < 0 ? v : v.left(colon);
        if (colon >= 0)
            r.n = qMax(1, v.mid(colon + 1).toInt());
        return r;
    }();
    return t;
}

std::atomic<int> g_passes{0};

// A wrapper of the default VFS that counts database files synced while a super-journal exists (between
// its creation and its deletion: the middle of a commit over several files).
sqlite3_vfs *g_real = nullptr;
sqlite3_vfs g_vfs;
std::atomic<bool> g_superJournal{false};

// SQLite allocates szOsFile bytes per open file, set in installSqliteHooks to this struct plus the
// real VFS's size, so the real file lives right after it; base must stay first for the casts
// between sqlite3_file and HookFile.
struct HookFile
{
    sqlite3_file base;
    sqlite3_file *real;
    int flags;
};

sqlite3_file *realOf(sqlite3_file *f)
{
    return reinterpret_cast<HookFile *>(f)->real;
}

int hClose(sqlite3_file *f)
{
    // The real file can be left without methods when its open failed; then there is nothing to
    // close.
    sqlite3_file *r = realOf(f);
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
int hRead(sqlite3_file *f, void *b, int n, sqlite3_int64 o) { return realOf(f)->pMethods->xRead(realOf(f), b, n, o); }
int hWrite(sqlite3_file *f, const void *b, int n, sqlite3_int64 o) { return realOf(f)->pMethods->xWrite(realOf(f), b, n, o); }
int hTruncate(sqlite3_file *f, sqlite3_int64 s) { return realOf(f)->pMethods->xTruncate(realOf(f), s); }
int hSync(sqlite3_file *f, int flags)
{
    const int rc = realOf(f)->pMethods->xSync(realOf(f), flags);
    // Only main database files count, and only between a super-journal's open and its deletion, so
    // a commit over one file passes no point.
    if (rc == SQLITE_OK && (reinterpret_cast<HookFile *>(f)->flags & SQLITE_OPEN_MAIN_DB) && g_superJournal.load())
        VTTestKill::at("commit-file-synced");
    return rc;
}
int hFileSize(sqlite3_file *f, sqlite3_int64 *s) { return realOf(f)->pMethods->xFileSize(realOf(f), s); }
int hLock(sqlite3_file *f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); }
int hUnlock(sqlite3_file *f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); }
int hCheckReservedLock(sqlite3_file *f, int *r) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), r); }
int hFileControl(sqlite3_file *f, int op, void *a) { return realOf(f)->pMethods->xFileControl(realOf(f), op, a); }
int hSectorSize(sqlite3_file *f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int hDeviceCharacteristics(sqlite3_file *f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
int hShmMap(sqlite3_file *f, int i, int s, int e, void volatile **p) { return realOf(f)->pMethods->xShmMap(realOf(f), i, s, e, p); }
int hShmLock(sqlite3_file *f, int o, int n, int fl) { return realOf(f)->pMethods->xShmLock(realOf(f), o, n, fl); }
void hShmBarrier(sqlite3_file *f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int hShmUnmap(sqlite3_file *f, int d) { return realOf(f)->pMethods->xShmUnmap(realOf(f), d); }
int hFetch(sqlite3_file *f, sqlite3_int64 o, int n, void **p) { return realOf(f)->pMethods->xFetch(realOf(f), o, n, p); }
int hUnfetch(sqlite3_file *f, sqlite3_int64 o, void *p) { return realOf(f)->pMethods->xUnfetch(realOf(f), o, p); }

const sqlite3_io_methods g_methods = {
    3, hClose, hRead, hWrite, hTruncate, hSync, hFileSize, hLock, hUnlock, hCheckReservedLock, hFileControl,
    hSectorSize, hDeviceCharacteristics, hShmMap, hShmLock, hShmBarrier, hShmUnmap, hFetch, hUnfetch,
};

int hOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    // The real file's storage begins just after the HookFile in the same block; a file whose real
    // open left no methods gets none from the wrapper either.
    auto *h = reinterpret_cast<HookFile *>(f);
    h->real = reinterpret_cast<sqlite3_file *>(h + 1);
    h->flags = flags;
    h->base.pMethods = nullptr;
    const int rc = g_real->xOpen(g_real, name, h->real, flags, outFlags);
    if (h->real->pMethods)
        h->base.pMethods = &g_methods;
    if (rc == SQLITE_OK && (flags & SQLITE_OPEN_SUPER_JOURNAL))
        g_superJournal = true;
    return rc;
}

int hDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    const int rc = g_real->xDelete(g_real, name, syncDir);
    // SQLite's super-journal names contain "-mj"; deleting one ends the commit over several files,
    // and the sync points stop.
    if (name && std::strstr(name, "-mj"))
        g_superJournal = false;
    return rc;
}

} // namespace

void VTTestKill::at(const char *point)
{
    static const QByteArray hold = qgetenv("VORTANA_TEST_HOLD_AT");
    // Holding comes before the kill check, so when both variables name the same point the process
    // first waits, then ends.
    if (!hold.isEmpty() && hold == point) {
        std::printf("held %s\n", point);
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
    }
    const Target &t = target();
    if (t.point.isEmpty() || t.point != point)
        return;
    // Only the n-th pass exits; with ":2" the first matching pass returns.
    if (++g_passes == t.n)
        _exit(137);
}

void VTTestKill::installSqliteHooks()
{
    if (!target().point.startsWith("commit-") || g_real)
        return;
    sqlite3_initialize();
    g_real = sqlite3_vfs_find(nullptr);
    if (!g_real)
        return;
    // The copy keeps every other method of the default VFS; only open and delete are replaced, and
    // each file gets room for a HookFile in front of the real one.
    g_vfs = *g_real;
    g_vfs.iVersion = qMin(g_real->iVersion, 3);
    g_vfs.szOsFile = int(sizeof(HookFile)) + g_real->szOsFile;
    // Registered as the default below, so connections that name no VFS go through hOpen.
    g_vfs.zName = "vortana-test-kill";
    g_vfs.xOpen = hOpen;
    g_vfs.xDelete = hDelete;
    // Every other method of the default VFS takes its own pointer and ignores it; they are copied as they are.
    sqlite3_vfs_register(&g_vfs, 1);
}
