/*
 * Runs the calculation fills as one unit of work on a connection. It opens a savepoint when the
 * connection already holds a transaction, and a transaction of its own otherwise. commit releases
 * or commits that work, and the destructor rolls back whatever was started but not committed.
 */
#include "calculation/CalcTransaction.h"

#include "core/VTConnection.h"

namespace {
const QString kSavepoint = QStringLiteral("vt_calc_fill");
}

CalcTransaction::CalcTransaction(VTConnection &con)
    : m_con(con)
{
    if (con.inTransaction()) {
        m_savepoint = true;
        m_started = con.exec(QStringLiteral("SAVEPOINT ") + kSavepoint);
    } else {
        m_started = con.BeginTrans();
    }
}

CalcTransaction::~CalcTransaction()
{
    if (!m_started || m_done)
        return;
    if (m_savepoint) {
        m_con.exec(QStringLiteral("ROLLBACK TO ") + kSavepoint);
        m_con.exec(QStringLiteral("RELEASE ") + kSavepoint);
    } else {
        m_con.RollbackTrans();
    }
}

bool CalcTransaction::commit()
{
    if (!m_started || m_done)
        return false;
    // This is set before the attempt, so a failed release or commit is not rolled back a second
    // time by the destructor.
    m_done = true;
    if (m_savepoint)
        return m_con.exec(QStringLiteral("RELEASE ") + kSavepoint);
    if (m_con.CommitTrans())
        return true;
    m_con.RollbackTrans();
    return false;
}
