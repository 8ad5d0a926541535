#include "core/VTErr.h"
#include "ui/core/VTApplication.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace {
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
};

void TestVTApplication::escapedExceptionIsLoggedAndTheProgramGoesOn()
{
    QTemporaryDir dir;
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

int main(int argc, char **argv)
{
    VTApplication app(argc, argv);
    TestVTApplication t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_vtapplication.moc"
