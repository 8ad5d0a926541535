#pragma once

#include <QApplication>

// The window program's application object. An exception that escapes an event handler is written to
// the error log (two lines: time and message, then the class of the receiving object) and the program
// goes on with the next event, without a dialog. Creating it names the program and loads Qt's
// Japanese translations.
class VTApplication : public QApplication
{
    Q_OBJECT
public:
    VTApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // The frame's caption, which is also the display name the desktop adds to every title bar: a
    // title that already ends with it does not get it twice.
    static QString programTitle();
    // Organisation and application (the settings) and the display name.
    static void setIdentity();
    // Loads Qt's Japanese translations (standard buttons, the file dialogs, the edit menus of text
    // boxes) for the running application, whatever the desktop's language: every text of the program
    // is Japanese. False when the translations are not installed.
    static bool installTranslations();

    // The two log lines for an exception.
    static void logException(const QString &message, const QObject *receiver);
};
