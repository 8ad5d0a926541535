/*
 * Appends lines to VTErrLog.txt in a folder, opening the file for each line. Instances form a
 * stack through g_instance and m_previous. The newest one becomes the program-wide log, and
 * destroying it brings back the one before.
 */
#include "core/VTErr.h"

#include "core/Cp932Codec.h"

#include <QDebug>
#include <QFile>

namespace {
VTErr *g_instance = nullptr;
}

// appPath is joined to the name as it is, so it must end in a separator.
VTErr::VTErr(const QString &appPath, bool markRun)
    : m_fileName(appPath + QStringLiteral("VTErrLog.txt"))
    , m_markRun(markRun)
    , m_previous(g_instance)
{
    g_instance = this;
    m_ok = markRun ? appendLine(QStringLiteral("Start") + stamp(QDateTime::currentDateTime())) : true;
}

VTErr::~VTErr()
{
    if (m_markRun)
        appendLine(QStringLiteral("End") + stamp(QDateTime::currentDateTime()));
    // If a newer instance is current, destroying this one leaves the global unchanged.
    if (g_instance == this)
        g_instance = m_previous;
}

VTErr *VTErr::instance()
{
    return g_instance;
}

void VTErr::log(const QString &line)
{
    if (g_instance)
        g_instance->Write(line);
    else
        qWarning().noquote() << line;
}

bool VTErr::Write(const QString &log)
{
    return appendLine(log);
}

QString VTErr::stamp(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyy/MM/dd H:mm:ss"));
}

QByteArray VTErr::encodeLine(QStringView text)
{
    // Every unit without a code and every "$" becomes "$xxxx"; the rest is plain CP932.
    QByteArray out;
    out.reserve(text.size() * 2);
    qsizetype runStart = 0;
    auto flush = [&](qsizetype end) {
        if (end > runStart)
            out.append(Cp932Codec::encode(text.mid(runStart, end - runStart), [](char16_t u) {
                return QByteArray("$") + QByteArray::number(u, 16).rightJustified(4, '0');
            }));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'$') {
            // Each "$" closes the current run. For example, "a$b" gives "a", "$0024", "b".
            flush(i);
            out.append("$0024");
            runStart = i + 1;
        }
    }
    flush(text.size());
    return out;
}

bool VTErr::appendLine(const QString &text)
{
    QFile f(m_fileName);
    // The log is never truncated; a missing file is recreated rather than failing the caller.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qWarning().noquote() << "VTErr: cannot write" << m_fileName << f.errorString() << text;
        return false;
    }
    QByteArray line = encodeLine(text);
    line.append("\r\n");
    const bool ok = f.write(line) == line.size();
    f.close();
    // close() flushes buffered bytes, so the error is read after it.
    return ok && f.error() == QFile::NoError;
}
