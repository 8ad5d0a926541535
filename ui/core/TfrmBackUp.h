#pragma once

#include <QWidget>

class QPushButton;
class QTabWidget;
class TKyoMainFrm;

// "バックアップ": makes a backup file of the data databases, and restores one dropped onto its drop area
// or chosen with "ファイルを選択…". A file that is not a backup of this program is refused before the
// question whether to read it.
class TfrmBackUp : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmBackUp(TKyoMainFrm *frame);
    ~TfrmBackUp() override;

    QTabWidget *tabs() const { return m_tabs; }
    QWidget *dropPanel() const { return m_drop; }
    QPushButton *chooseButton() const { return m_choose; }
    QPushButton *closeButton() const { return m_close; }

    // The "開始" button: asks for a file name and writes the backup.
    void StartBackUp();
    // Restores the dropped files (exactly one backup file).
    void RestoreDropped(const QStringList &paths);
    // "ファイルを選択…": asks for a backup file and restores it as if it had been dropped.
    void ChooseFile();

    // Where the save dialog starts: the first removable volume, else the home folder.
    static QString startFolder();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    TKyoMainFrm *m_frame;
    QTabWidget *m_tabs;
    QWidget *m_drop;
    QPushButton *m_choose;
    QPushButton *m_close;
};
