#pragma once

#include <QWidget>

class QTabWidget;
class TKyoMainFrm;

// "バックアップ": makes a backup file of the data databases, and restores one dropped onto its drop area.
class TfrmBackUp : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmBackUp(TKyoMainFrm *frame);
    ~TfrmBackUp() override;

    QTabWidget *tabs() const { return m_tabs; }
    QWidget *dropPanel() const { return m_drop; }

    // The "開始" button: asks for a file name and writes the backup.
    void StartBackUp();
    // Restores the dropped files (exactly one backup file).
    void RestoreDropped(const QStringList &paths);

    // Where the save dialog starts: the first removable volume, else the home folder.
    static QString startFolder();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    TKyoMainFrm *m_frame;
    QTabWidget *m_tabs;
    QWidget *m_drop;
};
