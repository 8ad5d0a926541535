// The window program on a PostgreSQL server while other programs change the same library: the
// library window follows their commits, and a save over their change asks first.

#include "CliRunner.h"
#include "pg/PgTestServer.h"
#include "ui/WidgetDriver.h"

#include "core/TVortana.h"
#include "core/VTConnection.h"
#include "core/VTLibraryWatch.h"
#include "core/VTSettings.h"
#include "dishes/TKyoRyouriFile.h"
#include "dishes/TKyoRyouriFiles.h"
#include "dishes/TRyData.h"
#include "ui/core/TKyoMainFrm.h"
#include "ui/core/TKyofrmMainMenu.h"
#include "ui/dishes/TKyoEditRyouri.h"
#include "ui/dishes/TKyoListRy.h"
#include "controls/TplButton.h"
#include "core/VTMessages.h"
#include "ingredients/TZaiListModel.h"
#include "ui/core/TConfigForm.h"
#include "ui/ingredients/TFrmZaiEdit.h"
#include "ui/ingredients/TZaiSctFrm.h"

#include <QComboBox>
#include <QMenu>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QListWidget>
#include <QTableView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

// Returns a point to click on a tree item. The item is scrolled into view first so that its visual
// rect falls inside the viewport. The point lies at most 30 pixels in from the row's left edge,
// and at half the row's width when the row is narrower, at the row's vertical center. For example,
// a row 200 wide starting at x=0 gives x=30, and a row 40 wide gives x=20.
QPoint on(QTreeWidget *view, QTreeWidgetItem *item)
{
    view->scrollToItem(item);
    const QRect r = view->visualItemRect(item);
    return QPoint(r.left() + qMin(30, r.width() / 2), r.center().y());
}

// Searches top-level items only, matching on the text of column 0; child rows are never looked at.
// It returns the first match, or null when there is none, and the QTRY_VERIFY calls below use that
// null as the condition to keep waiting.
QTreeWidgetItem *rowNamed(QTreeWidget *view, const QString &name)
{
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        if (view->topLevelItem(i)->text(0) == name)
            return view->topLevelItem(i);
    return nullptr;
}

// Returns the column-0 texts in the order selectedItems gives them, or an empty list when nothing
// is selected.
QStringList selectedNames(QTreeWidget *view)
{
    QStringList names;
    for (QTreeWidgetItem *item : view->selectedItems())
        names.append(item->text(0));
    return names;
}

// findChild searches every descendant, not only direct children, and returns null when no widget
// has that object name.
QWidget *button(QWidget *parent, const QString &objectName)
{
    return parent->findChild<QWidget *>(objectName);
}

// The value of the first row of a query on the test's own connection, as text.
QString firstValue(Pg &pg, const QString &sql)
{
    QSqlQuery q(pg.db());
    // A failed exec and an empty result both return text starting with "error: ", so a QCOMPARE
    // against an expected value fails and shows that text.
    if (!q.exec(sql) || !q.next())
        return QStringLiteral("error: ") + q.lastError().text();
    return q.value(0).toString();
}

// Types into a line edit as a person would: everything selected, the text, then Enter.
void retype(QLineEdit *e, const QString &text)
{
    // setFocus only takes effect in the active window, so the line edit's window is activated
    // first.
    QApplication::setActiveWindow(e->window());
    e->setFocus();
    // Selecting everything first makes the typed text replace the old content instead of being
    // inserted into it.
    e->selectAll();
    // Each character is sent as a press and a release carrying Qt::Key_unknown with the character
    // as text, so characters that have no key code, such as the Japanese ones these tests type,
    // still arrive as text input.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(e, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(e, &release);
    }
    // Return ends the entry, so anything the line edit does on Enter runs as it would for a person
    // typing.
    QTest::keyClick(e, Qt::Key_Return);
}

} // namespace

// Each private slot runs against a database and data folder created for it in init and released in
// cleanup.
class TestPgWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void libraryWindowFollowsAnotherProgram();
    void saveOverAnotherProgramsChangeAsks_data();
    void saveOverAnotherProgramsChangeAsks();
    void backupIsRefusedOnTheServer();
    void ingredientAndSettingsWindowsOnTheServer();

private:
    // Runs the command-line program as another machine would: its own data folder, the same server.
    CliResult otherProgram(const QStringList &args);
    // Starts the frame on the server and opens the food library from the main menu.
    TKyoListRy *startWithFoodLibrary(TKyoMainFrm &frame);

    std::unique_ptr<TestDatabase> m_db;
    // Holds two data folders: "window" for the frame in this process and "other" for every
    // command-line run.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The same connection string goes to the window through VTSettings and to the command line
    // through --server.
    QString m_conn;
    // The counter is incremented before use, so the first test gets vt_window_1, the next
    // vt_window_2, and so on. Every test function and every data row therefore gets a database
    // name of its own.
    int m_serial = 0;
};

void TestPgWindow::init()
{
    m_db = std::make_unique<TestDatabase>(QStringLiteral("vt_window_%1").arg(++m_serial), true);
    QVERIFY(m_db->ok());
    m_conn = m_db->conninfo();
    m_dir = std::make_unique<QTemporaryDir>();
    // The folder has to exist before the environment variable points at it.
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("window"))));
    // backupIsRefusedOnTheServer later checks this folder for .mdb files.
    qputenv("VORTANA_DATA_DIR", m_dir->filePath(QStringLiteral("window")).toUtf8());
    VTSettings::setServer(m_conn);
}

void TestPgWindow::cleanup()
{
    // The server setting is cleared first, then the database is released, then the folder is
    // removed, so the setting never names a database that has already gone.
    VTSettings::setServer(QString());
    m_db.reset();
    m_dir.reset();
}

CliResult TestPgWindow::otherProgram(const QStringList &args)
{
    // Every run uses the same "other" data folder and --json, so results can be read with json();
    // the caller's arguments come after these fixed options.
    return runCli(QStringList{QStringLiteral("--data"), m_dir->filePath(QStringLiteral("other")), QStringLiteral("--server"),
                              m_conn, QStringLiteral("--json")}
                  + args);
}

TKyoListRy *TestPgWindow::startWithFoodLibrary(TKyoMainFrm &frame)
{
    // The spy is attached before show so that a started signal emitted while showing is not
    // missed.
    QSignalSpy started(&frame, &TKyoMainFrm::started);
    frame.show();
    // Waits at most 10 s. The first argument of the first emission is the success flag. On failure
    // the start error is logged and null is returned; callers then print startError through
    // QVERIFY2.
    if (!started.wait(10000) || !started.first().first().toBool()) {
        qWarning() << "start failed:" << frame.startError();
        return nullptr;
    }
    // Also returns null when there is no library watch or the program is not on a server, so these
    // tests cannot pass against a local database.
    if (!frame.libraryWatch() || !TVortana::instance()->isServer())
        return nullptr;
    // The main menu has to be showing before its button can be clicked.
    if (!QTest::qWaitFor([&frame]() { return frame.mainMenu() && frame.mainMenu()->isVisible(); }))
        return nullptr;
    QTest::mouseClick(button(frame.mainMenu(), QStringLiteral("plButton3")), Qt::LeftButton);
    return frame.foodLibraryWindow();
}

void TestPgWindow::libraryWindowFollowsAnotherProgram()
{
    // The foods below are filed in folder 15.
    QCOMPARE(otherProgram({QStringLiteral("foodlib"), QStringLiteral("mkdir"), QStringLiteral("--parent"), QStringLiteral("0")}).exitCode, 0);
    // Both foods exist before the frame starts, so they are part of the window's first load.
    for (const QString &name : {QStringLiteral("肉じゃが"), QStringLiteral("ごはん")})
        QCOMPARE(otherProgram({QStringLiteral("foodlib"), QStringLiteral("new"), name, QStringLiteral("--line"),
                               QStringLiteral("01088:150"), QStringLiteral("--folder"), QStringLiteral("15")})
                     .exitCode,
                 0);

    TKyoMainFrm frame;
    frame.setExitConfirmed(true);
    TKyoListRy *w = startWithFoodLibrary(frame);
    QVERIFY2(w, qPrintable(frame.startError()));
    QTRY_VERIFY(w->isVisible());
    // The folder open, one food selected in the list.
    QTest::mouseClick(w->treeView()->viewport(), Qt::LeftButton, {}, on(w->treeView(), w->TreeItem(15)));
    QTRY_VERIFY(rowNamed(w->listView(), QStringLiteral("ごはん")));
    QTest::mouseClick(w->listView()->viewport(), Qt::LeftButton, {}, on(w->listView(), rowNamed(w->listView(), QStringLiteral("ごはん"))));
    QCOMPARE(selectedNames(w->listView()), QStringList{QStringLiteral("ごはん")});

    // Another machine adds a food to that folder and another outside it.
    QCOMPARE(otherProgram({QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("味噌汁 '豆腐'"),
                           QStringLiteral("--line"), QStringLiteral("01088:20"), QStringLiteral("--folder"), QStringLiteral("15")})
                 .exitCode,
             0);
    // A second top-level folder is made, and its code is read from the "Code" field of the JSON
    // result.
    const CliResult folder = otherProgram({QStringLiteral("foodlib"), QStringLiteral("mkdir"), QStringLiteral("--parent"), QStringLiteral("0")});
    QCOMPARE(folder.exitCode, 0);
    const int folderCode = folder.json().object().value(QStringLiteral("Code")).toInt();
    // The new folder's code must differ from the open folder 15 and lie above it.
    QVERIFY(folderCode > 15);
    // The window has no part in these commits, so each wait of up to 10 s only ends once the
    // library watch has brought in the other program's changes.
    QTRY_VERIFY_WITH_TIMEOUT(rowNamed(w->listView(), QStringLiteral("味噌汁 '豆腐'")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(w->TreeItem(folderCode), 10000);
    // The same folder, the same selection; the new food in the library's objects too.
    QCOMPARE(w->SelectedNode() ? w->SelectedNode()->FileCode() : -1, 15);
    QCOMPARE(selectedNames(w->listView()), QStringList{QStringLiteral("ごはん")});
    // Three rows: the two foods made before start plus the one the other program added to folder
    // 15.
    QCOMPARE(w->listView()->topLevelItemCount(), 3);
    // Null entries are skipped. A count of exactly one shows that the refresh added the food to
    // the library's objects once and did not add it twice.
    int found = 0;
    for (TVTFile *f : *frame.foodLibrary()->Items())
        if (f && f->FileName() == QStringLiteral("味噌汁 '豆腐'"))
            ++found;
    QCOMPARE(found, 1);
    // A picture of the frame for a person to look at, when asked for.
    const QString shots = qEnvironmentVariable("VORTANA_PGTEST_SHOTS");
    // The screenshot is taken only when VORTANA_PGTEST_SHOTS names a folder; a failed save fails
    // the test.
    if (!shots.isEmpty())
        QVERIFY(frame.grab().save(shots + QStringLiteral("/server-food-library.png")));
}

void TestPgWindow::saveOverAnotherProgramsChangeAsks_data()
{
    // Two rows, one for each answer to the overwrite question.
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("no keeps the other's version") << false;
    QTest::newRow("yes stores this one") << true;
}

void TestPgWindow::saveOverAnotherProgramsChangeAsks()
{
    QFETCH(bool, overwrite);
    const CliResult made = otherProgram({QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("煮物"),
                                         QStringLiteral("--servings"), QStringLiteral("3"), QStringLiteral("--line"),
                                         QStringLiteral("01088:180")});
    QCOMPARE(made.exitCode, 0);
    const int code = made.json().object().value(QStringLiteral("Code")).toInt();
    // The food's code is taken from the JSON result and must be at least 15.
    QVERIFY(code >= 15);

    TKyoMainFrm frame;
    frame.setExitConfirmed(true);
    TKyoListRy *w = startWithFoodLibrary(frame);
    QVERIFY2(w, qPrintable(frame.startError()));
    QTRY_VERIFY(w->isVisible() && rowNamed(w->listView(), QStringLiteral("煮物")));
    const QPoint at = on(w->listView(), rowNamed(w->listView(), QStringLiteral("煮物")));
    QTest::mouseClick(w->listView()->viewport(), Qt::LeftButton, {}, at);
    // A single click selects the row; the double click on the same point opens the editor.
    QTest::mouseDClick(w->listView()->viewport(), Qt::LeftButton, {}, at);
    // The library object is looked up by code; dynamic_cast gives null if it is not a
    // TKyoRyouriFile.
    auto *food = dynamic_cast<TKyoRyouriFile *>(frame.foodLibrary()->GetItem(code));
    QVERIFY(food);
    // EditForm is filled after the double click is handled, so the test waits until it holds a
    // TKyoEditRyouri.
    QTRY_VERIFY(qobject_cast<TKyoEditRyouri *>(food->EditForm.data()));
    auto *editor = qobject_cast<TKyoEditRyouri *>(food->EditForm.data());
    QTRY_VERIFY(editor->isVisible());
    // Servings are typed over from 3 to 5; Edited() then reports unsaved changes.
    editor->servingsEdit()->selectAll();
    QTest::keyClicks(editor->servingsEdit(), QStringLiteral("5"));
    QVERIFY(editor->Edited());

    {
        // Another program saves the same food meanwhile, through the program's own save, in a
        // session of its own.
        VTConnection::Options o;
        o.createViews = true;
        QString err;
        // A separate connection makes this save another session's commit. err receives the reason
        // when the connection fails.
        auto other = VTConnection::openServer(m_conn, o, &err);
        QVERIFY2(other, qPrintable(err));
        // The other program's library object is built on that connection, with its own tree and
        // table names.
        TKyoRyouriFiles lib(other.get(), QString(), QStringLiteral("Ry_LibTree"), QStringLiteral("Ry_Lib"));
        QVERIFY2(lib.LoadLibrary(), qPrintable(lib.lastError()));
        auto *theirs = dynamic_cast<TKyoRyouriFile *>(lib.GetItem(code));
        QVERIFY(theirs);
        TRyData lines;
        QVERIFY(theirs->LoadLines(lines));
        // There is exactly one line, the one made with --line.
        QCOMPARE(lines.Count(), 1);
        // The window still holds 180 for this line; the other session commits 77.
        lines.Get(0)->Syoumi = 77;
        // The other session saves servings as "3", which is why the refusing row expects Ninzu 3.
        QVERIFY2(theirs->SaveLines(lines, QStringLiteral("3"), QStringLiteral("100")), qPrintable(theirs->lastError()));
    }

    // The first Yes answers the ordinary save question; the second answer, Yes or No by row,
    // answers the conflict question.
    MessageBoxAnswerer answers({QMessageBox::Yes, overwrite ? QMessageBox::Yes : QMessageBox::No});
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(answers.done());
    // value(1) returns an empty string when only one box appeared, so the compare fails instead of
    // indexing out of range.
    QCOMPARE(answers.texts.value(1), QStringLiteral("\"煮物\"は開いた後に他の利用者が変更しています。\r上書きして保存しますか？"));

    Pg pg(m_db->name());
    const QString where = QStringLiteral(" WHERE Ry = %1").arg(code);
    // Yes stores the window's 180 over the other session's 77; No leaves 77 in place.
    QCOMPARE(firstValue(pg, QStringLiteral("SELECT Syoumi FROM vtr.Ry_Lib_s") + where).toDouble(), overwrite ? 180.0 : 77.0);
    QCOMPARE(firstValue(pg, QStringLiteral("SELECT Ninzu FROM vtr.Ry_Lib WHERE Code = %1").arg(code)),
             overwrite ? QStringLiteral("5") : QStringLiteral("3"));
    // Exactly one line row either way: overwriting replaces the lines instead of adding to them.
    QCOMPARE(firstValue(pg, QStringLiteral("SELECT count(*) FROM vtr.Ry_Lib_s") + where), QStringLiteral("1"));
    // No leaves the edits in the window, unsaved; yes saved them.
    QCOMPARE(editor->Edited(), !overwrite);

    if (overwrite) {
        // What this save stored is the new reference: the next save asks nothing more.
        editor->servingsEdit()->selectAll();
        QTest::keyClicks(editor->servingsEdit(), QStringLiteral("4"));
        // Only one box is expected, the plain save question, with no conflict question after it.
        MessageBoxAnswerer once({QMessageBox::Yes});
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(once.done());
        QTRY_VERIFY(!editor->Edited());
        QCOMPARE(once.texts, QStringList{QStringLiteral("保存します。よろしいですか？")});
        // The second save stored servings 4 without asking about a conflict.
        QCOMPARE(firstValue(pg, QStringLiteral("SELECT Ninzu FROM vtr.Ry_Lib WHERE Code = %1").arg(code)), QStringLiteral("4"));
    } else {
        // Closing with unsaved edits asks once; answering No closes the editor without saving.
        MessageBoxAnswerer dontSave({QMessageBox::No});
        editor->close();
        QTRY_VERIFY(dontSave.done());
    }
}

void TestPgWindow::backupIsRefusedOnTheServer()
{
    TKyoMainFrm frame;
    frame.setExitConfirmed(true);
    QVERIFY2(startWithFoodLibrary(frame), qPrintable(frame.startError()));
    MessageBoxAnswerer ok({QMessageBox::Ok});
    // On a server, plButton6 in the main menu shows a refusal instead of a backup window.
    QTest::mouseClick(button(frame.mainMenu(), QStringLiteral("plButton6")), Qt::LeftButton);
    QTRY_VERIFY(ok.done());
    QCOMPARE(ok.texts, QStringList{TKyoMainFrm::serverRefusal()});
    QVERIFY(!frame.backUpWindow());
    // The data folder holds this machine's log and lock only: no database file was made there.
    const QStringList files = QDir(m_dir->filePath(QStringLiteral("window"))).entryList({QStringLiteral("*.mdb")}, QDir::Files);
    QVERIFY2(files.isEmpty(), qPrintable(files.join(u' ')));
}

// The ingredient list, the ingredient editor and the settings window on the server: what they store
// is what another machine's command line then reads there.
void TestPgWindow::ingredientAndSettingsWindowsOnTheServer()
{
    TKyoMainFrm frame;
    frame.setExitConfirmed(true);
    QSignalSpy started(&frame, &TKyoMainFrm::started);
    frame.show();
    // This test waits 20 s for the start, double the wait in startWithFoodLibrary, and does not
    // open the food library.
    QVERIFY(started.wait(20000));
    QVERIFY2(started.first().first().toBool(), qPrintable(frame.startError()));
    QVERIFY(TVortana::instance()->isServer());
    QTRY_VERIFY(frame.mainMenu());

    // "材料データ": the whole master, and the search narrows it.
    {
        // The answerer only lives while the ingredient list is being opened, so its Yes answers
        // exactly the Msg39 question.
        MessageBoxAnswerer yes({QMessageBox::Yes});
        frame.mainMenu()->button(5)->click();
        QCOMPARE(yes.texts, QStringList{VTMessages::Msg39});
    }
    TZaiSctFrm *list = frame.ingredientWindow();
    QVERIFY(list);
    QTRY_VERIFY(list->isVisible());
    const int all = list->listModel()->rowCount();
    // The full master has more than 2000 rows; on failure the model's last error is shown.
    QVERIFY2(all > 2000, qPrintable(list->listModel()->lastError()));
    retype(list->searchEdit(), QStringLiteral("めし"));
    QTest::mouseClick(list->searchButton(), Qt::LeftButton);
    // The search leaves fewer rows than the full master but at least one, and every remaining name
    // contains めし.
    QTRY_VERIFY(list->listModel()->rowCount() < all);
    QVERIFY(list->listModel()->rowCount() > 0);
    for (int r = 0; r < list->listModel()->rowCount(); ++r)
        QVERIFY2(list->listModel()->row(r).Name.contains(QStringLiteral("めし")), qPrintable(list->listModel()->row(r).Name));

    // A new ingredient through the editor the list opens.
    QTest::mouseClick(list->createButton(), Qt::LeftButton);
    // The editor opened by the create button is added to the list's editors and is taken from
    // there.
    QTRY_VERIFY(!list->editors().isEmpty());
    TFrmZaiEdit *editor = list->editors().first();
    QTRY_VERIFY(editor->isVisible());
    retype(editor->numberEdit(), QStringLiteral("90001"));
    retype(editor->nameEdit(), QStringLiteral("とろみ剤 'S'"));
    // Each of the four combo boxes is set to its first entry.
    for (QComboBox *c : {editor->groupCombo(), editor->diabetesCombo(), editor->kidneyCombo(), editor->classCombo()})
        c->setCurrentIndex(0);
    retype(editor->valueEdit(QStringLiteral("Ene")), QStringLiteral("96"));
    retype(editor->valueEdit(QStringLiteral("Pro")), QStringLiteral("12.34"));
    {
        // Yes and Ok are both queued, but the only box text recorded must be Msg3.
        MessageBoxAnswerer answers({QMessageBox::Yes, QMessageBox::Ok});
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QCOMPARE(answers.texts, QStringList{VTMessages::Msg3});
    }
    // The save is finished once Edited() clears.
    QTRY_VERIFY(!editor->Edited());
    // The other program reads the new ingredient back by its number, 90001.
    const CliResult shown = otherProgram({QStringLiteral("foods"), QStringLiteral("show"), QStringLiteral("90001")});
    QVERIFY2(shown.exitCode == 0, shown.err.constData());
    const QJsonObject food = shown.json().object();
    QCOMPARE(food.value(QStringLiteral("Name")).toString(), QStringLiteral("とろみ剤 'S'"));
    const QJsonObject values = food.value(QStringLiteral("nutrients")).toObject();
    QCOMPARE(values.value(QStringLiteral("Ene")).toDouble(), 96.0);
    // 12.34 was typed and comes back as 12.3, with one decimal.
    QCOMPARE(values.value(QStringLiteral("Pro")).toDouble(), 12.3);
    QVERIFY(food.value(QStringLiteral("PecNo")).toInt() > 2478);
    // Its record number came from the server's sequence, above every number of the master, and is its own.
    Pg pg(m_db->name());
    // Exactly one Zmst row carries the new record number.
    QCOMPARE(firstValue(pg, QStringLiteral("SELECT count(*) FROM zmstf.Zmst WHERE PecNo = %1").arg(food.value(QStringLiteral("PecNo")).toInt())),
             QStringLiteral("1"));
    QCOMPARE(firstValue(pg, QStringLiteral("SELECT count(*) FROM zmstf.tan_m WHERE Z_Code = '90001'")), QStringLiteral("2"));
    // close returns true because nothing is left unsaved, so no question stops it.
    QVERIFY(editor->close());
    QTest::mouseClick(list->closeButton(), Qt::LeftButton);
    // Clicking the close button makes the frame drop its ingredient window.
    QTRY_VERIFY(!frame.ingredientWindow());
    QTRY_VERIFY(frame.mainMenu());

    // "設定": the kJ energy shown in the lists from now on, stored on the server when the window closes.
    {
        // Yes is ready for the case where opening settings asks a question; the answerer ends once
        // the window exists.
        MessageBoxAnswerer yes({QMessageBox::Yes});
        frame.ShowSettings();
        QTRY_VERIFY(frame.configForm());
    }
    TConfigForm *settings = frame.configForm();
    // The first entry is the kJ energy, and it starts unchecked.
    QListWidgetItem *kj = settings->nutrientList()->item(0);
    QCOMPARE(kj->checkState(), Qt::Unchecked);
    QListWidget *nutrients = settings->nutrientList();
    QTest::mouseClick(nutrients->viewport(), Qt::LeftButton, {}, nutrients->visualItemRect(kj).center());
    if (kj->checkState() != Qt::Checked) // a click on the text selects; the space bar checks
        QTest::keyClick(nutrients, Qt::Key_Space);
    QCOMPARE(kj->checkState(), Qt::Checked);
    settings->close();
    // The system menu is enabled again once the settings window has closed, so the command line is
    // only run after that.
    QTRY_VERIFY(frame.systemMenu()->isEnabled());
    const CliResult catalogue = otherProgram({QStringLiteral("nutrients")});
    QVERIFY2(catalogue.exitCode == 0, catalogue.err.constData());
    const QJsonObject first = catalogue.json().array().first().toObject();
    QCOMPARE(first.value(QStringLiteral("Col")).toString(), QStringLiteral("Enj"));
    // toVariant().toInt() gives 1 whether the JSON holds 1 or true.
    QCOMPARE(first.value(QStringLiteral("Visible")).toVariant().toInt(), 1);
}

QTEST_MAIN(TestPgWindow)
#include "tst_pg_window.moc"
