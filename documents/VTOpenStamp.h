#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <utility>

// What a document open in an editor was, as stored, when the editor opened it. Its saves compare the
// stored document with it, so that another program's save since then is not overwritten unasked.
class VTOpenStamp
{
public:
    enum Check { Unchanged, Changed, Unreadable };

    // Taken as the editor opens the document; an empty stamp guards nothing.
    void take(const QByteArray &stamp)
    {
        m_stamp = stamp;
        m_changedByOthers = false;
        m_overwrite = false;
    }
    bool isTaken() const { return !m_stamp.isEmpty(); }
    // Another program changed the stored document: the last save stored nothing.
    bool changedByOthers() const { return m_changedByOthers; }
    // The next save writes over the other program's change (the user said so).
    void overwriteOthers() { m_overwrite = true; }

    // Inside the save's transaction, before anything is written. readLocked reads the stored stamp
    // with the document's row locked; it is not called when the save is not guarded (a new document
    // has nothing stored to compare) or the user said to overwrite.
    Check check(bool guarded, const std::function<bool(QByteArray *)> &readLocked)
    {
        const bool overwrite = std::exchange(m_overwrite, false);
        m_changedByOthers = false;
        if (!guarded || overwrite)
            return Unchanged;
        QByteArray stored;
        if (!readLocked(&stored))
            return Unreadable;
        m_changedByOthers = stored != m_stamp;
        return m_changedByOthers ? Changed : Unchanged;
    }
    // What a save stored is what the next one compares with.
    void saved(const QByteArray &stamp) { m_stamp = stamp; }

    static QString changedMessage(const QString &name) { return QStringLiteral("%1 was changed by another program after it was opened here").arg(name); }

private:
    QByteArray m_stamp;
    bool m_changedByOthers = false;
    bool m_overwrite = false;
};
