// The rules a library window shows, without the window: which documents the list holds for a folder
// and a search, and which of them are shown dimmed as cut.

#include "documents/ClipRecord.h"
#include "documents/TVTClipBord.h"
#include "documents/TVTFile.h"
#include "documents/VTListScope.h"

#include <QTest>

#include <functional>

using ClipSetup = std::function<void(TVTClipBord &, TVTFile *doc, TVTFile *other)>;
// Registering the std::function type lets it serve as a test data column.
Q_DECLARE_METATYPE(ClipSetup)

namespace {
// Clears the clipboard first, so each call replaces the contents. It then sets the flag and adds
// one record per document; each record passes into the clipboard through its unique_ptr.
void put(TVTClipBord &clip, TCutCopyFlag flag, std::initializer_list<TVTFile *> docs)
{
    clip.Clear();
    clip.setCCFlag(flag);
    for (TVTFile *d : docs) {
        auto rec = std::make_unique<ClipRecord>();
        rec->VTFile = d;
        clip.AddItem(std::move(rec));
    }
}
} // namespace

class TestListRules : public QObject
{
    Q_OBJECT
private slots:
    void listScope_data();
    void listScope();
    void cutMarks_data();
    void cutMarks();
};

// Each row gives the search state, a document's folder and name, and whether the list shows it;
// the folder chosen in the tree is always 5.
void TestListRules::listScope_data()
{
    QTest::addColumn<bool>("filtering");
    QTest::addColumn<bool>("allFolders");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("shown");
    // Folder 5 is the one chosen in the tree.
    QTest::newRow("folder view: in the folder") << false << false << QString() << 5 << QStringLiteral("ごはん") << true;
    QTest::newRow("folder view: elsewhere") << false << false << QString() << 7 << QStringLiteral("ごはん") << false;
    // With filtering off, AllFolders and the text are ignored and only the folder counts.
    QTest::newRow("folder view ignores the scope") << false << true << QStringLiteral("ご") << 7 << QStringLiteral("ごはん") << false;
    QTest::newRow("search in folder: match") << true << false << QStringLiteral("はん") << 5 << QStringLiteral("ごはん") << true;
    QTest::newRow("search in folder: match elsewhere") << true << false << QStringLiteral("はん") << 7 << QStringLiteral("ごはん") << false;
    QTest::newRow("search in folder: no match") << true << false << QStringLiteral("汁") << 5 << QStringLiteral("ごはん") << false;
    // An empty search box matches every name in the chosen folder.
    QTest::newRow("search in folder, empty box") << true << false << QString() << 5 << QStringLiteral("ごはん") << true;
    QTest::newRow("search everywhere: match elsewhere") << true << true << QStringLiteral("はん") << 7 << QStringLiteral("ごはん") << true;
    QTest::newRow("search everywhere: no match") << true << true << QStringLiteral("汁") << 5 << QStringLiteral("ごはん") << false;
    // Nothing to search for: the chosen folder, not the whole library.
    QTest::newRow("everywhere, empty box: in the folder") << true << true << QString() << 5 << QStringLiteral("ごはん") << true;
    QTest::newRow("everywhere, empty box: elsewhere") << true << true << QString() << 7 << QStringLiteral("ごはん") << false;
}

void TestListRules::listScope()
{
    QFETCH(bool, filtering);
    QFETCH(bool, allFolders);
    QFETCH(QString, text);
    QFETCH(int, folder);
    QFETCH(QString, name);
    QFETCH(bool, shown);
    VTListScope scope;
    scope.Filtering = filtering;
    scope.AllFolders = allFolders;
    scope.Text = text;
    // The last argument is the chosen folder, which the rows above compare against.
    QCOMPARE(scope.Shows(folder, name, 5), shown);
}

// Each row sets up the clipboard against doc and other, and says whether doc must show as cut.
void TestListRules::cutMarks_data()
{
    QTest::addColumn<ClipSetup>("setup");
    QTest::addColumn<bool>("cut");
    QTest::newRow("empty clipboard") << ClipSetup([](TVTClipBord &, TVTFile *, TVTFile *) {}) << false;
    QTest::newRow("cut") << ClipSetup([](TVTClipBord &c, TVTFile *d, TVTFile *) { put(c, ccCut, {d}); }) << true;
    QTest::newRow("cut among others") << ClipSetup([](TVTClipBord &c, TVTFile *d, TVTFile *o) { put(c, ccCut, {o, d}); }) << true;
    QTest::newRow("copied, not cut") << ClipSetup([](TVTClipBord &c, TVTFile *d, TVTFile *) { put(c, ccCopy, {d}); }) << false;
    QTest::newRow("another one cut") << ClipSetup([](TVTClipBord &c, TVTFile *, TVTFile *o) { put(c, ccCut, {o}); }) << false;
    // The second put clears the clipboard, so the cut entry is gone and the flag is now copy.
    QTest::newRow("cut, then something copied") << ClipSetup([](TVTClipBord &c, TVTFile *d, TVTFile *o) {
        put(c, ccCut, {d});
        put(c, ccCopy, {o});
    }) << false;
    QTest::newRow("cut and pasted (the clipboard emptied)") << ClipSetup([](TVTClipBord &c, TVTFile *d, TVTFile *) {
        put(c, ccCut, {d});
        c.Clear();
    }) << false;
    // The flag is still cut, but only other is left on the clipboard, so doc is not cut.
    QTest::newRow("cut, its entry taken by the paste") << ClipSetup([](TVTClipBord &c, TVTFile *d, TVTFile *o) {
        put(c, ccCut, {d, o});
        c.DeleteItem(d);
    }) << false;
}

void TestListRules::cutMarks()
{
    QFETCH(ClipSetup, setup);
    QFETCH(bool, cut);
    TVTClipBord clip;
    TFileInfo info;
    // Both documents share one file info, so IsCut must tell them apart as objects; the "another
    // one cut" row depends on this.
    TVTFile doc(info);
    TVTFile other(info);
    setup(clip, &doc, &other);
    QCOMPARE(clip.IsCut(&doc), cut);
    // A null document is never reported as cut, whatever the clipboard holds.
    QVERIFY(!clip.IsCut(nullptr));
}

QTEST_GUILESS_MAIN(TestListRules)
#include "tst_listrules.moc"
