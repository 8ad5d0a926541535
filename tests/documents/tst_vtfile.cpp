// Documents and folders: moving, renaming, marks, export names, back references, the clipboard.

#include "TestSession.h"

#include "documents/TVTClipBord.h"
#include "documents/TVTFileList.h"
#include "documents/TVTFiles.h"

#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// A small library in Ry_Lib: A(15) holds B(16), B holds the document C(17); D(18) is a top folder.
void addTree(const TestSession &s)
{
    // The rows with Type 1 are the folders A, B and D, and C's Type 8 marks it as the document.
    // All four share one fixed Mk_Date so that no test depends on the clock.
    s.exec(QStringLiteral("INSERT INTO Ry_Lib (Code, Parent, Type, Name, Mk_Date) VALUES "
                          "(15, 0, 1, 'A', '2024-01-01 10:00:00'), (16, 15, 1, 'B', '2024-01-01 10:00:00'), "
                          "(17, 16, 8, 'C', '2024-01-01 10:00:00'), (18, 0, 1, 'D', '2024-01-01 10:00:00')"));
}

// Builds the collection over the session's connection and its two table names. A failed
// LoadLibrary ends the whole run through qFatal with the collection's lastError, so every test can
// use the result without checking it.
std::unique_ptr<TVTFiles> loadLibrary(const TestSession &s)
{
    auto lib = std::make_unique<TVTFiles>(s.con(), s.app()->DBName(), QStringLiteral("Ry_LibTree"), QStringLiteral("Ry_Lib"));
    if (!lib->LoadLibrary())
        qFatal("library not loaded: %s", qPrintable(lib->lastError()));
    return lib;
}

// Stands in for an editor window: closing it closes the document, as the window layer does.
class FakeEditor : public QObject
{
    Q_OBJECT
public:
    // The document that close() shuts. When it is left null, close() only counts.
    TVTFile *doc = nullptr;
    // Counts close() calls, so a test can see whether the document reached its editor, and how
    // often.
    int closed = 0;
public slots:
    // This is a slot, so the meta-object system can reach it as well as direct calls. It closes
    // the document just as the window layer does, which lets the destruction test see a real close
    // from the editor side.
    bool close()
    {
        ++closed;
        if (doc)
            doc->Close();
        return true;
    }
};

} // namespace

// Each test builds its own TestSession and collection, so rows and marks never carry over between
// tests or data rows.
class TestVTFile : public QObject
{
    Q_OBJECT
private slots:
    void canMoveTo_data();
    void canMoveTo();
    void moveWritesParentOnlyWhenAllowed();
    void moveOfUnstoredDocumentChangesNothing();
    void rename_data();
    void rename();
    void clearingMarkClearsEnclosingFolders();
    void exportFileNames_data();
    void exportFileNames();
    void exportNeedsExistingFolder();
    void destroyedDocumentEmptiesListEntries();
    void removedEntryIsNotTouchedLater();
    void listDestroyedBeforeDocument();
    void clipboardKeepsEntryOfDestroyedDocument();
    void deleteOfOpenDocumentIsRefused();
    void destroyingOpenDocumentClosesItsEditor();
};

// These rows set out the move rules. A folder may not go into itself or into anything below it (15
// into 16). Nothing may move onto the folder it is already in (16 onto 15, or 15 onto the root 0).
// The root never moves. Only the current parent counts as the same place, so C (17) may go up to A
// (15) even though A already holds C through B.
void TestVTFile::canMoveTo_data()
{
    QTest::addColumn<int>("moved");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("folder into its own subfolder") << 15 << 16 << false;
    QTest::newRow("folder onto itself") << 15 << 15 << false;
    QTest::newRow("onto its current folder") << 16 << 15 << false;
    QTest::newRow("the root never moves") << 0 << 18 << false;
    QTest::newRow("document to the root") << 17 << 0 << true;
    QTest::newRow("subfolder to another folder") << 16 << 18 << true;
    QTest::newRow("folder into an unrelated folder") << 18 << 16 << true;
    QTest::newRow("top folder to the root it is in") << 15 << 0 << false;
    QTest::newRow("document into a folder above its own") << 17 << 15 << true;
}

void TestVTFile::canMoveTo()
{
    QFETCH(int, moved);
    QFETCH(int, target);
    QFETCH(bool, allowed);
    TestSession s;
    addTree(s);
    auto lib = loadLibrary(s);
    // Code 0 is looked up like any other code and is expected to give the root, which the "root
    // never moves" row relies on.
    QCOMPARE(lib->GetItem(moved)->CanMoveTo(lib->GetItem(target)), allowed);
}

void TestVTFile::moveWritesParentOnlyWhenAllowed()
{
    TestSession s;
    addTree(s);
    auto lib = loadLibrary(s);
    QSignalSpy refresh(lib.get(), &TVTFiles::refreshRequested);
    TVTFile *a = lib->GetItem(15);
    TVTFile *b = lib->GetItem(16);
    // A into B is refused because B lies inside A. The refusal must leave three things alone: the
    // stored Parent, the in-memory link, and the refresh signal.
    QVERIFY(!a->setFolder(b));
    QCOMPARE(s.scalar(QStringLiteral("SELECT Parent FROM Ry_Lib WHERE Code = 15")).toInt(), 0);
    QCOMPARE(a->Folder(), lib->Root());
    QCOMPARE(refresh.count(), 0);

    // Moving B to D is allowed. One call writes Parent = 18, relinks B in memory, updates
    // FolderCode and emits exactly one refresh.
    QVERIFY(b->setFolder(lib->GetItem(18)));
    QCOMPARE(s.scalar(QStringLiteral("SELECT Parent FROM Ry_Lib WHERE Code = 16")).toInt(), 18);
    QCOMPARE(b->Folder(), lib->GetItem(18));
    QCOMPARE(b->FolderCode(), 18);
    QCOMPARE(refresh.count(), 1);
    // Now A no longer holds B, so A may go into B.
    QVERIFY(a->setFolder(b));
    // The loop check follows the current links, not the rows as they were loaded. That is why the
    // same A-into-B move now succeeds and is written.
    QCOMPARE(s.scalar(QStringLiteral("SELECT Parent FROM Ry_Lib WHERE Code = 15")).toInt(), 16);
}

void TestVTFile::moveOfUnstoredDocumentChangesNothing()
{
    TestSession s;
    addTree(s);
    auto lib = loadLibrary(s);
    TFileInfo info = lib->TemplateInfo();
    info.Code = 40;
    info.Name = QStringLiteral("new");
    info.FileType = ftKyoCook;
    // Code 40 has no row in Ry_Lib. The document is linked only in memory, so setFolder is
    // expected to refuse, and it must not insert a row as a side effect.
    info.ObjParent = lib->Root();
    TVTFile doc(info);
    QVERIFY(!doc.setFolder(lib->GetItem(18)));
    QCOMPARE(doc.Folder(), lib->Root());
    QCOMPARE(doc.FolderCode(), 0);
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM Ry_Lib WHERE Code = 40")).toInt(), 0);
}

// There are three paths. An unchanged name writes nothing and sends no refresh. A new name on a
// stored row updates that row. A name on an unstored document inserts its row.
void TestVTFile::rename_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("writes");
    QTest::newRow("same name writes nothing") << 17 << QStringLiteral("C") << false;
    QTest::newRow("stored row gets the name") << 17 << QStringLiteral("カレー") << true;
    QTest::newRow("unstored document gets a row") << 40 << QStringLiteral("新規") << true;
}

void TestVTFile::rename()
{
    QFETCH(int, code);
    QFETCH(QString, name);
    QFETCH(bool, writes);
    TestSession s;
    addTree(s);
    auto lib = loadLibrary(s);
    TFileInfo info = lib->TemplateInfo();
    info.Code = 40;
    info.Name = QStringLiteral("C");
    info.FileType = ftKyoCook;
    info.ParentCode = 18;
    TVTFile unstored(info);
    // Code 40 picks the unstored document, built from the template with ParentCode 18. Any other
    // code picks the loaded entry.
    TVTFile *doc = code == 40 ? &unstored : lib->GetItem(code);
    // The whole table is taken as a snapshot, so any write is caught, not only a change to Name.
    const QStringList before = s.rows(QStringLiteral("SELECT * FROM Ry_Lib ORDER BY Code"));
    QSignalSpy refresh(lib.get(), &TVTFiles::refreshRequested);
    // Mk_Date is stored to the second ("yyyy-MM-dd HH:mm:ss"). Taking the start one second back
    // keeps a date written in the same second >= start, once the fractional part is dropped.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-1);

    QVERIFY(doc->setFileName(name));
    QCOMPARE(doc->FileName(), name);
    QCOMPARE(s.rows(QStringLiteral("SELECT * FROM Ry_Lib ORDER BY Code")) != before, writes);
    QCOMPARE(refresh.count(), writes ? 1 : 0);
    if (!writes)
        return;
    QCOMPARE(s.scalar(QStringLiteral("SELECT Name FROM Ry_Lib WHERE Code = ?"), {code}).toString(), name);
    if (code == 40) {
        // A new row carries type, folder and the current date.
        QCOMPARE(s.scalar(QStringLiteral("SELECT Type FROM Ry_Lib WHERE Code = 40")).toInt(), int(ftKyoCook));
        QCOMPARE(s.scalar(QStringLiteral("SELECT Parent FROM Ry_Lib WHERE Code = 40")).toInt(), 18);
        const QDateTime stored = QDateTime::fromString(
            s.scalar(QStringLiteral("SELECT Mk_Date FROM Ry_Lib WHERE Code = 40")).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY(stored >= start);
    }
}

void TestVTFile::clearingMarkClearsEnclosingFolders()
{
    TestSession s;
    addTree(s);
    auto lib = loadLibrary(s);
    for (int code : {15, 16, 17, 18})
        lib->GetItem(code)->setControlFlag(true);
    // Clearing C's mark walks up its chain: B (16) and then A (15) lose their marks. D (18) is
    // outside the chain and keeps its mark.
    lib->GetItem(17)->setControlFlag(false);
    QVERIFY(!lib->GetItem(16)->ControlFlag());
    QVERIFY(!lib->GetItem(15)->ControlFlag());
    QVERIFY(lib->GetItem(18)->ControlFlag());
    // Setting a mark does not spread.
    lib->GetItem(17)->setControlFlag(true);
    QVERIFY(!lib->GetItem(16)->ControlFlag());
}

void TestVTFile::exportFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");
    QTest::newRow("dish") << QStringLiteral("朝食") << int(ftCook) << QStringList() << QStringLiteral("朝食.VTR");
    QTest::newRow("second export of a dish") << QStringLiteral("朝食") << int(ftCook) << QStringList{QStringLiteral("朝食.VTR")}
                                             << QStringLiteral("朝食1.VTR");
    QTest::newRow("third export of a food") << QStringLiteral("朝食") << int(ftKyoCook)
                                            << QStringList{QStringLiteral("朝食.VTF"), QStringLiteral("朝食1.VTF")}
                                            << QStringLiteral("朝食2.VTF");
    QTest::newRow("path separators") << QStringLiteral("../../etc/passwd") << int(ftKyoCook) << QStringList()
                                     << QStringLiteral(".._.._etc_passwd.VTF");
    QTest::newRow("backslash") << QStringLiteral("a\\b") << int(ftKyoCook) << QStringList() << QStringLiteral("a_b.VTF");
    QTest::newRow("parent folder") << QStringLiteral("..") << int(ftKyoCook) << QStringList() << QStringLiteral("__.VTF");
    QTest::newRow("empty name") << QString() << int(ftKyoCook) << QStringList() << QStringLiteral("_.VTF");
    QTest::newRow("quotes and reserved") << QStringLiteral("a\"b\"<c>") << int(ftKyoCook) << QStringList()
                                         << QStringLiteral("a_b__c_.VTF");
}

void TestVTFile::exportFileNames()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);
    // Each existing file is created empty, only to take up its name in the folder.
    QTemporaryDir dir;
    for (const QString &f : existing) {
        QFile file(dir.filePath(f));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    TFileInfo info;
    info.Code = 20;
    info.Name = name;
    info.FileType = TVTFileType(type);
    TVTFile doc(info);
    const QString path = doc.ExportFileName(dir.path());
    QCOMPARE(QFileInfo(path).fileName(), expected);
    // The result must sit directly in the given folder. Both sides are compared as absolute paths,
    // so relative forms of the same folder still match.
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
}

void TestVTFile::exportNeedsExistingFolder()
{
    TFileInfo info;
    info.Name = QStringLiteral("朝食");
    info.FileType = ftKyoCook;
    TVTFile doc(info);
    // A folder that does not exist gives an empty name, not a path. FileExport is expected to fail
    // even into an existing folder for a document built from a bare TFileInfo.
    QVERIFY(doc.ExportFileName(QStringLiteral("/nonexistent/folder")).isEmpty());
    QVERIFY(!doc.FileExport(QDir::tempPath()));
}

// Deleting a document empties its entries but does not remove them, so Count stays at 3 and 1. The
// same document entered twice in one list, and once in another, is cleared in every place.
void TestVTFile::destroyedDocumentEmptiesListEntries()
{
    TFileInfo info;
    auto *doc = new TVTFile(info);
    TVTFile other(info);
    TVTFileList a, b;
    a.Add(&other);
    a.Add(doc);
    a.Add(doc);
    b.Add(doc);
    delete doc;
    QCOMPARE(a.Count(), 3);
    QCOMPARE(a.Get(0), &other);
    QCOMPARE(a.Get(1), nullptr);
    QCOMPARE(a.Get(2), nullptr);
    QCOMPARE(b.Count(), 1);
    QCOMPARE(b.Get(0), nullptr);
}

void TestVTFile::removedEntryIsNotTouchedLater()
{
    TFileInfo info;
    auto *doc = new TVTFile(info);
    TVTFile other(info);
    TVTFileList list;
    list.Add(doc);
    // After Remove the list must stop tracking the document. Otherwise deleting it later would
    // clear position 0, which by then holds other.
    list.Remove(0);
    list.Add(&other);
    // The entry was removed before; the same position now holds another document, which stays.
    delete doc;
    QCOMPARE(list.Count(), 1);
    QCOMPARE(list.Get(0), &other);

    auto *replaced = new TVTFile(info);
    // Put over an entry must also drop the tracking of the document that was overwritten. Deleting
    // replaced must leave other at position 0.
    list.Put(0, replaced);
    list.Put(0, &other);
    delete replaced;
    QCOMPARE(list.Get(0), &other);
}

void TestVTFile::listDestroyedBeforeDocument()
{
    TFileInfo info;
    auto *doc = new TVTFile(info);
    {
        TVTFileList list;
        list.Add(doc);
    }
    // The document must not reach the list that is gone (the sanitizer build catches a stale one).
    delete doc;
    // A null entry can be added and reads back as nullptr.
    TVTFileList list;
    list.Add(nullptr);
    QCOMPARE(list.Get(0), nullptr);
}

void TestVTFile::clipboardKeepsEntryOfDestroyedDocument()
{
    TVTClipBord clip;
    TFileInfo info;
    auto *doc = new TVTFile(info);
    TVTFile other(info);
    auto rec = std::make_unique<ClipRecord>();
    rec->VTFile = doc;
    // Info is plain data here. It must survive the deletion unchanged while only VTFile is
    // cleared.
    rec->Info = QStringLiteral(" x FROM t");
    clip.AddItem(std::move(rec));
    auto rec2 = std::make_unique<ClipRecord>();
    rec2->VTFile = &other;
    clip.AddItem(std::move(rec2));
    delete doc;
    QCOMPARE(clip.Count(), 2);
    QCOMPARE(clip.Get(0)->VTFile, nullptr);
    QCOMPARE(clip.Get(0)->Info, QStringLiteral(" x FROM t"));
    QCOMPARE(clip.Get(1)->VTFile, &other);
    // DeleteItem removes the entries of the given document, so other's record goes and the emptied
    // record stays.
    clip.DeleteItem(&other);
    QCOMPARE(clip.Count(), 1);
    clip.DeleteItem(nullptr); // an entry whose document is gone is not "the document nullptr"
    QCOMPARE(clip.Count(), 1);
}

void TestVTFile::deleteOfOpenDocumentIsRefused()
{
    TestSession s;
    addTree(s);
    TVTClipBord clip;
    auto lib = loadLibrary(s);
    TVTFile *c = lib->GetItem(17);
    auto rec = std::make_unique<ClipRecord>();
    rec->VTFile = c;
    clip.AddItem(std::move(rec));
    // Marks are set on C and both of its folders, so the test can see that a refused delete clears
    // the chain above C.
    for (int code : {15, 16, 17})
        lib->GetItem(code)->setControlFlag(true);
    // A plain QObject is enough to stand for the editor, because Open only records it as the
    // document's form.
    QObject editor;
    c->Open(&editor);
    QSignalSpy refused(lib.get(), &TVTFiles::operationRefused);
    // While C is open, Delete is refused. The refusal must come with all of these: a lastError
    // text, exactly one operationRefused, cleared marks up the chain, the row kept and the
    // clipboard entry kept.
    QVERIFY(!c->Delete());
    QCOMPARE(c->lastError(), QStringLiteral("\"C\"は現在編集中のため削除できません。"));
    QCOMPARE(refused.count(), 1);
    QVERIFY(!lib->GetItem(16)->ControlFlag());
    QVERIFY(!lib->GetItem(15)->ControlFlag());
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM Ry_Lib WHERE Code = 17")).toInt(), 1);
    QCOMPARE(clip.Count(), 1);

    // Close ends editing and drops the form. After that the same Delete succeeds: it removes the
    // row and the clipboard entry that points at C.
    c->Close();
    QVERIFY(!c->Editing());
    QCOMPARE(c->Form(), nullptr);
    QVERIFY(c->Delete());
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM Ry_Lib WHERE Code = 17")).toInt(), 0);
    QCOMPARE(clip.Count(), 0);
}

void TestVTFile::destroyingOpenDocumentClosesItsEditor()
{
    TFileInfo info;
    auto *doc = new TVTFile(info);
    FakeEditor editor;
    editor.doc = doc;
    doc->Open(&editor);
    QVERIFY(doc->Editing());
    QCOMPARE(doc->Form(), &editor);
    // FormClose is expected to reach the editor's close() once. In turn, close() runs
    // doc->Close(), and editing ends.
    doc->FormClose();
    QCOMPARE(editor.closed, 1);
    QVERIFY(!doc->Editing());
    doc->Open(&editor);
    // Deleting a document that is open again is expected to close its editor too, which raises the
    // count to 2.
    delete doc;
    QCOMPARE(editor.closed, 2);
}

// Runs the tests without a GUI application. The .moc include is needed because the Q_OBJECT
// classes live in this .cpp file.
QTEST_GUILESS_MAIN(TestVTFile)
#include "tst_vtfile.moc"
