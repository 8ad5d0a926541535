#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class TKyoMainFrm;

// Opens the files the program was started with, or that a later start handed over (a double-click in
// the file manager): food and dish export files are imported into the food library and set-menu
// files into the set-menu library, each through its library window as if dropped on it (the same
// checks and messages); a backup file opens the backup window on its "読み込み" tab with the file
// chosen, where nothing is restored until the user confirms. Files wait until the frame has started.
class TKyoFileOpener : public QObject
{
    Q_OBJECT
public:
    enum FileKind { fkFood, fkSetMenu, fkBackUp, fkUnknown };

    explicit TKyoFileOpener(TKyoMainFrm *frame);

    // What a file is: by its extension (any case), else by its first bytes.
    static FileKind kindOf(const QString &path);
    // Command-line arguments as absolute local paths (relative ones against dir; file URLs too).
    static QStringList localPaths(const QStringList &args, const QString &dir);

    // Opens the files now, or as soon as the frame has started.
    void Open(const QStringList &paths);

private:
    void openWhenIdle(const QStringList &paths);
    void openNow(const QStringList &paths);
    void openBackUp(const QStringList &paths);

    QPointer<TKyoMainFrm> m_frame;
    bool m_started = false;
    QStringList m_pending;
};
