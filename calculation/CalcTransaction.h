#pragma once

class VTConnection;

// One unit of work on a connection for the fills of the calculation table. When the caller already
// holds a transaction on the connection (an editor saving and calculating in one go), the work runs
// in a savepoint inside it instead, so that a failed fill never ends the caller's transaction.
// Anything not committed is rolled back when the object goes.
class CalcTransaction
{
public:
    explicit CalcTransaction(VTConnection &con);
    ~CalcTransaction();
    CalcTransaction(const CalcTransaction &) = delete;
    CalcTransaction &operator=(const CalcTransaction &) = delete;

    // False when neither a transaction nor a savepoint could be started.
    bool started() const { return m_started; }
    bool commit();

private:
    VTConnection &m_con;
    bool m_savepoint = false;
    bool m_started = false;
    bool m_done = false;
};
