#include "TestDataFolder.h"
#include "WidgetDriver.h"

#include "controls/TplButton.h"
#include "core/TNutritionPropertys.h"
#include "core/VTDataFolder.h"
#include "core/VTMessages.h"
#include "dishes/TKyoRyouriFiles.h"
#include "documents/TVTClipBord.h"
#include "menus/TKyoKoFiles.h"
#include "ui/core/TConfigForm.h"
#include "ui/core/TKyoMainFrm.h"
#include "ui/core/TKyofrmMainMenu.h"
#include "ui/core/TfrmBackUp.h"
#include "ui/dishes/TKyoListRy.h"
#include "ui/menus/TKyoListKo.h"

#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace {
QStringList windowMenuEntries(const TKyoMainFrm &frame)
{
    QStringList names;
    for (QAction *a : frame.windowMenu()->actions())
        names.append(a->text());
    return names;
}

// Starts the frame on a data folder and waits until it showed itself.
bool startFrame(TKyoMainFrm &frame)
{
    QSignalSpy started(&frame, &TKyoMainFrm::started);
    frame.show();
    return started.wait(5000);
}
} // namespace

class TestMainFrame : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void startsOnDataFolder();
    void mainMenuButtons();
    void mainMenuOpensEachLibraryOnce();
    void restoreRecreatesTheLibraries();
    void failedStartShowsMessage58();
    void exitAsksAndOffersBackup();
    void exitAfterFailedStartAsksOnlyTheExitQuestion();
    void settingsStoreVisibility();
    void backupWindowRestoresDamagedFileChangesNothing();

private:
    std::unique_ptr<TestDataFolder> m_data;
};

void TestMainFrame::init()
{
    m_data = std::make_unique<TestDataFolder>();
    qputenv("VORTANA_DATA_DIR", m_data->path().toUtf8());
}

void TestMainFrame::startsOnDataFolder()
{
    {
        TKyoMainFrm frame;
        QVERIFY2(!frame.StartingErrorOccurred, qPrintable(frame.startError()));
        QCOMPARE(frame.windowTitle(), QStringLiteral("VortanaV3 栄養計算編"));
        QCOMPARE(frame.systemMenu()->title(), QStringLiteral("システム"));
        QCOMPARE(frame.windowMenu()->title(), QStringLiteral("ウィンドウ"));
        QStringList items;
        for (QAction *a : frame.systemMenu()->actions())
            if (!a->isSeparator())
                items.append(a->text());
        QCOMPARE(items, (QStringList{QStringLiteral("メインメニュー表示"), QStringLiteral("設定"), QStringLiteral("製品・サポート情報"),
                                     QStringLiteral("終了")}));
        QVERIFY(startFrame(frame));
        // The main menu comes up and is listed under the window menu.
        QTRY_VERIFY(frame.mainMenu());
        QCOMPARE(windowMenuEntries(frame), QStringList{QStringLiteral("メインメニュー")});
        // F1 brings the same main menu forward rather than a second one.
        QTest::keyClick(&frame, Qt::Key_F1);
        QCOMPARE(frame.mdiArea()->subWindowList().size(), 1);
        frame.setExitConfirmed(true);
        QVERIFY(frame.close());
    }
    QFile log(m_data->file(QStringLiteral("VTErrLog.txt")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    QVERIFY(text.startsWith("Start"));
    QVERIFY(text.contains("\r\nEnd"));
}

void TestMainFrame::mainMenuButtons()
{
    TKyoMainFrm frame;
    QVERIFY(startFrame(frame));
    QTRY_VERIFY(frame.mainMenu());
    TKyofrmMainMenu *menu = frame.mainMenu();
    QCOMPARE(menu->windowTitle(), QStringLiteral("メインメニュー"));
    for (int hidden : {1, 4, 7, 9, 10}) {
        QVERIFY(!menu->button(hidden)->isVisible());
        QVERIFY(!menu->button(hidden)->isEnabled());
    }
    QCOMPARE(menu->button(2)->caption1(), QStringLiteral("\u3000\u3000セットメニュー"));
    QCOMPARE(menu->button(2)->caption2(), QStringLiteral("\u3000ライブラリ"));
    QCOMPARE(menu->button(8)->caption2(), QStringLiteral("終 了"));
    // Hover colours.
    TplButton *b = menu->button(6);
    QCOMPARE(b->color1(), TplButton::fromStored(TKyofrmMainMenu::DefColor1));
    emit b->mouseEntered();
    QCOMPARE(b->color1(), TplButton::fromStored(TKyofrmMainMenu::OMColor1));
    emit b->mouseLeft();
    QCOMPARE(b->color1(), TplButton::fromStored(TKyofrmMainMenu::DefColor1));
    // The backup button asks to close every window, then shows the backup window and disables the menu.
    MessageBoxAnswerer answers({QMessageBox::Yes});
    b->click();
    QTRY_VERIFY(frame.backUpWindow());
    QCOMPARE(answers.texts.value(0), VTMessages::Msg39);
    QVERIFY(!frame.systemMenu()->isEnabled());
    QTRY_VERIFY(!frame.mainMenu());
    frame.backUpWindow()->close();
    QTRY_VERIFY(frame.systemMenu()->isEnabled());
    QTRY_VERIFY(frame.mainMenu());
    frame.setExitConfirmed(true);
}

void TestMainFrame::mainMenuOpensEachLibraryOnce()
{
    TKyoMainFrm frame;
    QVERIFY(startFrame(frame));
    QTRY_VERIFY(frame.mainMenu());
    // The start created the clipboard and the two libraries.
    QVERIFY(TVTClipBord::instance());
    QVERIFY(frame.foodLibrary());
    QCOMPARE(frame.foodLibrary()->Root()->FileName(), QStringLiteral("食品"));
    QVERIFY(frame.setMenuLibrary());
    QCOMPARE(frame.setMenuLibrary()->Root()->FileName(), QStringLiteral("セットメニュー"));
    TplButton *foods = frame.mainMenu()->button(3);
    QTest::mouseClick(foods, Qt::LeftButton);
    QTRY_VERIFY(frame.foodLibraryWindow());
    QPointer<TKyoListRy> first = frame.foodLibraryWindow();
    QCOMPARE(first->windowTitle(), QStringLiteral("食品ライブラリ"));
    QCOMPARE(frame.mdiArea()->activeSubWindow()->widget(), first.data());
    // A second click brings the same window forward.
    frame.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(frame.mainMenu()->parentWidget()));
    QTest::mouseClick(frame.mainMenu()->button(3), Qt::LeftButton);
    QCOMPARE(frame.foodLibraryWindow(), first.data());
    QCOMPARE(frame.mdiArea()->activeSubWindow()->widget(), first.data());
    QCOMPARE(frame.mdiArea()->subWindowList().size(), 2);
    QCOMPARE(windowMenuEntries(frame), (QStringList{QStringLiteral("メインメニュー"), QStringLiteral("食品ライブラリ")}));
    // Closing it clears the reference and the window menu entry; the next click makes a new one.
    first->close();
    QTRY_VERIFY(!first);
    QTRY_VERIFY(!frame.foodLibraryWindow());
    QTRY_COMPARE(windowMenuEntries(frame), QStringList{QStringLiteral("メインメニュー")});
    QTest::mouseClick(frame.mainMenu()->button(3), Qt::LeftButton);
    QTRY_VERIFY(frame.foodLibraryWindow());

    // The set-menu library the same way.
    QTest::mouseClick(frame.mainMenu()->button(2), Qt::LeftButton);
    QTRY_VERIFY(frame.setMenuLibraryWindow());
    QPointer<TKyoListKo> sets = frame.setMenuLibraryWindow();
    QCOMPARE(sets->windowTitle(), QStringLiteral("セットメニューライブラリ"));
    QTest::mouseClick(frame.mainMenu()->button(2), Qt::LeftButton);
    QCOMPARE(frame.setMenuLibraryWindow(), sets.data());
    QCOMPARE(frame.mdiArea()->activeSubWindow()->widget(), sets.data());
    QCOMPARE(frame.mdiArea()->subWindowList().size(), 3);
    QCOMPARE(windowMenuEntries(frame), (QStringList{QStringLiteral("メインメニュー"), QStringLiteral("食品ライブラリ"),
                                                    QStringLiteral("セットメニューライブラリ")}));
    // Every window closes for the settings, the libraries among them.
    QVERIFY(frame.AllWindowClose());
    QTRY_VERIFY(!frame.foodLibraryWindow());
    QTRY_VERIFY(!frame.setMenuLibraryWindow());
    frame.setExitConfirmed(true);
}

void TestMainFrame::restoreRecreatesTheLibraries()
{
    TKyoMainFrm frame;
    QVERIFY(startFrame(frame));
    QTRY_VERIFY(frame.mainMenu());
    frame.ShowFoodLibrary();
    frame.ShowSetMenuLibrary();
    QPointer<TKyoListRy> window = frame.foodLibraryWindow();
    QPointer<TKyoListKo> sets = frame.setMenuLibraryWindow();
    QVERIFY(window);
    QVERIFY(sets);
    // Restore frees the libraries with the windows that show them, then loads them again.
    frame.releaseData();
    QVERIFY(!window);
    QVERIFY(!sets);
    QVERIFY(!frame.foodLibrary());
    QVERIFY(!frame.setMenuLibrary());
    QVERIFY(!TVTClipBord::instance());
    QVERIFY(frame.reloadData(true));
    QVERIFY(frame.foodLibrary());
    QVERIFY(frame.setMenuLibrary());
    QVERIFY(TVTClipBord::instance());
    frame.ShowFoodLibrary();
    QVERIFY(frame.foodLibraryWindow());
    frame.setExitConfirmed(true);
}

void TestMainFrame::failedStartShowsMessage58()
{
    {
        QFile f(m_data->file(QStringLiteral("VTK.mdb")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not a database");
    }
    TKyoMainFrm frame;
    QVERIFY(frame.StartingErrorOccurred);
    QVERIFY(frame.startError().contains(QStringLiteral("VTK.mdb")));
    MessageBoxAnswerer answers({QMessageBox::Ok});
    QVERIFY(startFrame(frame));
    QTRY_COMPARE(answers.texts.value(0), VTMessages::Msg58);
    QTRY_VERIFY(frame.backUpWindow());
    QVERIFY(!frame.mainMenu());
    QVERIFY(!frame.systemMenu()->isEnabled());
    frame.setExitConfirmed(true);
}

void TestMainFrame::exitAsksAndOffersBackup()
{
    QTemporaryDir out;
    TKyoMainFrm frame;
    QVERIFY(startFrame(frame));
    {
        MessageBoxAnswerer answers({QMessageBox::No});
        QVERIFY(!frame.close());
        QCOMPARE(answers.texts, QStringList{VTMessages::Msg44});
    }
    MessageBoxAnswerer answers({QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Ok});
    answerFileDialog(out.path() + QStringLiteral("/plan"));
    QVERIFY(frame.close());
    QCOMPARE(answers.texts.value(0), VTMessages::Msg44);
    QCOMPARE(answers.texts.value(1), VTMessages::Msg45);
    QCOMPARE(answers.texts.value(2), QStringLiteral("バックアップの作成が完了しました。"));
    // A name chosen without extension gets ".VTB".
    QVERIFY(QFile::exists(out.path() + QStringLiteral("/plan.VTB")));
}

void TestMainFrame::exitAfterFailedStartAsksOnlyTheExitQuestion()
{
    QFile::remove(m_data->file(QStringLiteral("VTR.mdb")));
    TKyoMainFrm frame;
    {
        MessageBoxAnswerer answers({QMessageBox::Ok});
        QVERIFY(startFrame(frame));
        QTRY_VERIFY(answers.done());
    }
    MessageBoxAnswerer answers({QMessageBox::Yes, QMessageBox::Yes});
    QVERIFY(frame.close());
    QTest::qWait(200);
    QCOMPARE(answers.texts, QStringList{VTMessages::Msg44});
}

void TestMainFrame::settingsStoreVisibility()
{
    TKyoMainFrm frame;
    QVERIFY(startFrame(frame));
    QTRY_VERIFY(frame.mainMenu());
    MessageBoxAnswerer answers({QMessageBox::Yes});
    frame.ShowSettings();
    QTRY_VERIFY(frame.configForm());
    TConfigForm *cfg = frame.configForm();
    // Opening the settings closed every other window.
    QTRY_VERIFY(!frame.mainMenu());
    QVERIFY(!cfg->basisGroup()->isVisible());
    QCOMPARE(cfg->nutrientList()->count(), 61);
    QListWidgetItem *kj = cfg->nutrientList()->item(0);
    QCOMPARE(kj->text(), TNutritionPropertys::instance()->Get(0)->Name);
    QCOMPARE(kj->checkState(), Qt::Unchecked);
    kj->setCheckState(Qt::Checked);
    cfg->printDateYes()->setChecked(true);
    cfg->close();
    QTRY_VERIFY(frame.systemMenu()->isEnabled());
    QVERIFY(TNutritionPropertys::instance()->Get(0)->Visible);
    frame.setExitConfirmed(true);
    frame.close();
    // Stored: a new start reads it back.
    TKyoMainFrm again;
    QVERIFY(TNutritionPropertys::instance()->Get(0)->Visible);
    again.setExitConfirmed(true);
}

void TestMainFrame::backupWindowRestoresDamagedFileChangesNothing()
{
    QTemporaryDir out;
    const QString damaged = out.path() + QStringLiteral("/damaged.VTB");
    {
        QFile f(damaged);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("VTB\x03\x01\x01", 6);
        f.write(QByteArray(200, '\x7f'));
    }
    auto digest = [this]() {
        QByteArray all;
        for (const QString &f : VTDataFolder::dataFiles()) {
            QFile file(m_data->file(f));
            file.open(QIODevice::ReadOnly);
            all += file.readAll();
        }
        return qHash(all);
    };
    TKyoMainFrm frame;
    QVERIFY(startFrame(frame));
    frame.ShowBackUp();
    QTRY_VERIFY(frame.backUpWindow());
    const size_t before = digest();
    {
        MessageBoxAnswerer answers({QMessageBox::Ok});
        frame.backUpWindow()->RestoreDropped({damaged, damaged});
        QTRY_VERIFY(answers.done());
        QCOMPARE(answers.texts.value(0), QStringLiteral("ドロップするファイルは１個にしてください。"));
    }
    {
        MessageBoxAnswerer answers({QMessageBox::Yes, QMessageBox::Ok, QMessageBox::Ok});
        frame.backUpWindow()->RestoreDropped({damaged});
        QTRY_VERIFY(answers.done());
        QVERIFY(answers.texts.value(0).endsWith(QStringLiteral("を読み込みます。よろしいですか？")));
        QCOMPARE(answers.texts.value(2), QStringLiteral("バックアップ読み込み中にエラーが発生しました。"));
    }
    QCOMPARE(digest(), before);
    frame.setExitConfirmed(true);
}

QTEST_MAIN(TestMainFrame)
#include "tst_mainframe.moc"
