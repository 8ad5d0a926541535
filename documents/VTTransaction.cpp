/*
 * Opens a real transaction, or a uniquely named savepoint when one is already running; commit and
 * rollback then act on whichever was opened. m_active makes each unit end only once, and the
 * destructor rolls back a unit left open.
 */
#include "documents/VTTransaction.h"

#include "core/VTConnection.h"

#include <QAtomicInt>

namespace {
QString nextSavepointName()
{
    static QAtomicInt counter;
    // The process-wide atomic counter gives each savepoint a distinct name, even across threads,
    // so a nested unit never reuses the name of one still open; the first name ends in 1.
    return QStringLiteral("vt_unit_%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}
} // namespace

VTTransaction::VTTransaction(VTConnection *con, VTConnection::Locking locking) : m_con(con)
{
    if (!m_con || !m_con->isOpen()) {
        m_error = QStringLiteral("no database connection");
        return;
    }
    if (m_con->inTransaction()) {
        const QString name = nextSavepointName();
        if (m_con->exec(QStringLiteral("SAVEPOINT ") + name, &m_error)) {
            m_savepoint = name;
            m_active = true;
        }
        return;
    }
    m_active = m_con->BeginTrans(locking);
    if (!m_active)
        m_error = QStringLiteral("the transaction cannot begin");
}

VTTransaction::~VTTransaction()
{
    if (m_active)
        rollback();
}

bool VTTransaction::commit()
{
    if (!m_active)
        return false;
    bool ok;
    if (nested())
        ok = m_con->exec(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint, &m_error);
    else if (!(ok = m_con->CommitTrans()))
        m_error = QStringLiteral("the transaction cannot be committed");
    if (ok)
        m_active = false;
    else
        rollback();
    return ok;
}

void VTTransaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    if (nested()) {
        // ROLLBACK TO keeps the savepoint open; releasing it afterwards ends it without effect.
        m_con->exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_savepoint);
        m_con->exec(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
    } else {
        m_con->RollbackTrans();
    }
}
