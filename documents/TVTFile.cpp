/*
 * Base document of a library. It keeps the registry fields copied from TFileInfo, writes its
 * registry row through the library's connection to rename, move, save or delete it, and keeps
 * track of the editor window and of the lists and clipboard entries that point at it. A document
 * not yet stored claims its code inside the write's transaction: claimCode moves it to a fresh
 * code when another program already stored a row under that code, and writeRegistryRow retries an
 * insert that hit a duplicate key by claiming again. storedDigest turns query results into
 * comparable bytes, and the export helpers append tagged ingredient and unit records to a buffer.
 * Failures log a fixed line and leave the reason in m_lastError.
 */
#include "documents/TVTFile.h"

#include "core/VTConnection.h"
#include "core/VTErr.h"
#include "core/VTMessages.h"
#include "core/VTRowReader.h"
#include "core/VTSqlDialect.h"
#include "documents/ClipRecord.h"
#include "documents/TVTClipBord.h"
#include "documents/TVTFileList.h"
#include "documents/TVTFiles.h"
#include "documents/TZaiRecord.h"
#include "documents/TtanRecord.h"
#include "documents/VTCatalogue.h"
#include "documents/VTDbDate.h"
#include "documents/VTExportHeader.h"
#include "documents/VTSqlName.h"
#include "documents/VTTransaction.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

#include <sqlite3.h>

// Only the fields up to WTbl_s and FileSys are taken here; Memo, the dates and SortNo are left to
// the kinds.
TVTFile::TVTFile(const TFileInfo &info)
    : Code(info.Code)
    , Name(info.Name)
    , Mk_Date(info.Date)
    , FType(info.FileType)
    , ObjParent(info.ObjParent)
    , ParentFile(info.ParentCode)
    , DBPath(info.DBPath)
    , TblName(info.TblName)
    , InfoTbl(info.InfoTbl)
    , DataTbl(info.DataTbl)
    , DataTbl_s(info.DataTbl_s)
    , WTblName(info.WTblName)
    , WTbl_s(info.WTbl_s)
    , FileSys(info.FileSys)
{
}

TVTFile::~TVTFile()
{
    // Set first, so that FormClose can tell an editor that the object is being destroyed.
    Destroying = true;
    if (Opend)
        FormClose();
    // Each list is told once; it empties every entry that holds this document.
    const QList<TVTFileList *> lists = referers;
    QSet<TVTFileList *> told;
    for (TVTFileList *l : lists) {
        if (told.contains(l))
            continue;
        told.insert(l);
        l->forget(this);
    }
    referers.clear();
    if (TVTClipBord *clip = TVTClipBord::instance())
        clip->ForgetFile(this);
}

VTConnection *TVTFile::connection() const
{
    return FileSys ? FileSys->connection() : nullptr;
}

bool TVTFile::isUnsaved() const
{
    // A document counts as unsaved when its library's list does not hold the object; a document
    // with no library is never unsaved.
    return FileSys && !FileSys->SerchItem(this);
}

bool TVTFile::needsClaim() const
{
    // Once this object has inserted its own registry row, the code is its own even while it is
    // unsaved, so no claim is needed.
    return isUnsaved() && !m_rowWritten;
}

// There is nothing to move at this level, so it always succeeds; claimCode calls it before it
// changes Code.
bool TVTFile::moveCodeRows(int from, int to, QString *error)
{
    Q_UNUSED(from);
    Q_UNUSED(to);
    Q_UNUSED(error);
    return true;
}

// Must run inside the caller's transaction, and error must not be null. After the number lock, the
// document looks for a row with its code: no row means the code is free and stays; a row means
// another program stored under it, so the document takes FileSys->NewCode() and its rows move
// there.
bool TVTFile::claimCode(QString *error)
{
    if (!needsClaim())
        return true;
    VTConnection *con = connection();
    if (!con || !VTSqlName::isPlain(InfoTbl)) {
        *error = QStringLiteral("the library's table cannot be opened");
        return false;
    }
    if (!VTSqlDialect::lockNumbers(con->db(), InfoTbl, error))
        return false;
    QSqlQuery q(con->db());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT Code FROM %1 WHERE Code = ?").arg(InfoTbl));
    q.addBindValue(Code);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    if (!q.next())
        return true;
    // The SELECT is closed before NewCode and the row moves, which may run statements of their
    // own.
    q.finish();
    const int next = FileSys->NewCode();
    if (!moveCodeRows(Code, next, error))
        return false;
    Code = next;
    return true;
}

bool TVTFile::writeRegistryRow(const std::function<bool(QSqlQuery &)> &make, QString *failure, int *rowsWritten)
{
    VTConnection *con = connection();
    if (!con) {
        *failure = QStringLiteral("no database connection");
        return false;
    }
    // make rebuilds the statement on every attempt and reads Code again, so a retry after
    // claimCode inserts under the new code.
    for (int attempt = 0;; ++attempt) {
        QSqlQuery q(con->db());
        if (!make(q)) {
            *failure = q.lastError().text();
            return false;
        }
        if (con->execTolerated(q)) {
            if (rowsWritten)
                *rowsWritten = q.numRowsAffected();
            return true;
        }
        *failure = q.lastError().text();
        // At most four executions: attempts 0, 1 and 2 may each end in a claim of a new code, and
        // a failure at attempt 3 is returned as it is.
        if (attempt == 3 || !needsClaim() || !VTSqlDialect::isDuplicateKey(con->db(), q.lastError()))
            return false;
        if (!claimCode(failure))
            return false;
    }
}

namespace {

// One value of a stored row as bytes, kind first, so that no two different rows give the same bytes:
// NULL apart from every text, a whole number the same whether it came as an integer or a double,
// other doubles to the last bit, text with its length. Read many times at each opening: no number is
// formatted and no text converted.
void appendDigestValue(QByteArray &out, const QVariant &v)
{
    auto put = [&out](char kind, const void *data, qsizetype size) {
        out.append(kind);
        out.append(static_cast<const char *>(data), size);
    };
    if (v.isNull()) {
        out.append('N');
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong: {
        const qint64 n = v.toLongLong();
        put('I', &n, sizeof n);
        return;
    }
    case QMetaType::Double: {
        const double d = v.toDouble();
        // A double holding a whole number below the bound is written as an integer, so that 3 and
        // 3.0 give the same bytes.
        if (std::trunc(d) == d && std::fabs(d) < 9.0e15) {
            const qint64 n = qint64(d);
            put('I', &n, sizeof n);
        } else {
            put('D', &d, sizeof d);
        }
        return;
    }
    default:
        break;
    }
    const QString text = v.toString();
    const qint64 length = text.size();
    // The length prefix keeps texts in adjacent columns from running together: "ab" followed by
    // "c" gives different bytes from "a" followed by "bc".
    put('S', &length, sizeof length);
    out.append(reinterpret_cast<const char *>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
}

} // namespace

// Runs each statement with its bound values and concatenates every value of every row, with one
// end byte after each row and another after each statement, so rows cannot shift between
// statements. It reads from the SQLite statement directly when the kept query yields one, and
// through QSqlQuery otherwise. On any failure it sets m_lastError and leaves *digest unchanged.
bool TVTFile::storedDigest(const QList<std::pair<QString, QVariantList>> &statements, QByteArray *digest) const
{
    VTConnection *con = connection();
    if (!con) {
        m_lastError = QStringLiteral("no database connection");
        return false;
    }
    // The bytes themselves are compared: a cryptographic hash of them cost more than reading them,
    // and what is kept for an open document stays small.
    QByteArray bytes;
    for (const auto &[sql, binds] : statements) {
        // Kept prepared: a document's stamp is read at every opening and again at every save.
        VTKeptQuery kept(con->db(), sql);
        if (sqlite3_stmt *st = kept.sqliteStatement(binds)) {
            // The values as the driver would give them, read from SQLite without the driver's copy.
            const int n = sqlite3_column_count(st);
            int rc = SQLITE_ROW;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                for (int i = 0; i < n; ++i)
                    appendDigestValue(bytes, VTRowReader::sqliteValue(st, i));
                bytes.append('\x1e');
            }
            // A step result other than SQLITE_DONE means the statement failed partway, so a
            // partial digest is never returned.
            if (rc != SQLITE_DONE) {
                m_lastError = kept.sqliteFailed();
                return false;
            }
            bytes.append('\x1d');
            continue;
        }
        QSqlQuery &q = kept.query();
        for (int i = 0; i < binds.size(); ++i)
            q.bindValue(i, binds.at(i));
        if (!kept.isPrepared() || !q.exec()) {
            m_lastError = q.lastError().text();
            return false;
        }
        const int n = q.record().count();
        while (q.next()) {
            for (int i = 0; i < n; ++i)
                appendDigestValue(bytes, q.value(i));
            bytes.append('\x1e');
        }
        if (q.lastError().isValid()) {
            m_lastError = q.lastError().text();
            return false;
        }
        bytes.append('\x1d');
    }
    *digest = bytes;
    return true;
}

void TVTFile::setError(const QString &logLine, const QString &detail) const
{
    // An empty log line records only the reason; m_lastError can be changed from const methods.
    if (!logLine.isEmpty())
        VTErr::log(logLine);
    m_lastError = detail;
}

void TVTFile::refreshForms(TVTFile *chgRoot) const
{
    if (FileSys)
        FileSys->RefreshForm(chgRoot);
}

QString TVTFile::TypeName() const
{
    return VTFileTypes::typeName(FType);
}

bool TVTFile::isFolderLike() const
{
    return VTFileTypes::isFolderLike(FType);
}

bool TVTFile::setFileName(const QString &name)
{
    // An unchanged name writes nothing and refreshes no form.
    if (name == Name)
        return true;
    VTConnection *con = connection();
    const QString logLine = QStringLiteral("TVTFile.FileName-[") + InfoTbl + QStringLiteral("]Write ERR!");
    if (!con || !VTSqlName::isPlain(InfoTbl)) {
        setError(logLine, QStringLiteral("the library's table cannot be written"));
        return false;
    }
    // One transaction covers the claim, the update and any insert; claim.keep() runs only after
    // the commit has succeeded.
    VTTransaction tx(con);
    if (!tx.ok()) {
        setError(logLine, tx.error());
        return false;
    }
    // A document not stored yet first makes its code its own: the rename must not reach a document
    // another program stored under it meanwhile.
    CodeClaim claim(this);
    QString err;
    if (!claimCode(&err)) {
        setError(logLine, err);
        return false;
    }
    QSqlQuery q(con->db());
    q.prepare(QStringLiteral("UPDATE %1 SET Name = ? WHERE Code = ?").arg(InfoTbl));
    q.addBindValue(name);
    q.addBindValue(Code);
    if (!q.exec()) {
        setError(logLine, q.lastError().text());
        return false;
    }
    QDateTime made;
    // No row was updated, so the document is not stored yet; the rename inserts a registry row
    // instead, dated now.
    if (q.numRowsAffected() == 0) {
        made = QDateTime::currentDateTime();
        const bool written = writeRegistryRow(
            [&](QSqlQuery &ins) {
                if (!ins.prepare(QStringLiteral("INSERT INTO %1 (Code, Name, Mk_Date, Type, Parent) VALUES (?, ?, ?, ?, ?)").arg(InfoTbl)))
                    return false;
                ins.addBindValue(Code);
                ins.addBindValue(name);
                ins.addBindValue(VTDbDate::text(made));
                ins.addBindValue(int(FType));
                ins.addBindValue(ParentFile);
                return true;
            },
            &err);
        if (!written) {
            setError(logLine, err);
            return false;
        }
    }
    if (!tx.commit()) {
        setError(logLine, tx.error());
        return false;
    }
    claim.keep();
    // Mk_Date and m_rowWritten change only when a row was inserted, and only after the commit, so
    // a failed rename leaves the object as it was.
    if (made.isValid()) {
        Mk_Date = made;
        // A document still unsaved that has now written its own row no longer needs to claim a
        // code at later writes.
        m_rowWritten = m_rowWritten || isUnsaved();
    }
    Name = name;
    refreshForms(ObjParent);
    return true;
}

bool TVTFile::setFolder(TVTFile *folder)
{
    if (!folder) {
        m_lastError = QStringLiteral("no target folder");
        return false;
    }
    if (!CanMoveTo(folder)) {
        m_lastError = QStringLiteral("%1 cannot be moved into %2").arg(Name, folder->FileName());
        return false;
    }
    VTConnection *con = connection();
    const QString logLine = QStringLiteral("TVTFile.Folder-[") + InfoTbl + QStringLiteral("]Write ERR!");
    if (!con || !VTSqlName::isPlain(InfoTbl)) {
        setError(logLine, QStringLiteral("the library's table cannot be written"));
        return false;
    }
    // Unlike a rename, this runs without a transaction or a claim; a document with no stored row
    // gets the "not stored yet" error below.
    QSqlQuery q(con->db());
    q.prepare(QStringLiteral("UPDATE %1 SET Parent = ? WHERE Code = ?").arg(InfoTbl));
    q.addBindValue(folder->FileCode());
    q.addBindValue(Code);
    if (!q.exec()) {
        setError(logLine, q.lastError().text());
        return false;
    }
    if (q.numRowsAffected() == 0) {
        m_lastError = QStringLiteral("%1 is not stored yet").arg(Name);
        return false;
    }
    // The object's parent changes only after the row was updated.
    ObjParent = folder;
    ParentFile = folder->FileCode();
    refreshForms(folder);
    return true;
}

void TVTFile::setControlFlag(bool mark)
{
    ControlFlg = mark;
    if (mark)
        return;
    // Bounded walk: stored data with a folder cycle must not hang the program.
    int steps = FileSys ? FileSys->FileCnt() + 1 : 1024;
    for (TVTFile *f = ObjParent; f && f != this && steps-- > 0; f = f->ObjParent)
        f->ControlFlg = false;
}

bool TVTFile::CanMoveTo(const TVTFile *target) const
{
    // Refuses a missing target, a document with code 0, the document itself and its current
    // folder; the root (code 0) is always accepted.
    if (!target || Code == 0)
        return false;
    if (target->FileCode() == Code || target->FileCode() == ParentFile)
        return false;
    if (target->FileCode() == 0)
        return true;
    int steps = FileSys ? FileSys->FileCnt() + 1 : 1024;
    // Walks up from the target: meeting this document means the target lies inside it, so the move
    // is refused.
    for (const TVTFile *f = target; f; f = f->ObjParent) {
        if (f->FileCode() == Code)
            return false;
        if (f->FileCode() == 0)
            return true;
        if (--steps < 0)
            return false; // a cycle in the stored tree: nothing moves into it
    }
    // The chain ended at a null parent without reaching the root or this document.
    return true;
}

bool TVTFile::DeleteData()
{
    // Removes only the registry row. It opens no transaction of its own, so when Save calls it, it
    // runs inside Save's transaction.
    VTConnection *con = connection();
    const QString logLine = QStringLiteral("TVTFile[") + Name + QStringLiteral("]-DeleteQueryExeCute-ADOCommandExecute ERR!");
    if (!con || !VTSqlName::isPlain(InfoTbl)) {
        setError(logLine, QStringLiteral("the library's table cannot be written"));
        return false;
    }
    QSqlQuery q(con->db());
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE Code = ?").arg(InfoTbl));
    q.addBindValue(Code);
    if (!q.exec()) {
        setError(logLine, q.lastError().text());
        return false;
    }
    return true;
}

bool TVTFile::DeleteCalcTable()
{
    VTConnection *con = connection();
    QString err;
    // Empties the whole w_CalcData table, not only this document's rows.
    if (!con || !con->exec(QStringLiteral("DELETE FROM w_CalcData"), &err)) {
        setError(QStringLiteral("TVTFile-DeleteCalcTable-DeleteQueryExeCute-ADOCommandExecute ERR!"),
                 con ? err : QStringLiteral("no database connection"));
        return false;
    }
    return true;
}

void TVTFile::RegisterItem()
{
    if (!FileSys)
        return;
    // Added only once, however often it is called; the forms are refreshed every time.
    if (!FileSys->SerchItem(this))
        FileSys->ItemAdd(this);
    FileSys->RefreshAllForms(ObjParent);
}

QByteArray TVTFile::GetExportHeader() const
{
    return VTExportHeader::current(FType).toBytes();
}

void TVTFile::Open(QObject *owner)
{
    // Open only records the editor; kinds that override it load their data as well.
    Opend = true;
    EditForm = owner;
}

void TVTFile::Close()
{
    if (!Opend)
        return;
    EditForm = nullptr;
    CalcForm = nullptr;
    Opend = false;
}

void TVTFile::FormClose()
{
    // The editor belongs to the window layer; asking it through its close slot keeps this code free
    // of widgets. Its closing calls Close().
    QObject *form = EditForm.data();
    if (!form)
        return;
    // From the destructor the document is no longer whole (its own class's part is gone): an editor
    // that can be told so lets go of it first, and closes without reading it.
    if (Destroying && form->metaObject()->indexOfMethod("documentDestroyed()") >= 0)
        QMetaObject::invokeMethod(form, "documentDestroyed", Qt::DirectConnection);
    // An editor without a close() slot stays open.
    if (form->metaObject()->indexOfMethod("close()") >= 0)
        QMetaObject::invokeMethod(form, "close", Qt::DirectConnection);
}

bool TVTFile::Save()
{
    VTErr::log(QStringLiteral("TVTFile-Save-Start"));
    VTConnection *con = connection();
    if (!con || !VTSqlName::isPlain(InfoTbl)) {
        setError(QStringLiteral("TVTFile-Save-DBOpenErr!!"), QStringLiteral("the library's table cannot be opened"));
        return false;
    }
    // The code is made this document's own before anything is deleted by it: a document another
    // program stored under it meanwhile stays.
    VTTransaction tx(con);
    if (!tx.ok()) {
        setError(QStringLiteral("TVTFile-Save-DBOpenErr!!"), tx.error());
        return false;
    }
    CodeClaim claim(this);
    QString err;
    if (!claimCode(&err)) {
        setError(QStringLiteral("TVTFile-Save-DBOpenErr!!"), err);
        return false;
    }
    // DeleteData logs and sets the error itself.
    if (!DeleteData())
        return false;
    const QDateTime now = QDateTime::currentDateTime();
    const bool written = writeRegistryRow(
        [&](QSqlQuery &q) {
            if (!q.prepare(QStringLiteral("INSERT INTO %1 (Code, Name, Mk_Date, Type, Parent) VALUES (?, ?, ?, ?, ?)").arg(InfoTbl)))
                return false;
            q.addBindValue(Code);
            q.addBindValue(Name);
            q.addBindValue(VTDbDate::text(now));
            q.addBindValue(int(FType));
            q.addBindValue(ParentFile);
            return true;
        },
        &err);
    if (!written || !tx.commit()) {
        setError(QStringLiteral("TVTFile-Save-DBAppendERR!!"), written ? tx.error() : err);
        return false;
    }
    claim.keep();
    // The date is updated only after the commit.
    Mk_Date = now;
    return true;
}

bool TVTFile::Delete()
{
    if (Opend) {
        // An open document is never deleted: the refusal is reported and the folder flags are
        // cleared, so the object is kept.
        m_lastError = VTMessages::Msg1 + Name + VTMessages::Msg2;
        if (FileSys)
            FileSys->reportRefusal(m_lastError);
        setControlFlag(false);
        return false;
    }
    if (!DeleteData()) {
        // Rows that stay must keep their object (and its folders), or they would return unseen.
        setControlFlag(false);
        return false;
    }
    // Only the first clipboard entry for this document is removed.
    if (TVTClipBord *clip = TVTClipBord::instance())
        clip->DeleteItem(this);
    return true;
}

bool TVTFile::ReceiveDB(TVTFile *recFolder, const ClipRecord &rec)
{
    Q_UNUSED(recFolder);
    Q_UNUSED(rec);
    // Default for kinds that do not support pasting; such kinds always fail here.
    m_lastError = QStringLiteral("this kind of document cannot be pasted");
    return false;
}

bool TVTFile::FileExport(const QString &expDir, QString *writtenPath)
{
    Q_UNUSED(expDir);
    Q_UNUSED(writtenPath);
    m_lastError = QStringLiteral("this kind of document is not exported");
    return false;
}

QString TVTFile::ExportExtension() const
{
    return VTFileTypes::exportExtension(FType);
}

QString TVTFile::SafeFileBaseName(const QString &name)
{
    // Reserved and control characters become "_": "a/b:c" gives "a_b_c", ".." gives "__", and ""
    // or "   " trims to empty and gives "_".
    QString s;
    s.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool reserved = u < 0x20 || u == 0x7F || u == u'/' || u == u'\\' || u == u':' || u == u'*'
                              || u == u'?' || u == u'"' || u == u'<' || u == u'>' || u == u'|';
        s.append(reserved ? QChar(u'_') : c);
    }
    s = s.trimmed();
    // Names made only of dots ("." and ".." among them) would name a folder, not a file.
    bool onlyDots = true;
    for (const QChar c : std::as_const(s))
        onlyDots = onlyDots && c == u'.';
    // An empty string also counts as only dots, but the replace leaves it empty, and the next
    // check handles it.
    if (onlyDots)
        s.replace(u'.', u'_');
    if (s.isEmpty())
        s = QStringLiteral("_");
    return s;
}

QString TVTFile::ExportFileName(const QString &dir) const
{
    const QFileInfo di(dir);
    // Returns an empty string when the folder does not exist.
    if (dir.isEmpty() || !di.isDir())
        return QString();
    QString d = QDir::fromNativeSeparators(di.absoluteFilePath());
    if (!d.endsWith(u'/'))
        d.append(u'/');
    const QString base = SafeFileBaseName(Name);
    const QString ext = ExportExtension();
    QString candidate = base;
    // Counts up until the name is free: if "Soup" plus the extension exists, "Soup1" and then
    // "Soup2" are tried. The check holds only at the time of the call.
    for (int n = 1; QFileInfo::exists(d + candidate + ext); ++n)
        candidate = base + QString::number(n);
    return d + candidate + ext;
}

// Needs Code, PecNo, Name and every catalogue column, or returns false before reading any row.
// Other missing columns and NULL values read 0. Each record is written as the tag byte followed by
// its bytes, and catalogue columns past NutritionCount are dropped.
bool TVTFile::WriteZaiRecords(QByteArray &out, char tag, QSqlQuery &rows)
{
    const QStringList cols = VTCatalogue::columns();
    const QSqlRecord rec = rows.record();
    const int iCode = rec.indexOf(QStringLiteral("Code"));
    const int iPecNo = rec.indexOf(QStringLiteral("PecNo"));
    const int iManCD = rec.indexOf(QStringLiteral("ManCD"));
    const int iName = rec.indexOf(QStringLiteral("Name"));
    const int iDS = rec.indexOf(QStringLiteral("D_S"));
    const int iTou = rec.indexOf(QStringLiteral("tou_cd"));
    const int iZin = rec.indexOf(QStringLiteral("zin_cd"));
    const int iSyou = rec.indexOf(QStringLiteral("syou_cd"));
    const int iRef = rec.indexOf(QStringLiteral("Ref"));
    const int iWca = rec.indexOf(QStringLiteral("Wca"));
    QList<int> iNut;
    for (const QString &c : cols)
        iNut.append(rec.indexOf(c));
    if (iCode < 0 || iPecNo < 0 || iName < 0 || iNut.contains(-1))
        return false;
    while (rows.next()) {
        TZaiRecord z;
        z.ZCode = rows.value(iCode).toString();
        z.PecNo = rows.value(iPecNo).toInt();
        z.Name = rows.value(iName).toString();
        z.Mancd = iManCD >= 0 ? rows.value(iManCD).toDouble() : 0.0; // NULL reads 0
        z.DS = iDS >= 0 ? rows.value(iDS).toDouble() : 0.0;
        z.tou_cd = iTou >= 0 ? rows.value(iTou).toDouble() : 0.0;
        z.zin_cd = iZin >= 0 ? rows.value(iZin).toDouble() : 0.0;
        z.syou_cd = iSyou >= 0 ? rows.value(iSyou).toDouble() : 0.0;
        z.ref = iRef >= 0 ? rows.value(iRef).toDouble() : 0.0;
        z.wca = iWca >= 0 ? rows.value(iWca).toDouble() : 0.0;
        for (qsizetype i = 0; i < iNut.size() && i < TZaiRecord::NutritionCount; ++i)
            z.Nutrition[size_t(i)] = rows.value(iNut[i]).toDouble();
        out.append(tag);
        out.append(z.toBytes());
    }
    // An error during next() ends the loop early, so the result comes from lastError and not from
    // how many rows were read.
    return !rows.lastError().isValid();
}

bool TVTFile::WriteTanRecords(QByteArray &out, char tag, QSqlQuery &rows)
{
    const QSqlRecord rec = rows.record();
    const int iZ = rec.indexOf(QStringLiteral("Z_Code"));
    const int iP = rec.indexOf(QStringLiteral("PecNo"));
    const int iC = rec.indexOf(QStringLiteral("tan_cd"));
    const int iT = rec.indexOf(QStringLiteral("tan"));
    const int iJ = rec.indexOf(QStringLiteral("jun"));
    const int iW = rec.indexOf(QStringLiteral("jyuuryou"));
    // All six unit columns are required; without one of them nothing is written.
    if (iZ < 0 || iP < 0 || iC < 0 || iT < 0 || iJ < 0 || iW < 0)
        return false;
    while (rows.next()) {
        TtanRecord t;
        t.ZCode = rows.value(iZ).toString();
        t.PecNo = rows.value(iP).toInt();
        t.TanCd = rows.value(iC).toInt();
        t.Name = rows.value(iT).toString();
        t.jun = rows.value(iJ).toInt();
        t.jyuuryou = rows.value(iW).toDouble();
        out.append(tag);
        out.append(t.toBytes());
    }
    return !rows.lastError().isValid();
}
