#include "core/VTErr.h"
#include "ui/core/VTApplication.h"
#include "ui/core/VTMessageBox.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <stdexcept>

using Show = std::function<void()>;
Q_DECLARE_METATYPE(Show)

namespace {
// A caption as it reads on screen: without the keyboard mnemonic ("はい(&Y)" reads はい).
QString reads(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    text.remove(u'&');
    return text.trimmed();
}

// The captions of the buttons of the next message box, left to right; the box is answered with its
// escape button.
QStringList captionsOfNextBox(const Show &show)
{
    QStringList captions;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&]() {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box || !box->isVisible())
                continue;
            poll.stop();
            QList<QAbstractButton *> buttons = box->buttons();
            std::sort(buttons.begin(), buttons.end(), [](QAbstractButton *a, QAbstractButton *b) { return a->x() < b->x(); });
            for (QAbstractButton *b : std::as_const(buttons))
                captions.append(reads(b->text()));
            box->reject();
            return;
        }
    });
    poll.start();
    show();
    return captions;
}

class Throwing : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("bad thing $1");
        return QObject::event(e);
    }
};
} // namespace

class TestVTApplication : public QObject
{
    Q_OBJECT
private slots:
    void escapedExceptionIsLoggedAndTheProgramGoesOn();
    void standardButtonsReadJapanese_data();
    void standardButtonsReadJapanese();
    void fileDialogIsJapanese();
};

void TestVTApplication::escapedExceptionIsLoggedAndTheProgramGoesOn()
{
    // Named: the application's own name ("Vortana/Kyo3.1") is no file name to start a template with.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vt-app-XXXXXX"));
    QVERIFY(dir.isValid());
    {
        VTErr log(dir.path() + u'/', false);
        Throwing t;
        QEvent e(QEvent::User);
        QCoreApplication::sendEvent(&t, &e);
        // Still running: a later event is delivered normally.
        QEvent other(QEvent::User);
        QCoreApplication::sendEvent(&t, &other);
    }
    QFile f(dir.path() + QStringLiteral("/VTErrLog.txt"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    QVERIFY(lines.size() >= 2);
    QVERIFY(lines[0].contains(" Exception : bad thing $00241\r"));
    QCOMPARE(lines[0].at(4), '/');
    // The receiver's class as the meta-object system names it.
    QCOMPARE(lines[1], QByteArray("                    Module : QObject\r"));
    QVERIFY(lines[2].contains(" Exception : bad thing"));
}

void TestVTApplication::standardButtonsReadJapanese_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<Show>("show");
    QTest::addColumn<QStringList>("captions");
    using VTMessageBox::YesNo;
    using VTMessageBox::YesNoCancel;
    const QStringList yesNo{QStringLiteral("はい"), QStringLiteral("いいえ")};
    const QStringList yesNoCancel{QStringLiteral("はい"), QStringLiteral("いいえ"), QStringLiteral("キャンセル")};
    const QLocale ja(QLocale::Japanese, QLocale::Japan);
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    auto question = [](VTMessageBox::Buttons b) {
        return Show([b]() { VTMessageBox::confirmation(QStringLiteral("保存します。よろしいですか？"), b); });
    };
    // Qt's own standard buttons, as any dialog of Qt shows them (translated by Qt's translations).
    const Show qtQuestion = []() {
        QMessageBox::question(nullptr, QStringLiteral("設定"), QStringLiteral("よろしいですか？"),
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    };
    QTest::newRow("question, Japanese desktop") << ja << question(YesNo) << yesNo;
    QTest::newRow("question with cancel, Japanese desktop") << ja << question(YesNoCancel) << yesNoCancel;
    QTest::newRow("OK only") << ja << Show([]() { VTMessageBox::information(QStringLiteral("完了しました。")); })
                             << QStringList{QStringLiteral("OK")};
    QTest::newRow("Qt's question, Japanese desktop") << ja << qtQuestion << yesNoCancel;
    // The program is Japanese whatever the desktop's language.
    QTest::newRow("question, English desktop") << en << question(YesNo) << yesNo;
    QTest::newRow("Qt's question, English desktop") << en << qtQuestion << yesNoCancel;
}

void TestVTApplication::standardButtonsReadJapanese()
{
    QFETCH(QLocale, locale);
    QFETCH(Show, show);
    QFETCH(QStringList, captions);
    const QLocale before;
    QLocale::setDefault(locale);
    QStringList shown = captionsOfNextBox(show);
    QLocale::setDefault(before);
    // The order of the buttons is the style's; the captions are the program's.
    shown.sort();
    captions.sort();
    QCOMPARE(shown, captions);
}

void TestVTApplication::fileDialogIsJapanese()
{
    // Qt's own file dialog, which stands in where the desktop offers none (as here, offscreen).
    QFileDialog dlg(nullptr, QStringLiteral("バックアップ作成"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    const auto *name = dlg.findChild<QLabel *>(QStringLiteral("fileNameLabel"));
    const auto *lookIn = dlg.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    QVERIFY(name && lookIn);
    QVERIFY2(!reads(name->text()).contains(QStringLiteral("File name")), qPrintable(name->text()));
    QVERIFY2(!reads(lookIn->text()).contains(QStringLiteral("Look in")), qPrintable(lookIn->text()));
    QVERIFY2(reads(name->text()).contains(QStringLiteral("ファイル名")), qPrintable(name->text()));
    QVERIFY(VTApplication::installTranslations());
}

int main(int argc, char **argv)
{
    // Creating the application loads the translations, as the program's start does.
    VTApplication app(argc, argv);
    TestVTApplication t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_vtapplication.moc"
