// Document collections: codes, folders, loading and linking, deleting subtrees.

#include "TestSession.h"

#include "documents/TVTClipBord.h"
#include "documents/TVTFiles.h"

#include <QSignalSpy>

namespace {

// Each test program keeps its own copy of this helper in an anonymous namespace. A failed load
// ends the run at once.
std::unique_ptr<TVTFiles> loadLibrary(const TestSession &s)
{
    auto lib = std::make_unique<TVTFiles>(s.con(), s.app()->DBName(), QStringLiteral("Ry_LibTree"), QStringLiteral("Ry_Lib"));
    if (!lib->LoadLibrary())
        qFatal("library not loaded: %s", qPrintable(lib->lastError()));
    return lib;
}

void addRow(const TestSession &s, int code, int parent, int type, const QString &name)
{
    // Bound values let names with quotes or Japanese text go in unchanged. Mk_Date is fixed, and a
    // failed insert ends the run.
    QSqlQuery q(s.db());
    q.prepare(QStringLiteral("INSERT INTO Ry_Lib (Code, Parent, Type, Name, Mk_Date) VALUES (?, ?, ?, ?, '2024-01-01 10:00:00')"));
    q.addBindValue(code);
    q.addBindValue(parent);
    q.addBindValue(type);
    q.addBindValue(name);
    if (!q.exec())
        qFatal("%s", qPrintable(q.lastError().text()));
}

// An unsaved document of the collection (what a kind's CreateNewItem makes).
TVTFile *addUnsaved(TVTFiles &lib, int code, TVTFile *folder)
{
    // Starts from the collection's template. ObjParent links the document to its folder in memory
    // and ParentCode carries that folder's code. The document enters only UnsavedItems and never
    // the table.
    TFileInfo info = lib.TemplateInfo();
    info.Code = code;
    info.FileType = ftKyoCook;
    info.ObjParent = folder;
    info.ParentCode = folder->FileCode();
    auto *doc = new TVTFile(info);
    lib.UnsavedItems()->Add(doc);
    return doc;
}

// Reads the codes still stored, in order. Delete tests compare this list to see what is left in
// Ry_Lib.
QList<int> storedCodes(const TestSession &s)
{
    QList<int> codes;
    for (const QString &r : s.rows(QStringLiteral("SELECT Code FROM Ry_Lib ORDER BY Code")))
        codes.append(r.toInt());
    return codes;
}

} // namespace

class TestVTFiles : public QObject
{
    Q_OBJECT
private slots:
    void newCode_data();
    void newCode();
    void loadLinksTreeAndToleratesOrphans();
    void folderCycleDoesNotHang();
    void newFolderNames();
    void markForDelete();
    void deleteFolderWithEverythingInIt();
    void deleteSparesOpenDocumentAndItsFolders();
    void deleteSparesFolderOfUnsavedDocument();
    void progressOnlyForSeveralEntries();
    void itemAddTakesFromUnsaved();
};

// NewCode is expected to give the lowest free code from 15 upwards. It must count stored rows,
// unsaved documents and rows written after the load. For example, with 15, 16 and 18 stored the
// answer is 17. With 15 loaded and 16 and 17 inserted later, it is 18, so the table is read again
// and not only the loaded list.
void TestVTFiles::newCode_data()
{
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<QList<int>>("unsaved");
    QTest::addColumn<QList<int>>("storedAfterLoad");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty library") << QList<int>() << QList<int>() << QList<int>() << 15;
    QTest::newRow("gap") << QList<int>{15, 16, 18} << QList<int>() << QList<int>() << 17;
    QTest::newRow("unsaved document") << QList<int>() << QList<int>{15} << QList<int>() << 16;
    QTest::newRow("codes below 15 do not count") << QList<int>{1, 2, 14} << QList<int>() << QList<int>() << 15;
    QTest::newRow("row stored after the load") << QList<int>{15} << QList<int>() << QList<int>{16, 17} << 18;
}

void TestVTFiles::newCode()
{
    QFETCH(QList<int>, stored);
    QFETCH(QList<int>, unsaved);
    QFETCH(QList<int>, storedAfterLoad);
    QFETCH(int, expected);
    TestSession s;
    for (int c : stored)
        addRow(s, c, 0, 1, QStringLiteral("f%1").arg(c));
    auto lib = loadLibrary(s);
    for (int c : unsaved)
        addUnsaved(*lib, c, lib->Root());
    for (int c : storedAfterLoad)
        addRow(s, c, 0, 8, QStringLiteral("x"));
    QCOMPARE(lib->NewCode(), expected);
}

void TestVTFiles::loadLinksTreeAndToleratesOrphans()
{
    TestSession s;
    addRow(s, 15, 0, 1, QStringLiteral("A"));
    addRow(s, 16, 15, 8, QStringLiteral("in A"));
    addRow(s, 17, 99, 8, QStringLiteral("orphan"));
    s.exec(QStringLiteral("INSERT INTO Ry_Lib (Code, Parent, Type, Name) VALUES (19, 0, 8, 'no date')"));
    auto lib = loadLibrary(s);
    // FileCnt counts the root plus the four rows. The orphan with Parent 99 stays loaded but gets
    // no folder. The row without Mk_Date gets an invalid FileDate.
    QCOMPARE(lib->FileCnt(), 5);
    QCOMPARE(lib->Root()->FileCode(), 0);
    QCOMPARE(lib->Root()->FileType(), ftRoot);
    QCOMPARE(lib->Root()->Folder(), nullptr);
    QCOMPARE(lib->GetItem(15)->Folder(), lib->Root());
    QCOMPARE(lib->GetItem(16)->Folder(), lib->GetItem(15));
    QCOMPARE(lib->GetItem(17)->Folder(), nullptr);
    QCOMPARE(lib->GetItem(19)->Folder(), lib->Root());
    QVERIFY(!lib->GetItem(19)->FileDate().isValid());
    QCOMPARE(lib->GetItem(16)->FileDate(), QDateTime(QDate(2024, 1, 1), QTime(10, 0)));
    // An orphan can be moved into a real folder (the move is written, not only linked).
    QVERIFY(lib->GetItem(17)->setFolder(lib->GetItem(15)));
    QCOMPARE(s.scalar(QStringLiteral("SELECT Parent FROM Ry_Lib WHERE Code = 17")).toInt(), 15);
}

void TestVTFiles::folderCycleDoesNotHang()
{
    TestSession s;
    // A and B name each other as parent, which makes a loop that never reaches the root. Walking
    // up from either one must still end.
    addRow(s, 15, 16, 1, QStringLiteral("A"));
    addRow(s, 16, 15, 1, QStringLiteral("B"));
    addRow(s, 17, 0, 1, QStringLiteral("C"));
    auto lib = loadLibrary(s);
    QVERIFY(!lib->GetItem(17)->CanMoveTo(lib->GetItem(15)));
    lib->GetItem(15)->setControlFlag(true);
    // Clearing B's mark walks up the loop to A and clears it, and the walk must stop instead of
    // cycling back to B.
    lib->GetItem(16)->setControlFlag(false);
    QVERIFY(!lib->GetItem(15)->ControlFlag());
}

// Each new folder takes the next free code, from 15 on. It gets the default name, or the name with
// [1], [2] and so on when a folder of that name is already in the same parent. A null parent means
// the root, as the stored Parent 0 of code 16 shows.
void TestVTFiles::newFolderNames()
{
    TestSession s;
    auto lib = loadLibrary(s);
    QSignalSpy refresh(lib.get(), &TVTFiles::refreshRequested);
    TVTFile *first = lib->CreateNewFolder(lib->Root());
    TVTFile *second = lib->CreateNewFolder(nullptr);
    QVERIFY(first && second);
    QCOMPARE(first->FileName(), QStringLiteral("新しいフォルダ"));
    QCOMPARE(second->FileName(), QStringLiteral("新しいフォルダ[1]"));
    QCOMPARE(first->FileCode(), 15);
    QCOMPARE(second->FileCode(), 16);
    TVTFile *inside = lib->CreateNewFolder(first);
    // The numbering counts per parent, so a folder inside first gets the plain name again.
    QCOMPARE(inside->FileName(), QStringLiteral("新しいフォルダ"));
    QCOMPARE(inside->Folder(), first);
    QCOMPARE(lib->CreateNewFolder(lib->Root())->FileName(), QStringLiteral("新しいフォルダ[2]"));
    QCOMPARE(refresh.count(), 4);
    // Each creation emits one refresh that carries the parent folder, here the root for the first.
    QCOMPARE(refresh.first().at(0).value<TVTFile *>(), lib->Root());
    QCOMPARE(s.rows(QStringLiteral("SELECT Code, Parent, Type, Name FROM Ry_Lib ORDER BY Code")),
             QStringList({QStringLiteral("15|0|1|新しいフォルダ"), QStringLiteral("16|0|1|新しいフォルダ[1]"),
                          QStringLiteral("17|15|1|新しいフォルダ"), QStringLiteral("18|0|1|新しいフォルダ[2]")}));
    QVERIFY(!s.scalar(QStringLiteral("SELECT Mk_Date FROM Ry_Lib WHERE Code = 18")).toString().isEmpty());
}

void TestVTFiles::markForDelete()
{
    TestSession s;
    addRow(s, 15, 0, 1, QStringLiteral("A"));
    addRow(s, 16, 15, 1, QStringLiteral("B"));
    addRow(s, 17, 16, 8, QStringLiteral("in B"));
    addRow(s, 18, 15, 8, QStringLiteral("in A"));
    addRow(s, 19, 0, 8, QStringLiteral("top"));
    auto lib = loadLibrary(s);
    // The count covers the folder and everything below it: A, B, "in B" and "in A" make 4. The top
    // document is not marked.
    QCOMPARE(lib->MarkForDelete(lib->GetItem(15)), 4);
    QVERIFY(!lib->GetItem(19)->ControlFlag());
    QCOMPARE(lib->MarkForDelete(lib->GetItem(19)), 1);
    // Marking 19 alone gives 1 and is expected to drop the earlier marks on A's subtree.
    QVERIFY(!lib->GetItem(15)->ControlFlag());
}

void TestVTFiles::deleteFolderWithEverythingInIt()
{
    TestSession s;
    addRow(s, 15, 0, 1, QStringLiteral("A"));
    addRow(s, 16, 15, 1, QStringLiteral("B"));
    addRow(s, 17, 16, 8, QStringLiteral("in B"));
    addRow(s, 18, 15, 8, QStringLiteral("in A"));
    addRow(s, 19, 0, 8, QStringLiteral("top"));
    auto lib = loadLibrary(s);
    // Deleting A removes it and every entry below it, from the table and from the collection.
    // FileCnt 2 is the root plus 19.
    lib->Delete(lib->GetItem(15));
    QCOMPARE(storedCodes(s), QList<int>{19});
    QCOMPARE(lib->FileCnt(), 2);
    for (int code : {15, 16, 17, 18})
        QCOMPARE(lib->GetItem(code), nullptr);
}

void TestVTFiles::deleteSparesOpenDocumentAndItsFolders()
{
    TestSession s;
    addRow(s, 15, 0, 1, QStringLiteral("A"));
    addRow(s, 16, 15, 1, QStringLiteral("B"));
    addRow(s, 17, 16, 8, QStringLiteral("open in B"));
    addRow(s, 18, 16, 8, QStringLiteral("other in B"));
    addRow(s, 19, 15, 8, QStringLiteral("in A"));
    addRow(s, 20, 15, 1, QStringLiteral("C"));
    addRow(s, 21, 20, 8, QStringLiteral("in C"));
    TVTClipBord clip;
    auto lib = loadLibrary(s);
    QObject editor;
    lib->GetItem(17)->Open(&editor);
    QSignalSpy refused(lib.get(), &TVTFiles::operationRefused);
    // With 17 open, everything else under A goes: 18, 19, 20 and 21. 17 stays, and so do B and A,
    // the folders on its path, with their links intact. The open document brings exactly one
    // operationRefused. FileCnt 4 is the root plus 15, 16 and 17.
    lib->Delete(lib->GetItem(15));
    QCOMPARE(storedCodes(s), (QList<int>{15, 16, 17}));
    QCOMPARE(refused.count(), 1);
    QCOMPARE(lib->GetItem(17)->Folder(), lib->GetItem(16));
    QCOMPARE(lib->GetItem(16)->Folder(), lib->GetItem(15));
    QCOMPARE(lib->FileCnt(), 4);
}

void TestVTFiles::deleteSparesFolderOfUnsavedDocument()
{
    TestSession s;
    addRow(s, 15, 0, 1, QStringLiteral("A"));
    addRow(s, 16, 15, 8, QStringLiteral("in A"));
    auto lib = loadLibrary(s);
    TVTFile *fresh = addUnsaved(*lib, 30, lib->GetItem(15));
    // The unsaved document inside A keeps A. Only the stored "in A" row is deleted, and fresh
    // still points at A.
    lib->Delete(lib->GetItem(15));
    QCOMPARE(storedCodes(s), QList<int>{15});
    QCOMPARE(fresh->Folder(), lib->GetItem(15));
}

void TestVTFiles::progressOnlyForSeveralEntries()
{
    TestSession s;
    addRow(s, 15, 0, 1, QStringLiteral("A"));
    addRow(s, 16, 15, 8, QStringLiteral("in A"));
    addRow(s, 17, 0, 8, QStringLiteral("single"));
    auto lib = loadLibrary(s);
    QSignalSpy started(lib.get(), &TVTFiles::progressStarted);
    QSignalSpy step(lib.get(), &TVTFiles::progressStep);
    QSignalSpy finished(lib.get(), &TVTFiles::progressFinished);
    // Deleting a single document sends no progress signals at all.
    lib->Delete(lib->GetItem(17));
    QCOMPARE(started.count(), 0);
    QCOMPARE(step.count(), 0);
    // A and its one document make two entries. That gives one start with a total of 2, one step
    // per entry and one finish.
    lib->Delete(lib->GetItem(15));
    QCOMPARE(started.count(), 1);
    QCOMPARE(started.first().at(0).toString(), QStringLiteral("ファイル削除中"));
    QCOMPARE(started.first().at(1).toInt(), 2);
    QCOMPARE(started.first().at(2).toString(), QStringLiteral("0/2"));
    QCOMPARE(step.count(), 2);
    QCOMPARE(step.last().at(1).toString(), QStringLiteral("ファイルの削除中    \u3000\u3000\u3000\u30002 / 2"));
    QCOMPARE(finished.count(), 1);
}

void TestVTFiles::itemAddTakesFromUnsaved()
{
    TestSession s;
    auto lib = loadLibrary(s);
    TVTFile *doc = addUnsaved(*lib, 15, lib->Root());
    // The unsaved document is found by code through GetItem, but SerchItem does not find it,
    // because it is not yet in the main list.
    QVERIFY(!lib->SerchItem(doc));
    QCOMPARE(lib->GetItem(15), doc);
    lib->ItemAdd(doc);
    // ItemAdd moves the document from the unsaved list into the collection, and adding it a second
    // time adds no duplicate. FileCnt 2 is the root plus this document.
    lib->ItemAdd(doc);
    QVERIFY(lib->SerchItem(doc));
    QCOMPARE(lib->UnsavedItems()->indexOf(doc), -1);
    QCOMPARE(lib->FileCnt(), 2);
    // Discard takes the document out again, so its code no longer resolves.
    lib->Discard(doc);
    QCOMPARE(lib->FileCnt(), 1);
    QCOMPARE(lib->GetItem(15), nullptr);
}

QTEST_GUILESS_MAIN(TestVTFiles)
#include "tst_vtfiles.moc"
