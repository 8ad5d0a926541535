/*
 * Keeps one library's document tree in memory: LoadLibrary puts a code-0 root at index 0 of Item,
 * appends the rows of the read view in code order and links each entry to its folder object by
 * folder code. Item holds stored entries and tmpItem unsaved ones; this object owns the objects in
 * both and frees each once. Codes are handed out above every code in memory and in the registry,
 * and Reload swaps in fresh objects only for rows that changed. Deletion first flags a subtree
 * with ControlFlag, then frees documents before the folders left empty.
 */
#include "documents/TVTFiles.h"

#include "core/VTConnection.h"
#include "core/VTErr.h"
#include "core/VTSqlDialect.h"
#include "core/VTTestKill.h"
#include "documents/ClipRecord.h"
#include "documents/VTDbDate.h"
#include "documents/VTSqlName.h"
#include "documents/VTTransaction.h"

#include <QHash>

#include <algorithm>
#include <optional>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
const int kFirstCode = 15;
const QString kNewFolder = QStringLiteral("新しいフォルダ");
} // namespace

TVTFiles::TVTFiles(VTConnection *con, const QString &db, const QString &tbl, const QString &infoTbl, QObject *parent)
    : TVTFiles(con, db, tbl, infoTbl, std::make_unique<TVTFileList>(), parent)
{
}

TVTFiles::TVTFiles(VTConnection *con, const QString &db, const QString &tbl, const QString &infoTbl,
                   std::unique_ptr<TVTFileList> items, QObject *parent)
    : QObject(parent)
    , Item(std::move(items))
    , tmpItem(std::make_unique<TVTFileList>())
    , DBPath(db)
    , TblName(tbl)
    , InfoTbl(infoTbl)
    , m_con(con)
{
}

TVTFiles::~TVTFiles()
{
    // Objects are collected without duplicates before the lists are cleared, so an entry found in
    // both lists is deleted only once.
    QList<TVTFile *> all;
    QSet<TVTFile *> seen;
    for (TVTFileList *list : {Item.get(), tmpItem.get()})
        for (TVTFile *f : *list)
            if (f && !seen.contains(f)) {
                seen.insert(f);
                all.append(f);
            }
    Item->Clear();
    tmpItem->Clear();
    for (TVTFile *f : std::as_const(all))
        delete f;
}

void TVTFiles::setError(const QString &logLine, const QString &detail)
{
    // An empty logLine stores the detail without writing to the log.
    if (!logLine.isEmpty())
        VTErr::log(logLine);
    m_lastError = detail;
}

void TVTFiles::reportRefusal(const QString &message)
{
    m_lastError = message;
    emit operationRefused(message);
}

TFileInfo TVTFiles::TemplateInfo() const
{
    TFileInfo i;
    // FileSys is a non-const pointer, so the const method casts it.
    i.FileSys = const_cast<TVTFiles *>(this);
    i.DBPath = DBPath;
    i.TblName = TblName;
    i.InfoTbl = InfoTbl;
    return i;
}

bool TVTFiles::LoadLibrary()
{
    // LinkParents runs even when the read failed, over whatever rows were read.
    const bool ok = LoadItems(nullptr);
    LinkParents();
    return ok;
}

int TVTFiles::NewCode()
{
    // Codes in memory count as used, the unsaved documents included, even though the registry does
    // not hold them yet.
    QSet<int> used;
    for (TVTFileList *list : {Item.get(), tmpItem.get()})
        for (const TVTFile *f : *list)
            if (f)
                used.insert(f->FileCode());
    if (m_con && VTSqlName::isPlain(InfoTbl)) {
        QSqlQuery q(m_con->db());
        q.setForwardOnly(true);
        if (q.exec(QStringLiteral("SELECT Code FROM %1 WHERE Code >= %2").arg(InfoTbl).arg(kFirstCode))) {
            while (q.next())
                used.insert(q.value(0).toInt());
        } else {
            VTErr::log(QStringLiteral("TVTFiles.NewCode-[") + InfoTbl + QStringLiteral("]Open ERR!"));
        }
    }
    // Smallest free code from 15 upwards: with 15, 16 and 18 taken the loop stops at 17.
    int c = kFirstCode;
    while (used.contains(c))
        ++c;
    VTTestKill::at("new-code");
    return c;
}

void TVTFiles::PrepareRowRead(const QSqlRecord &columns)
{
    m_cols.code = columns.indexOf(QStringLiteral("Code"));
    m_cols.name = columns.indexOf(QStringLiteral("Name"));
    m_cols.date = columns.indexOf(QStringLiteral("Mk_Date"));
    m_cols.type = columns.indexOf(QStringLiteral("Type"));
    m_cols.parent = columns.indexOf(QStringLiteral("Parent"));
}

TVTFile *TVTFiles::ReadRowData(const QSqlQuery &row, const TFileInfo &tmpl)
{
    TFileInfo info = tmpl;
    info.FileSys = this;
    // A missing column reads as -1 here and leaves the value empty or 0.
    const QString name = m_cols.name >= 0 ? row.value(m_cols.name).toString() : QString();
    bool okCode = false, okType = false;
    info.Code = m_cols.code >= 0 ? row.value(m_cols.code).toInt(&okCode) : 0;
    info.FileType = TVTFileType(m_cols.type >= 0 ? row.value(m_cols.type).toInt(&okType) : 0);
    const QVariant parent = m_cols.parent >= 0 ? row.value(m_cols.parent) : QVariant();
    // Code 0 is the root of every library; a stored row cannot be it.
    if (!okCode || !okType || info.Code == 0 || m_cols.parent < 0) {
        VTErr::log(QStringLiteral("TVTFileSystem.ReadRowData-") + name + QStringLiteral("エラー"));
        return nullptr;
    }
    info.Name = name;
    const QDateTime d = m_cols.date >= 0 ? VTDbDate::parse(row.value(m_cols.date)) : QDateTime();
    // An unreadable date keeps the template's date.
    if (d.isValid())
        info.Date = d;
    // A null Parent reads as 0, the root.
    info.ParentCode = parent.toInt();
    info.ObjParent = nullptr;
    info.DBPath = DBPath;
    info.InfoTbl = InfoTbl;
    info.TblName = TblName;
    return CreateItem(info);
}

bool TVTFiles::LoadItems(TVTFile *root, const QString &filter, const QVariantList &binds)
{
    // With no root given, a code-0 root goes in first so that Root() (index 0) finds it.
    if (!root) {
        TFileInfo r = TemplateInfo();
        r.Code = 0;
        r.Name = RootName;
        r.FileType = ftRoot;
        if (TVTFile *created = CreateItem(r))
            Item->Add(created);
    }
    QList<TVTFile *> read;
    // Rows read before a reading error are still added, even though the call returns false.
    const bool ok = readItems(&read, filter, binds);
    for (TVTFile *f : std::as_const(read))
        Item->Add(f);
    return ok;
}

bool TVTFiles::readItems(QList<TVTFile *> *out, const QString &filter, const QVariantList &binds)
{
    const QString openErr = QStringLiteral("TVTFileSystem.LoadItems-[") + TblName + QStringLiteral("]Open ERR!");
    QString sql = itemsSelect();
    if (!m_con || sql.isEmpty()) {
        setError(openErr, QStringLiteral("the library view cannot be opened"));
        return false;
    }
    if (!filter.isEmpty())
        sql += QStringLiteral(" WHERE ") + filter;
    // In code order on both engines (a server hands out an aggregate's rows in no particular order).
    sql += QStringLiteral(" ORDER BY Code");
    // Read again at every opening of a menu or set menu: kept prepared. A server keeps nothing and
    // would take a statement without values as three round trips (prepare, run, free): it goes as it is.
    const bool plain = binds.isEmpty() && VTSqlDialect::isServer(m_con->db());
    std::optional<VTKeptQuery> kept;
    // When the kept query is used this direct query is built on no database and never run.
    QSqlQuery direct(plain ? m_con->db() : QSqlDatabase());
    direct.setForwardOnly(true);
    if (!plain)
        kept.emplace(m_con->db(), sql);
    QSqlQuery &q = plain ? direct : kept->query();
    if (!plain && !kept->isPrepared()) {
        setError(openErr, q.lastError().text());
        return false;
    }
    // Binds go in by position and fill the filter's placeholders in order.
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds.at(i));
    if (!(plain ? q.exec(sql) : q.exec())) {
        setError(openErr, q.lastError().text());
        return false;
    }
    // Column positions are looked up once per result, before the rows are read.
    PrepareRowRead(q.record());
    const TFileInfo tmpl = TemplateInfo();
    while (q.next())
        if (TVTFile *f = ReadRowData(q, tmpl))
            out->append(f);
    // An error after the last row is reported, but the objects read so far stay in out for the
    // caller.
    if (q.lastError().isValid()) {
        setError(QStringLiteral("TVTFileSystem.LoadItems-[") + TblName + QStringLiteral("]Reading ERR!"),
                 q.lastError().text());
        return false;
    }
    return true;
}

bool TVTFiles::Reload()
{
    QList<TVTFile *> read;
    // On failure the partial list is freed and the library in memory stays as it was.
    if (!readItems(&read)) {
        qDeleteAll(read);
        return false;
    }
    QHash<int, TVTFile *> fresh;
    // Two rows with one code keep the first one read; the other object is freed.
    for (TVTFile *f : std::as_const(read)) {
        if (fresh.contains(f->FileCode()))
            delete f;
        else
            fresh.insert(f->FileCode(), f);
    }
    auto inUse = [](const TVTFile *f) { return f->Editing() || f->Form() || f->CalcForm; };
    // Dates as stored: the object of a document this program saved holds the time to the millisecond.
    auto same = [](const TVTFile *a, const TVTFile *b) {
        return a->FileName() == b->FileName() && VTDbDate::text(a->FileDate()) == VTDbDate::text(b->FileDate())
               && a->FolderCode() == b->FolderCode() && a->FileType() == b->FileType();
    };
    // The new list in the old order, then what is new in code order; the root stays first.
    QList<TVTFile *> keep{Root()};
    QList<TVTFile *> gone;
    // Starts at 1: the root is never replaced.
    for (int i = 1; i < Item->Count(); ++i) {
        TVTFile *old = Item->Get(i);
        if (!old)
            continue;
        TVTFile *now = fresh.take(old->FileCode());
        // Kept objects free their fresh copy. Replaced ones go into gone and are freed only after
        // every link to them has been cleared. An old entry whose row vanished but that is still
        // in use stays.
        if (inUse(old) || (now && same(old, now))) {
            keep.append(old);
            delete now;
        } else {
            if (now)
                keep.append(now);
            gone.append(old);
        }
    }
    QList<TVTFile *> added = fresh.values();
    // New rows come after the kept ones, sorted by code, because a hash has no order.
    std::sort(added.begin(), added.end(), [](const TVTFile *a, const TVTFile *b) { return a->FileCode() < b->FileCode(); });
    keep += added;

    Item->Clear();
    for (TVTFile *f : std::as_const(keep))
        Item->Add(f);
    // No object may keep a folder that is about to go, the unsaved documents included.
    for (TVTFileList *list : {Item.get(), tmpItem.get()})
        for (TVTFile *f : *list)
            if (f && f->FileCode() != 0)
                f->LinkFolder(nullptr);
    // Stored entries link by folder code. Unsaved ones link to the folder with their folder code,
    // or to the root when no folder has it.
    LinkParents();
    QHash<int, TVTFile *> folders;
    for (TVTFile *f : *Item)
        if (f && f->isFolderLike())
            folders.insert(f->FileCode(), f);
    for (TVTFile *f : *tmpItem)
        if (f)
            f->LinkFolder(folders.value(f->FolderCode(), Root()));
    for (TVTFile *f : std::as_const(gone))
        delete f;
    emit reloaded();
    return true;
}

QString TVTFiles::itemsSelect() const
{
    return VTSqlName::isPlain(TblName) ? QStringLiteral("SELECT * FROM ") + TblName : QString();
}

void TVTFiles::LinkParents()
{
    QHash<int, TVTFile *> folders;
    for (TVTFile *f : *Item)
        if (f && f->isFolderLike() && !folders.contains(f->FileCode()))
            folders.insert(f->FileCode(), f);
    for (TVTFile *f : *Item) {
        if (!f || f->FileCode() == 0)
            continue;
        // An entry whose folder code matches no folder keeps its current link. The folder != f
        // test stops a folder linking to itself.
        TVTFile *folder = folders.value(f->FolderCode());
        if (folder && folder != f)
            f->LinkFolder(folder);
    }
}

int TVTFiles::MarkForDelete(TVTFile *doc)
{
    // Every flag is cleared first, so only this subtree ends up marked.
    for (TVTFile *f : *Item)
        if (f)
            f->setControlFlag(false);
    if (!doc)
        return 0;
    doc->setControlFlag(true);
    bool changed = true;
    // Marks spread one level per pass until a pass changes nothing. Example: folder A holding
    // document B and folder C, where C holds D, gives 4.
    while (changed) {
        changed = false;
        // Index 0, the root, is never marked by spreading.
        for (int i = 1; i < Item->Count(); ++i) {
            TVTFile *f = Item->Get(i);
            if (f && !f->ControlFlag() && f->Folder() && f->Folder()->ControlFlag()) {
                f->setControlFlag(true);
                changed = true;
            }
        }
    }
    int n = 0;
    for (const TVTFile *f : *Item)
        if (f && f->ControlFlag())
            ++n;
    return n;
}

TVTFile *TVTFiles::GetItem(int code) const
{
    // Item is searched before tmpItem, so a code in both gives the stored object.
    for (TVTFileList *list : {Item.get(), tmpItem.get()})
        for (TVTFile *f : *list)
            if (f && f->FileCode() == code)
                return f;
    return nullptr;
}

TVTFile *TVTFiles::CreateNewItem(TVTFile *parent)
{
    // The base collection makes no documents, so Receive always fails on it.
    Q_UNUSED(parent);
    return nullptr;
}

TVTFile *TVTFiles::CreateItem(const TFileInfo &info)
{
    return new TVTFile(info);
}

TVTFile *TVTFiles::CreateNewFolder(TVTFile *parent)
{
    if (!parent)
        parent = Root();
    // Siblings are every non-root entry with the same folder code, unsaved ones included. With the
    // plain name and [1] taken, the loop yields [2].
    const int parentCode = parent ? parent->FileCode() : 0;
    QSet<QString> siblings;
    for (TVTFileList *list : {Item.get(), tmpItem.get()})
        for (const TVTFile *f : *list)
            if (f && f->FileCode() != 0 && f->FolderCode() == parentCode)
                siblings.insert(f->FileName());
    QString name = kNewFolder;
    for (int n = 1; siblings.contains(name); ++n)
        name = kNewFolder + u'[' + QString::number(n) + u']';

    const QString openErr = QStringLiteral("TVTFiles.CreateNewFolder-[") + TblName + QStringLiteral("]OpenErr!!");
    const QString writeErr = QStringLiteral("TVTFiles.CreateNewFolder-[") + TblName + QStringLiteral("]WriteErr!!");
    if (!m_con || !VTSqlName::isPlain(InfoTbl)) {
        setError(openErr, QStringLiteral("the library's table cannot be opened"));
        return nullptr;
    }
    // The code is chosen and written in one transaction that holds the library's lock on new codes,
    // so that another program making a folder or document at the same time cannot take it too.
    VTTransaction tx(m_con);
    QString err;
    if (!tx.ok() || !VTSqlDialect::lockNumbers(m_con->db(), InfoTbl, &err)) {
        setError(openErr, tx.ok() ? err : tx.error());
        return nullptr;
    }
    const QDateTime now = QDateTime::currentDateTime();
    int code = 0;
    // Each attempt asks NewCode again. Only a duplicate-key error is retried, and the fourth
    // failure (attempt 3) gives up.
    for (int attempt = 0;; ++attempt) {
        code = NewCode();
        QSqlQuery q(m_con->db());
        q.prepare(QStringLiteral("INSERT INTO %1 (Code, Name, Mk_Date, Type, Parent) VALUES (?, ?, ?, ?, ?)").arg(InfoTbl));
        q.addBindValue(code);
        q.addBindValue(name);
        q.addBindValue(VTDbDate::text(now));
        q.addBindValue(int(ftFolder));
        q.addBindValue(parentCode);
        if (m_con->execTolerated(q))
            break;
        // A program that took no lock wrote the same code: the next free one, a few times at most.
        if (attempt == 3 || !VTSqlDialect::isDuplicateKey(m_con->db(), q.lastError())) {
            setError(writeErr, q.lastError().text());
            return nullptr;
        }
    }
    // The object is created only after the commit, so a failed write leaves nothing in memory.
    if (!tx.commit()) {
        setError(writeErr, tx.error());
        return nullptr;
    }
    TFileInfo info = TemplateInfo();
    info.Code = code;
    info.Name = name;
    info.Date = now;
    info.FileType = ftFolder;
    info.ObjParent = parent;
    info.ParentCode = parentCode;
    TVTFile *folder = CreateItem(info);
    ItemAdd(folder);
    // The window that asked for the folder is spared from refreshing.
    RefreshForm(parent);
    return folder;
}

void TVTFiles::ItemAdd(TVTFile *doc)
{
    if (!doc)
        return;
    // It leaves the unsaved list even when Item already holds it.
    tmpItem->RemoveFile(doc);
    if (Item->indexOf(doc) >= 0)
        return;
    // ActiveForm is null while Add runs and is restored afterwards.
    const QPointer<QObject> active = ActiveForm;
    ActiveForm = nullptr;
    Item->Add(doc);
    ActiveForm = active;
}

bool TVTFiles::SerchItem(const TVTFile *doc) const
{
    return doc && Item->indexOf(doc) >= 0;
}

TVTFile *TVTFiles::Receive(TVTFile *recFolder, const ClipRecord &rec)
{
    TVTFile *doc = CreateNewItem(recFolder);
    // The base CreateNewItem returns nullptr, so this path is taken there.
    if (!doc) {
        m_lastError = QStringLiteral("this library cannot create a document");
        return nullptr;
    }
    if (!doc->ReceiveDB(recFolder, rec)) {
        m_lastError = doc->lastError();
        // A failed paste frees the new document and removes it from both lists.
        Discard(doc);
        return nullptr;
    }
    return doc;
}

void TVTFiles::FormAdd(QObject *form)
{
    RefForms.append(form);
}

void TVTFiles::FormDelete(QObject *form)
{
    // Only the first matching entry is removed.
    for (qsizetype i = 0; i < RefForms.size(); ++i) {
        if (RefForms.at(i).data() == form) {
            RefForms.removeAt(i);
            return;
        }
    }
}

void TVTFiles::RefreshForm(TVTFile *chgRoot)
{
    emit refreshRequested(chgRoot, ActiveForm.data());
}

void TVTFiles::RefreshAllForms(TVTFile *chgRoot)
{
    const QPointer<QObject> active = ActiveForm;
    // With ActiveForm cleared, skip is nullptr and every window refreshes.
    ActiveForm = nullptr;
    RefreshForm(chgRoot);
    ActiveForm = active;
}

void TVTFiles::Discard(TVTFile *obj)
{
    if (!obj)
        return;
    // Whatever still names it as its folder must not keep a dangling link.
    for (TVTFileList *list : {Item.get(), tmpItem.get()}) {
        // Children in either list are unlinked before the object goes, so none keeps a freed
        // folder.
        for (TVTFile *f : *list)
            if (f && f->Folder() == obj)
                f->LinkFolder(nullptr);
        // Removes every occurrence, in case the object was added more than once.
        while (list->RemoveFile(obj)) {
        }
    }
    delete obj;
}

void TVTFiles::Delete(TVTFile *obj)
{
    const int i = obj ? Item->indexOf(obj) : -1;
    if (i >= 0)
        Delete(i);
}

void TVTFiles::deletePhase(int marked, bool folders, int &done)
{
    const QString prefix = folders ? QStringLiteral("ファイルの削除中    \u3000\u3000\u3000\u3000")
                                   : QStringLiteral("ファイルの削除中\u3000\u3000\u3000\u3000\u3000\u3000");
    // done is shared by both phases, so the count runs on from the documents into the folders.
    auto deleted = [&](TVTFile *f) {
        Discard(f);
        ++done;
        // Progress is reported only when more than one entry was marked, matching Delete.
        if (marked > 1)
            emit progressStep(done, prefix + QString::number(done) + QStringLiteral(" / ") + QString::number(marked));
    };
    bool changed = true;
    while (changed) {
        changed = false;
        // What each folder still holds: a folder goes only once it is empty, so that no object is
        // freed while another still names it as its folder; one holding a spared entry (refused,
        // or an unsaved new document) stays with every folder above it.
        QHash<const TVTFile *, bool> holdsSpared;
        QSet<const TVTFile *> holdsAny;
        for (TVTFileList *list : {Item.get(), tmpItem.get()})
            for (const TVTFile *f : *list)
                if (f && f->Folder()) {
                    holdsAny.insert(f->Folder());
                    // Anything unsaved spares its folder even if it is flagged, because the delete
                    // loop handles only Item.
                    if (!f->ControlFlag() || list == tmpItem.get())
                        holdsSpared[f->Folder()] = true;
                }
        QList<TVTFile *> candidates;
        for (int i = 1; i < Item->Count(); ++i) {
            TVTFile *f = Item->Get(i);
            if (!f || !f->ControlFlag())
                continue;
            const int t = f->FileType();
            // The folder phase never deletes the root or a group folder (ftKrnfolder). The
            // document phase skips every folder-like entry.
            if (folders ? (t == ftRoot || t == ftKrnfolder || !f->isFolderLike()) : f->isFolderLike())
                continue;
            candidates.append(f);
        }
        for (TVTFile *f : std::as_const(candidates)) {
            // Unflagging a spared folder makes its own parent hold a spared entry on the next
            // pass, so the sparing climbs to the top.
            if (folders && holdsSpared.value(f)) {
                f->setControlFlag(false);
                changed = true;
                continue;
            }
            if (folders && holdsAny.contains(f))
                continue; // its subfolders go first
            if (f->Delete())
                deleted(f);
            else
                f->setControlFlag(false); // refused: it and its folders stay
            // Any deletion or refusal forces another pass. The loop ends when a pass finds nothing
            // to do.
            changed = true;
        }
    }
}

void TVTFiles::Delete(int index)
{
    TVTFile *doc = Item->Get(index);
    if (!doc)
        return;
    // n counts doc itself, so a lone document shows no progress window.
    const int n = MarkForDelete(doc);
    if (n > 1)
        emit progressStarted(QStringLiteral("ファイル削除中"), n, QStringLiteral("0/") + QString::number(n));
    int done = 0;
    // Documents go first so that the folder phase sees which folders they left empty.
    deletePhase(n, false, done);
    deletePhase(n, true, done);
    if (n > 1)
        emit progressFinished();
}
