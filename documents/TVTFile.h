#pragma once

#include "documents/ClipRecord.h"
#include "documents/TFileInfo.h"
#include "documents/TVTFileType.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QObject>
#include <QString>

#include <functional>
#include <utility>
#include <memory>

class QSqlError;
class QSqlQuery;
class TVTFileList;
class TVTFiles;
class VTConnection;

// The base of every document and folder of a library: the registry row in memory (code, name, date,
// type, folder), the link to the enclosing folder object, rename and move, the open/editing state,
// and the operations each kind of document overrides (load, save, delete, clipboard copy and paste,
// export, calculation table).
//
// Database work runs on the owning collection's connection. Operations return false on failure,
// write their fixed failure line to the error log and leave a readable reason in lastError(); none
// of them shows a window. The object is owned by its collection.
class TVTFile
{
public:
    explicit TVTFile(const TFileInfo &info);
    virtual ~TVTFile();
    TVTFile(const TVTFile &) = delete;
    TVTFile &operator=(const TVTFile &) = delete;

    int FileCode() const { return Code; }
    QString FileName() const { return Name; }
    // Rename: writes the registry row (creating it, dated now, when there is none yet), then asks
    // the collection's windows to refresh. Renaming to the same name writes nothing.
    virtual bool setFileName(const QString &name);
    // Sets the name of a document that is not stored yet (its first save writes it); no database work.
    void AssignName(const QString &name) { Name = name; }
    TVTFile *Folder() const { return ObjParent; }
    // Move into folder when CanMoveTo allows it: writes Parent of the registry row, then changes the
    // folder in memory. A document without a registry row is not moved.
    virtual bool setFolder(TVTFile *folder);
    // Records the enclosing folder object while a collection links its tree; no database work.
    void LinkFolder(TVTFile *folder) { ObjParent = folder; }
    int FolderCode() const { return ParentFile; }
    TVTFileType FileType() const { return FType; }
    QDateTime FileDate() const { return Mk_Date; }
    void setFileDate(const QDateTime &d) { Mk_Date = d; }
    TVTFiles *FileSystem() const { return FileSys; }
    void *AtherInfo() const { return Info; }
    void setAtherInfo(void *info) { Info = info; }
    QString useDB() const { return DBPath; }
    QString readTbl() const { return TblName; }
    QString writeTbl() const { return InfoTbl; }
    QString Data_Tbl() const { return DataTbl; }
    QString Data_Tbl_s() const { return DataTbl_s; }
    QString TypeName() const;
    bool Editing() const { return Opend; }
    QObject *Form() const { return EditForm; }
    bool ControlFlag() const { return ControlFlg; }
    // Clearing the mark also clears it on every enclosing folder.
    virtual void setControlFlag(bool mark);
    bool isFolderLike() const;

    virtual QString EditWindowCaption() const { return QString(); }
    // A folder cannot move onto itself, its current folder or into its own subtree; the root never
    // moves; anything may move to the root.
    virtual bool CanMoveTo(const TVTFile *target) const;
    // A new clipboard entry describing this document for a later paste (the caller, normally the
    // clipboard, owns it); nullptr for kinds that cannot be copied.
    virtual std::unique_ptr<ClipRecord> SendData() const { return nullptr; }
    // Deletes the document's own rows. The base deletes the registry row (all a folder has).
    virtual bool DeleteData();
    virtual bool DeleteCalcTable();
    // Reads the contents for an open editor; nothing in the base.
    virtual bool Load() { return true; }
    // Puts the document into its collection's list of stored documents (first save or paste) and
    // asks every window of the collection to refresh.
    void RegisterItem();
    QByteArray GetExportHeader() const;
    // The editor's state: set by the editor window that shows the document.
    virtual void Open(QObject *owner);
    virtual void Close();
    // Asks the editor window, if any, to close.
    void FormClose();
    // The base writes the registry row after DeleteData.
    virtual bool Save();
    // Refused (false, the mark cleared on the document and its folders) while open in an editor, or
    // when its rows cannot be deleted; otherwise deletes the rows and the clipboard entry.
    virtual bool Delete();
    // Paste: creates this new document's rows from the clipboard entry under recFolder.
    virtual bool ReceiveDB(TVTFile *recFolder, const ClipRecord &rec);
    // Writes the export file into expDir (atomically); *writtenPath gets the file's path.
    virtual bool FileExport(const QString &expDir, QString *writtenPath = nullptr);
    virtual bool InsertCalcTable() { return DeleteCalcTable(); }

    QString ExportExtension() const;
    // A free file name in dir for this document's export: name + extension, then name + "1", "2", ...
    // The name is first made safe as a file name. Empty when dir is not an existing folder.
    QString ExportFileName(const QString &dir) const;
    // The document name as a file name: no path separators, control or reserved characters, not
    // "." or "..", not empty.
    static QString SafeFileBaseName(const QString &name);

    // Writes one tag byte and one record per row of the query (see TZaiRecord / TtanRecord for the
    // columns). False when a row cannot be read.
    static bool WriteZaiRecords(QByteArray &out, char tag, QSqlQuery &rows);
    static bool WriteTanRecords(QByteArray &out, char tag, QSqlQuery &rows);

    QString lastError() const { return m_lastError; }

    // Editor state, set by the window layer.
    QPointer<QObject> EditForm;
    QPointer<QObject> CalcForm;
    bool Opend = false;
    // Set while the document is being destroyed: its editor closes without asking to save, as there
    // is nothing left to save into.
    bool Destroying = false;

protected:
    VTConnection *connection() const;
    // Not among its collection's stored documents yet (a new document before its first save or paste).
    // A kind whose new documents join that list before they are stored tells it otherwise.
    virtual bool isUnsaved() const;
    // Call inside the transaction that writes the registry row of a document not stored yet, before
    // any of its rows are written: holds the library's lock on new codes until that transaction ends
    // and, when another program has stored a document under this one's code since it was handed
    // out, takes the next free code (moveCodeRows() carries its rows kept under the old one along).
    // Nothing to do for a stored document, nor for one whose registry row this program wrote already
    // (a rename before the first save). A caller whose transaction fails after a new code was taken
    // puts the old one back (CodeClaim), as the rows kept under it are back there too.
    bool claimCode(QString *error);
    // Writes the registry row with the statement make() prepares and binds for the current code. For
    // a document not stored yet a duplicate code (written by a program that took no lock) is claimed
    // afresh and the row written again, a few times at most. False with *failure set otherwise;
    // *rowsWritten (when given) gets the rows the statement wrote.
    bool writeRegistryRow(const std::function<bool(QSqlQuery &)> &make, QString *failure, int *rowsWritten = nullptr);
    // The rows a document keeps under its code outside the library's own tables (an editor's work
    // rows), moved to the code claimCode() takes instead; inside the claiming transaction.
    virtual bool moveCodeRows(int from, int to, QString *error);
    // The document's code as it was when made, put back at the end of the scope unless kept (the
    // transaction that claimed another one was rolled back).
    class CodeClaim
    {
    public:
        explicit CodeClaim(TVTFile *file) : m_file(file), m_code(file->Code) {}
        ~CodeClaim()
        {
            if (!m_kept)
                m_file->Code = m_code;
        }
        CodeClaim(const CodeClaim &) = delete;
        CodeClaim &operator=(const CodeClaim &) = delete;
        void keep() { m_kept = true; }

    private:
        TVTFile *m_file;
        int m_code;
        bool m_kept = false;
    };
    // What the statements (each with its bound values) read of a stored document, as bytes: every
    // value with its kind (doubles to the last bit, NULL apart from every text), rows and statements
    // delimited. A "changed since opened" check compares two of them. False with
    // lastError() when a statement fails.
    [[nodiscard]] bool storedDigest(const QList<std::pair<QString, QVariantList>> &statements, QByteArray *digest) const;
    void setError(const QString &logLine, const QString &detail) const;
    void refreshForms(TVTFile *chgRoot) const;

    int Code = 0;
    QString Name;
    QDateTime Mk_Date;
    TVTFileType FType = ftRoot;
    TVTFile *ObjParent = nullptr;
    int ParentFile = 0;
    QString DBPath;
    QString TblName;
    QString InfoTbl;
    QString DataTbl;
    QString DataTbl_s;
    QString WTblName;
    QString WTbl_s;
    void *Info = nullptr;
    bool ControlFlg = false;
    TVTFiles *FileSys = nullptr;
    mutable QString m_lastError;

private:
    bool needsClaim() const;

    // The registry row of this unsaved document was written by this program (a rename): its code is
    // its own.
    bool m_rowWritten = false;
    friend class TVTFileList;
    // The lists whose entries hold this document, once per entry.
    QList<TVTFileList *> referers;
};
