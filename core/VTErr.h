#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The error log "VTErrLog.txt" in the data folder. Lines are appended in code page 932, each ended by
// CR LF; a "$" and every character the code page cannot represent are written as "$" + four lowercase
// hex digits of the UTF-16 unit. The file is opened only for the duration of one write.
//
// One program-wide instance exists from early start-up to the very end of shutdown (instance()).
// Writes never throw: they return false when the file cannot be written.
class VTErr
{
public:
    // Appends the start line. A missing log file is created again (an installation that lost its log
    // must still start); ok() tells whether the start line could be written.
    // markRun false: no start and end lines (a command-line call logs only its failures).
    explicit VTErr(const QString &appPath, bool markRun = true);
    // Appends the end line.
    ~VTErr();

    VTErr(const VTErr &) = delete;
    VTErr &operator=(const VTErr &) = delete;

    bool Write(const QString &log);
    bool ok() const { return m_ok; }
    QString fileName() const { return m_fileName; }

    // The program-wide log, or nullptr before start-up created it and after shutdown freed it.
    static VTErr *instance();
    // Writes to the program-wide log when there is one; otherwise the line goes to the debug output.
    static void log(const QString &line);

    // The bytes of one line (without CR LF) under the escape rule.
    static QByteArray encodeLine(QStringView text);
    // "Start"/"End" stamp: short date and long time of a Japanese system, no separator before it.
    static QString stamp(const QDateTime &when);

private:
    bool appendLine(const QString &text);

    QString m_fileName;
    bool m_ok = false;
    bool m_markRun = true;
    VTErr *m_previous = nullptr;
};
