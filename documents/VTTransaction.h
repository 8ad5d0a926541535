#pragma once

#include "core/VTConnection.h"

#include <QString>

// One unit of work on a connection. When the connection is not inside a transaction yet this begins
// one; inside one it opens a savepoint instead, so a step that needs its own unit of work can run
// inside a caller's transaction and still undo only its own part. Destroying an uncommitted unit
// rolls it back.
class VTTransaction
{
public:
    // locking: how a transaction begun here takes its locks (see VTConnection::BeginTrans); a savepoint
    // inside a caller's transaction keeps the caller's.
    explicit VTTransaction(VTConnection *con, VTConnection::Locking locking = VTConnection::Locking::AllFiles);
    ~VTTransaction();
    VTTransaction(const VTTransaction &) = delete;
    VTTransaction &operator=(const VTTransaction &) = delete;

    // False when the transaction or savepoint could not be opened (error() tells why).
    bool ok() const { return m_active; }
    bool nested() const { return !m_savepoint.isEmpty(); }
    bool commit();
    void rollback();
    QString error() const { return m_error; }

private:
    VTConnection *m_con = nullptr;
    QString m_savepoint;
    QString m_error;
    bool m_active = false;
};
