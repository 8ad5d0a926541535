/*
 * Holds the backup window. One tab writes the data databases into one backup file; the other
 * restores from a file dropped on its panel or chosen in a dialog. A restore runs in this order:
 * check, question, taking the data folder, releasing the frame's data, restoring under a progress
 * window, reloading the data and sharing the folder again. Each refusal or failure ends in a
 * single message built by restoreMessage.
 */
#include "ui/core/TfrmBackUp.h"

#include "core/TVortana.h"
#include "core/VTBackup.h"
#include "core/VTCommon.h"
#include "core/VTErr.h"
#include "ui/core/TKyoMainFrm.h"
#include "ui/core/TProgres.h"
#include "ui/core/VTFileDialog.h"
#include "ui/core/VTMessageBox.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kRestoreFailed = QStringLiteral("バックアップ読み込み中にエラーが発生しました。");

// One message for a refused or failed restore: the fixed texts about the file's program and version
// stand alone; any other reason (a damaged file, a read error) follows the failure message.
QString restoreMessage(const QString &why)
{
    if (why.isEmpty())
        return kRestoreFailed;
    return why.startsWith(QStringLiteral("このファイルは")) ? why : kRestoreFailed + u'\r' + why;
}

// The drop area: accepts files from the desktop and hands their paths on.
class DropPanel : public QFrame
{
public:
    explicit DropPanel(TfrmBackUp *owner)
        : QFrame(owner)
        , m_owner(owner)
    {
        setObjectName(QStringLiteral("DropPanel"));
        setAcceptDrops(true);
        setStyleSheet(QStringLiteral("#DropPanel { border: 2px dashed #7f93b0; border-radius: 8px; background: #f6f9fd; }"));
    }

protected:
    void dragEnterEvent(QDragEnterEvent *e) override
    {
        if (e->mimeData()->hasUrls())
            e->acceptProposedAction();
    }
    void dropEvent(QDropEvent *e) override
    {
        QStringList paths;
        // Only local files are passed on. If every dropped URL is remote, the list is empty and
        // RestoreDropped does nothing.
        for (const QUrl &u : e->mimeData()->urls())
            if (u.isLocalFile())
                paths.append(u.toLocalFile());
        e->acceptProposedAction();
        m_owner->RestoreDropped(paths);
    }

private:
    TfrmBackUp *m_owner;
};

} // namespace

TfrmBackUp::TfrmBackUp(TKyoMainFrm *frame)
    : m_frame(frame)
{
    setObjectName(QStringLiteral("frmBackUp"));
    setWindowTitle(QStringLiteral("バックアップ"));
    auto *layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(m_tabs);

    auto *create = new QWidget(m_tabs);
    auto *cl = new QVBoxLayout(create);
    cl->addWidget(new QLabel(QStringLiteral("バックアップﾌｧｲﾙの作成を行います。"), create));
    cl->addWidget(new QLabel(QStringLiteral("\"開始\"ボタンをクリックしてください。"), create));
    auto *start = new QPushButton(QStringLiteral("開\u3000始"), create);
    start->setObjectName(QStringLiteral("btnStart"));
    start->setMinimumSize(140, 40);
    cl->addSpacing(16);
    cl->addWidget(start, 0, Qt::AlignHCenter);
    cl->addStretch();
    connect(start, &QPushButton::clicked, this, &TfrmBackUp::StartBackUp);
    m_tabs->addTab(create, QStringLiteral("作成"));

    auto *read = new QWidget(m_tabs);
    auto *rl = new QVBoxLayout(read);
    // The panel is created with the window as its parent; adding it to the tab's layout below
    // moves it into the tab.
    m_drop = new DropPanel(this);
    auto *dl = new QVBoxLayout(m_drop);
    for (const QString &t : {QStringLiteral("バックアップﾌｧｲﾙの読み込みを行います。"), QStringLiteral("○Vortana バックアップﾌｧｲﾙ(*.VTB)"),
                             QStringLiteral("ここに読み込むバックアップファイルをドラッグして下さい。"),
                             QStringLiteral("※バックアップファイルを読み込む際、"), QStringLiteral("現状のデータは削除されます。御注意ください。")})
        dl->addWidget(new QLabel(t, m_drop), 0, Qt::AlignHCenter);
    // One stretch before the first label and one after the last keep the text block vertically
    // centred in the panel.
    dl->insertStretch(0);
    dl->addStretch();
    rl->addWidget(m_drop, 1);
    // For those who do not drag: the same restore from a file chosen in the file dialog.
    m_choose = new QPushButton(QStringLiteral("ファイルを選択…"), read);
    m_choose->setObjectName(QStringLiteral("btnChooseFile"));
    m_choose->setAccessibleName(m_choose->text());
    m_choose->setMinimumSize(140, 32);
    rl->addWidget(m_choose, 0, Qt::AlignRight);
    connect(m_choose, &QPushButton::clicked, this, &TfrmBackUp::ChooseFile);
    m_tabs->addTab(read, QStringLiteral("読み込み"));

    m_close = new QPushButton(QStringLiteral("閉じる"), this);
    m_close->setObjectName(QStringLiteral("btnClose"));
    m_close->setAccessibleName(m_close->text());
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_close);
    layout->addLayout(bottom);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    resize(460, 340);
}

TfrmBackUp::~TfrmBackUp() = default;

QString TfrmBackUp::startFolder()
{
    QString root;
    // RemovableDrive fills root through its argument; when it leaves root empty, the home folder
    // is used.
    VTCommon::RemovableDrive(root);
    return root.isEmpty() ? QDir::homePath() : root;
}

void TfrmBackUp::StartBackUp()
{
    TVortana *app = TVortana::instance();
    // Without the application object there is nothing to take the folder and the database list
    // from, so the click is ignored.
    if (!app)
        return;
    QString path = VTFileDialog::getSaveFileName(this, QStringLiteral("バックアップ作成"), startFolder(),
                                                 QStringLiteral("バックアップファイル(*.VTB)"));
    if (path.isEmpty())
        return;
    // The check is case-sensitive: "data" becomes "data.VTB", and a name that already ends in
    // ".VTB" is kept as it is.
    if (!path.endsWith(QStringLiteral(".VTB")))
        path += QStringLiteral(".VTB");
    // CloseDummy before the copy is paired with OpenDummy after it, which runs whether or not the
    // backup succeeded.
    app->CloseDummy();
    QString err;
    const bool ok = VTBackup::CreateBackUp(app->DBDirectry(), app->DataBases(), path, app->ProgramCode().toLatin1(),
                                           app->Maj(), app->Min(), app->Rev(), &err);
    if (ok)
        VTMessageBox::information(QStringLiteral("バックアップの作成が完了しました。"), VTMessageBox::OK, VTCommon::mrOK, this);
    else
        VTMessageBox::warning(QStringLiteral("バックアップ作業中にエラーが発生しました。"), VTMessageBox::OK, VTCommon::mrOK, this);
    app->OpenDummy();
}

void TfrmBackUp::RestoreDropped(const QStringList &paths)
{
    TVortana *app = TVortana::instance();
    if (!app || paths.isEmpty())
        return;
    // More than one file is refused outright instead of restoring only the first.
    if (paths.size() > 1) {
        VTMessageBox::warning(QStringLiteral("ドロップするファイルは１個にしてください。"), VTMessageBox::OK, VTCommon::mrOK, this);
        return;
    }
    const QString path = paths.first().trimmed();
    // A file that is not a backup this program can read is refused before the question (the layout,
    // program, version, names and sizes; the contents are checked again by the restore itself).
    QString err;
    VTBackup::Header header;
    // This runs before the confirmation, so a wrong file never reaches the question; err carries
    // the reason that restoreMessage shows.
    if (!VTBackup::Check(path, app->DataBases(), app->ProgramCode().toLatin1(), app->Maj(), app->Min(), &header, &err, false)) {
        VTMessageBox::warning(restoreMessage(err), VTMessageBox::OK, VTCommon::mrOK, this);
        return;
    }
    if (VTMessageBox::confirmation(u'"' + path + QStringLiteral("\"を読み込みます。よろしいですか？"), VTMessageBox::YesNo,
                                   VTCommon::mrNo, this)
        != VTCommon::mrYes)
        return;

    // Nobody else may have the files open while they are replaced.
    if (!m_frame->takeDataFolder(&err)) {
        VTMessageBox::warning(restoreMessage(err), VTMessageBox::OK, VTCommon::mrOK, this);
        return;
    }
    // The frame drops its connections and libraries so the restore can replace the files;
    // reloadData below opens them again.
    m_frame->releaseData();
    // The window stays disabled for the whole restore and is enabled again at the end, whatever
    // the result.
    setEnabled(false);
    TProgres progress(this);
    progress.SetFormCaption(QStringLiteral("バックアップデータ復元"));
    // Seven steps: the restore advances the bar through its callback, and three more steps follow
    // below. IncValue stops at the maximum, so extra steps cannot overrun it.
    progress.SetMaxValue(7);
    progress.show();
    progress.SetLabelCaption(QStringLiteral("データ量により数分かかる場合があります。"));
    const bool ok = VTBackup::Restore(app->DBDirectry(), app->DataBases(), path, app->ProgramCode().toLatin1(), app->Maj(),
                                      app->Min(), &err, [&progress]() { progress.IncValue(); });
    if (!ok)
        VTErr::log(QStringLiteral("TfrmBackUp.Restore-") + err);
    progress.IncValue();
    // This is called even after a failed restore, so the program reopens whatever data is there.
    // With ok true it also resets the work databases.
    const bool reloaded = m_frame->reloadData(ok);
    progress.IncValue();
    progress.IncValue();
    progress.close();
    // The folder is shared again on every path, before any message, so other programs are not kept
    // out while the user reads it.
    m_frame->shareDataFolder();
    if (ok && reloaded) {
        VTMessageBox::information(QStringLiteral("バックアップの読み込みが完了しました。"), VTMessageBox::OK, VTCommon::mrOK, this);
    } else {
        // If the files were restored but the data would not open again, err is not passed on and
        // the plain failure message is shown.
        VTMessageBox::warning(restoreMessage(ok ? QString() : err), VTMessageBox::OK, VTCommon::mrOK, this);
    }
    setEnabled(true);
}

void TfrmBackUp::ChooseFile()
{
    const QString path = VTFileDialog::getOpenFileName(this, QStringLiteral("バックアップ読み込み"), startFolder(),
                                                       QStringLiteral("バックアップファイル(*.VTB)"));
    if (!path.isEmpty())
        RestoreDropped({path});
}

void TfrmBackUp::keyPressEvent(QKeyEvent *event)
{
    // As in a dialog: Esc closes the window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
