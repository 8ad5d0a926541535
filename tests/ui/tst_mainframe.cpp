#include "TestDataFolder.h"

#include "core/VTMessages.h"
#include "ui/core/TKyoMainFrm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {
// Answers the next message box with the given button and records its text.
void answerNextMessageBox(QMessageBox::StandardButton button, QString *text)
{
    QTimer::singleShot(50, [=]() {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                if (text)
                    *text = box->text();
                box->button(button)->click();
                return;
            }
        }
        answerNextMessageBox(button, text);
    });
}
} // namespace

class TestMainFrame : public QObject
{
    Q_OBJECT
private slots:
    void startsOnDataFolder();
    void failedStartShowsMessage58();
    void exitAsksOnce();
};

void TestMainFrame::startsOnDataFolder()
{
    TestDataFolder d;
    qputenv("VORTANA_DATA_DIR", d.path().toUtf8());
    {
        TKyoMainFrm frame;
        QVERIFY2(!frame.StartingErrorOccurred, qPrintable(frame.startError()));
        QCOMPARE(frame.windowTitle(), QStringLiteral("VortanaV3 栄養計算編"));
        QCOMPARE(frame.systemMenu()->title(), QStringLiteral("システム"));
        QCOMPARE(frame.windowMenu()->title(), QStringLiteral("ウィンドウ"));
        QVERIFY(QFile::exists(d.file(QStringLiteral("Vortan.mdb"))));
    }
    QFile log(d.file(QStringLiteral("VTErrLog.txt")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    QVERIFY(text.startsWith("Start"));
    QVERIFY(text.contains("\r\nEnd"));
}

void TestMainFrame::failedStartShowsMessage58()
{
    TestDataFolder d;
    {
        QFile f(d.file(QStringLiteral("VTK.mdb")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not a database");
    }
    qputenv("VORTANA_DATA_DIR", d.path().toUtf8());
    TKyoMainFrm frame;
    QVERIFY(frame.StartingErrorOccurred);
    QVERIFY(frame.startError().contains(QStringLiteral("VTK.mdb")));
    QString shown;
    answerNextMessageBox(QMessageBox::Ok, &shown);
    QSignalSpy started(&frame, &TKyoMainFrm::started);
    frame.show();
    QVERIFY(started.wait(5000));
    QCOMPARE(started.first().first().toBool(), false);
    QTRY_COMPARE(shown, QString(VTMessages::Msg58).replace(u'\r', u'\n'));
    QVERIFY(!frame.systemMenu()->isEnabled());
}

void TestMainFrame::exitAsksOnce()
{
    TestDataFolder d;
    qputenv("VORTANA_DATA_DIR", d.path().toUtf8());
    TKyoMainFrm frame;
    frame.show();
    QString asked;
    answerNextMessageBox(QMessageBox::No, &asked);
    QVERIFY(!frame.close());
    QCOMPARE(asked, QString(VTMessages::Msg44).replace(u'\r', u'\n'));
    answerNextMessageBox(QMessageBox::Yes, nullptr);
    QVERIFY(frame.close());
}

QTEST_MAIN(TestMainFrame)
#include "tst_mainframe.moc"
