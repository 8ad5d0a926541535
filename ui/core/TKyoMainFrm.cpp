#include "ui/core/TKyoMainFrm.h"

#include "core/TNutritionPropertys.h"
#include "core/TVortana.h"
#include "core/VTBackup.h"
#include "core/VTDataLock.h"
#include "core/VTErr.h"
#include "core/VTMessages.h"
#include "ingredients/GroupLists.h"
#include "ui/core/TKyofrmTitle.h"
#include "ui/core/VTMessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTimer>

TKyoMainFrm::TKyoMainFrm(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("KyoMainFrm"));
    setWindowTitle(QStringLiteral("VortanaV3 栄養計算編"));
    m_mdi = new QMdiArea(this);
    setCentralWidget(m_mdi);
    N1 = menuBar()->addMenu(QStringLiteral("システム"));
    N1->setObjectName(QStringLiteral("N1"));
    QAction *exit = N1->addAction(QStringLiteral("終了"));
    exit->setObjectName(QStringLiteral("N2"));
    exit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    connect(exit, &QAction::triggered, this, &QWidget::close);
    N4 = menuBar()->addMenu(QStringLiteral("ウィンドウ"));
    N4->setObjectName(QStringLiteral("N4"));
    FormCreate();
}

TKyoMainFrm::~TKyoMainFrm()
{
    FormDestroy();
}

void TKyoMainFrm::FormCreate()
{
    StartingErrorOccurred = true;
    auto title = std::make_unique<TKyofrmTitle>();
    title->show();
    QApplication::processEvents();
    title->ShowMessage(QStringLiteral("Initializing Program...."));
    title->setMaximum(7);

    // Each step reports what failed; the first failure ends the sequence.
    auto fail = [this](const QString &why) {
        m_startError = why;
        VTErr::log(QStringLiteral("TKyoMainFrm.FormCreate-") + why);
    };

    m_app = std::make_unique<TVortana>(QCoreApplication::applicationFilePath());
    const QString dir = m_app->DBDirectry();
    m_log = std::make_unique<VTErr>(dir);
    do {
        if (!QDir(dir).exists()) {
            fail(QStringLiteral("%1: no such data folder").arg(QDir::toNativeSeparators(dir)));
            break;
        }
        if (!m_log->ok()) {
            fail(QStringLiteral("%1: the error log cannot be written").arg(QDir::toNativeSeparators(m_log->fileName())));
            break;
        }
        // The database files are this process's to replace (restore, compaction) for the whole run.
        m_dataLock = std::make_unique<VTDataLock>(QDir::cleanPath(dir));
        if (!m_dataLock->tryLock(10000)) {
            fail(QStringLiteral("%1: the data folder is in use by another Vortana program").arg(QDir::toNativeSeparators(dir)));
            break;
        }
        if (!m_app->constructed()) {
            fail(m_app->constructError());
            break;
        }
        title->ShowMessage(QStringLiteral("Initializing Works...."));
        if (!m_app->ClearWorks()) {
            fail(QStringLiteral("%1: the work databases cannot be reset").arg(QDir::toNativeSeparators(dir)));
            break;
        }
        title->step();
        if (!m_app->OpenDummy()) {
            fail(m_app->lastError());
            break;
        }
        if (m_app->LinkDBCnt() == 0) {
            fail(QStringLiteral("VTTables.mdb: the catalogue names no data database"));
            break;
        }
        title->step();
        title->step();
        if (!m_app->CreateConnection()) {
            fail(m_app->lastError());
            break;
        }
        title->ShowMessage(QStringLiteral("Loading Propertys...."));
        m_catalogue = std::make_unique<TNutritionPropertys>(m_app->ROCon()->db());
        if (!m_catalogue->loaded() || m_catalogue->Count() == 0) {
            fail(QStringLiteral("the nutrient catalogue cannot be read"));
            break;
        }
        TNutritionPropertys::setInstance(m_catalogue.get());
        title->step();
        m_gun = std::make_unique<TGunList>(m_app->ROCon()->db());
        m_tou = std::make_unique<TTouList>(m_app->ROCon()->db());
        m_zin = std::make_unique<TZinList>(m_app->ROCon()->db());
        TGunList::setInstance(m_gun.get());
        TTouList::setInstance(m_tou.get());
        TZinList::setInstance(m_zin.get());
        m_app->LoadCalcBaseSeting();
        title->step();
        title->ShowMessage(QStringLiteral("Loading RyFiles...."));
        title->step();
        title->ShowMessage(QStringLiteral("Loading KoFiles...."));
        title->step();
        StartingErrorOccurred = false;
    } while (false);
    title.reset();
}

void TKyoMainFrm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        // After the frame is on screen, as the form's OnShow would run.
        QTimer::singleShot(0, this, [this]() { FormShow(); });
    }
}

void TKyoMainFrm::FormShow()
{
    emit started(!StartingErrorOccurred);
    if (StartingErrorOccurred) {
        MenuItemDisable();
        VTMessageBox::warning(VTMessages::Msg58, VTMessageBox::OK, VTCommon::mrOK, this);
    }
}

void TKyoMainFrm::MenuItemDisable()
{
    N1->setEnabled(false);
}

void TKyoMainFrm::MenuItemEnable()
{
    N1->setEnabled(true);
}

bool TKyoMainFrm::AllWindowClose(const QString &exclFrm)
{
    auto spared = [&](const QWidget *w) {
        const QString name = w->objectName();
        return name == QStringLiteral("KyoMainFrm") || (!exclFrm.isEmpty() && name == exclFrm)
               || name.contains(QStringLiteral("FindZaiLite")) || name.contains(QStringLiteral("PDiary"))
               || name.contains(QStringLiteral("MPDiary")) || name.contains(QStringLiteral("LDiary"));
    };
    // A window that declines to close stops the whole operation instead of being asked forever.
    const QList<QMdiSubWindow *> windows = m_mdi->subWindowList(QMdiArea::CreationOrder);
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        QMdiSubWindow *sub = *it;
        QWidget *w = sub->widget() ? sub->widget() : sub;
        if (spared(w))
            continue;
        if (!sub->close())
            return false;
        QApplication::processEvents();
    }
    return true;
}

bool TKyoMainFrm::FormCloseQuery()
{
    QApplication::processEvents();
    if (!m_exitConfirmed
        && VTMessageBox::confirmation(VTMessages::Msg44, VTMessageBox::YesNo, VTCommon::mrNo, this) != VTCommon::mrYes)
        return false;
    if (!AllWindowClose())
        return false;
    return true;
}

void TKyoMainFrm::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
}

void TKyoMainFrm::FormDestroy()
{
    TZinList::setInstance(nullptr);
    TTouList::setInstance(nullptr);
    TGunList::setInstance(nullptr);
    TNutritionPropertys::setInstance(nullptr);
    m_zin.reset();
    m_tou.reset();
    m_gun.reset();
    m_catalogue.reset();
    if (m_app) {
        m_app->CloseDummy();
        m_app->CloseConnection();
        // Compaction only after a good start: a folder that failed to start is left exactly as it is.
        if (!StartingErrorOccurred)
            VTBackup::CompactDB(m_app->DBDirectry(), m_app->DataBases());
    }
    m_app.reset();
    m_dataLock.reset();
    m_log.reset();
}
