#pragma once

#include <QApplication>

// The window program's application object. An exception that escapes an event handler is written to
// the error log (two lines: time and message, then the class of the receiving object) and the program
// goes on with the next event, without a dialog.
class VTApplication : public QApplication
{
    Q_OBJECT
public:
    VTApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // The two log lines for an exception.
    static void logException(const QString &message, const QObject *receiver);
};
