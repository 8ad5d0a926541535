/*
 * Runs external PDF readers as child processes and turns their output into values a test can
 * compare. run starts a tool, waits up to sixty seconds and collects the exit code, standard
 * output and standard error. The other methods build one tool's command line on top of run: check
 * passes on qpdf's result, text and words parse pdftotext output, fonts splits the pdffonts table
 * into raw byte lines, and render has pdftoppm write one PNG into a temporary folder and loads it
 * back.
 */
#include "PdfReadBack.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

bool PdfReadBack::available(const QString &tool)
{
    return !QStandardPaths::findExecutable(tool).isEmpty();
}

PdfReadBack::Result PdfReadBack::run(const QString &tool, const QStringList &arguments)
{
    Result r;
    QProcess p;
    p.start(tool, arguments);
    // A tool that hangs is killed and reaped, and the result keeps exitCode -1 and empty output,
    // so the caller sees a failure.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        r.err = "did not finish";
        return r;
    }
    // A crashed or killed tool maps to -1, so an abnormal end never reads as exit code 0.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

PdfReadBack::Result PdfReadBack::check(const QString &pdf)
{
    return run(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
}

QString PdfReadBack::text(const QString &pdf, int page)
{
    QStringList args{QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-raw")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << pdf << QStringLiteral("-");
    return QString::fromUtf8(run(QStringLiteral("pdftotext"), args).out);
}

QList<QByteArray> PdfReadBack::fonts(const QString &pdf)
{
    const Result r = run(QStringLiteral("pdffonts"), {pdf});
    QList<QByteArray> lines = r.out.split('\n');
    lines.removeAll(QByteArray());
    // pdffonts prints a heading line and a dashed rule before the font rows; blank lines are
    // removed first so that exactly these two are skipped.
    return lines.mid(2);
}

QImage PdfReadBack::render(const QString &pdf, int page, int dpi)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page),
         QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"), pdf, prefix});
    // The temporary folder is removed when dir goes out of scope, after QImage has loaded the
    // file; if pdftoppm wrote nothing, the image is null.
    return QImage(prefix + QStringLiteral(".png"));
}

QList<PdfReadBack::Word> PdfReadBack::words(const QString &pdf, int page)
{
    const Result r = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                       QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                       QString::number(page), pdf, QStringLiteral("-")});
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>"));
    QList<Word> out;
    auto it = word.globalMatch(QString::fromUtf8(r.out));
    while (it.hasNext()) {
        const auto m = it.next();
        out.append({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                    m.captured(4).toDouble()});
    }
    return out;
}
