#pragma once

#include "documents/TFileInfo.h"
#include "documents/TVTFile.h"
#include "documents/TVTFileList.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <memory>

class QSqlQuery;
class QSqlRecord;
class VTConnection;
struct ClipRecord;

// The documents and folders of one library, in memory: loads the tree from the library's read view,
// hands out codes, creates folders, deletes documents and whole subtrees, pastes clipboard entries as
// new documents, and tells the windows that show the library to refresh (refreshRequested).
//
// Owns every document of Items() and of the unsaved list. Runs its SQL on the connection it is given,
// which must outlive it. Construction does not read the database: call LoadLibrary() afterwards, so
// that the load creates the objects of the most derived collection.
class TVTFiles : public QObject
{
    Q_OBJECT
public:
    TVTFiles(VTConnection *con, const QString &db, const QString &tbl, const QString &infoTbl,
             QObject *parent = nullptr);
    ~TVTFiles() override;

    // LoadItems (with a new root) and LinkParents. False when the view cannot be read.
    bool LoadLibrary();

    // Reads the registry again after another program changed the library, keeping every object that
    // did not change: new documents appear, changed ones are read anew (a new object), removed ones
    // go. A document open in an editor or a calculation window keeps its object as it is (its editor
    // learns of the change when it saves). Then every window shows the library again (reloaded).
    // False (lastError) when the view cannot be read; the library in memory is then left as it was.
    bool Reload();

    virtual int FileCnt() const { return Item->Count(); }
    // The smallest code of at least 15 that no loaded or unsaved document uses and that the registry
    // table does not hold either (rows the load skipped, rows of a paste that failed).
    virtual int NewCode();
    virtual TVTFileList *Items() const { return Item.get(); }
    // One object from the current row of the read view; nullptr (logged) when the row is unreadable.
    virtual TVTFile *ReadRowData(const QSqlQuery &row, const TFileInfo &tmpl);
    // Loads the rows of the read view (restricted by filter, a condition with "?" placeholders for
    // binds); creates the root first when root is nullptr.
    virtual bool LoadItems(TVTFile *root, const QString &filter = QString(), const QVariantList &binds = {});
    virtual void LinkParents();
    // Marks doc and everything below it; returns the number of marked entries.
    virtual int MarkForDelete(TVTFile *doc);
    // The stored document, then the unsaved one, with this code; nullptr when there is none.
    virtual TVTFile *GetItem(int code) const;
    // A new unsaved document under parent (nullptr in the base collection).
    virtual TVTFile *CreateNewItem(TVTFile *parent);
    virtual TVTFile *CreateItem(const TFileInfo &info);
    // Stores and returns a new folder named "新しいフォルダ" (or "新しいフォルダ[n]" when a sibling has
    // that name); nullptr (logged) when it cannot be written.
    virtual TVTFile *CreateNewFolder(TVTFile *parent);
    // Moves doc from the unsaved list into Items().
    virtual void ItemAdd(TVTFile *doc);
    virtual bool SerchItem(const TVTFile *doc) const;
    // Pastes one clipboard entry as a new document under recFolder; nullptr when the paste fails.
    virtual TVTFile *Receive(TVTFile *recFolder, const ClipRecord &rec);

    void FormAdd(QObject *form);
    void FormDelete(QObject *form);
    int FormCount() const { return int(RefForms.size()); }
    // Asks every window except the active one to refresh below chgRoot.
    virtual void RefreshForm(TVTFile *chgRoot);
    // The same with no window spared (the active one included).
    void RefreshAllForms(TVTFile *chgRoot);

    // Deletes the entry with its whole subtree: documents first, then the folders that are left
    // empty. Documents that refuse (open in an editor) stay with every folder above them.
    void Delete(int index);
    void Delete(TVTFile *obj);
    // Drops a document object from memory (both lists) without touching its rows.
    void Discard(TVTFile *obj);

    // The names of this library, as every document created here gets them.
    TFileInfo TemplateInfo() const;
    VTConnection *connection() const { return m_con; }
    TVTFile *Root() const { return Item->Get(0); }
    TVTFileList *UnsavedItems() const { return tmpItem.get(); }
    QString lastError() const { return m_lastError; }

    // Called by a document that refuses an operation with a message for the user.
    void reportRefusal(const QString &message);

    QString RootName;
    int FileIConIndex = 0;
    int FolderIconIndex = 4;
    int OpenIconIndex = 8;
    // The window making the current change; RefreshForm does not ask it to refresh.
    QPointer<QObject> ActiveForm;

signals:
    // skip is the window that must not rebuild itself (nullptr: every window refreshes).
    void refreshRequested(TVTFile *chgRoot, QObject *skip);
    // Long deletions: a progress window shows these.
    void progressStarted(const QString &title, int maximum, const QString &label);
    void progressStep(int position, const QString &label);
    void progressFinished();
    // A document refused an operation (deleting an open document); the text is for the user.
    void operationRefused(const QString &message);
    // Reload() brought the library up to date with what another program stored.
    void reloaded();

protected:
    // Same as the public constructor, with the list that becomes Items() (a typed list of a kind).
    TVTFiles(VTConnection *con, const QString &db, const QString &tbl, const QString &infoTbl,
             std::unique_ptr<TVTFileList> items, QObject *parent);
    // Called once per load before the rows are read: look up the column positions.
    virtual void PrepareRowRead(const QSqlRecord &columns);
    // The query LoadItems reads (a condition may follow it); empty when the names cannot be used.
    // By default every column of the read view.
    virtual QString itemsSelect() const;
    void setError(const QString &logLine, const QString &detail);

    struct BaseColumns
    {
        int code = -1, name = -1, date = -1, type = -1, parent = -1;
    };
    BaseColumns m_cols;

    std::unique_ptr<TVTFileList> Item;
    std::unique_ptr<TVTFileList> tmpItem;
    QString DBPath;
    QString TblName;
    QString InfoTbl;
    QString Tbl_s;
    QList<QPointer<QObject>> RefForms;
    VTConnection *m_con = nullptr;
    QString m_lastError;

private:
    void deletePhase(int marked, bool folders, int &done);
    // The registry rows as new objects (not in any list); false when the view cannot be read.
    bool readItems(QList<TVTFile *> *out, const QString &filter = QString(), const QVariantList &binds = {});
};
