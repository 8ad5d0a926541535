#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// Reads written PDF files back with independent tools (qpdf, poppler-utils).
class PdfReadBack
{
public:
    struct Result
    {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };

    static bool available(const QString &tool);
    static Result run(const QString &tool, const QStringList &arguments);

    // "qpdf --check": exit code 0 and no warnings.
    static Result check(const QString &pdf);
    // pdftotext of one page (1-based; 0 for all) in UTF-8, raw order.
    static QString text(const QString &pdf, int page = 0);
    struct Word
    {
        QString Text;
        double XMin, YMin, XMax, YMax; // points, y from the top of the page
    };
    // Words of one page with their boxes (pdftotext -bbox).
    static QList<Word> words(const QString &pdf, int page);

    // pdffonts table rows (header lines dropped), as raw bytes: a Japanese font name is
    // printed in the file's code page 932.
    static QList<QByteArray> fonts(const QString &pdf);
    // One page rendered at the given resolution (pdftoppm -png).
    static QImage render(const QString &pdf, int page, int dpi);
};

// Skips the calling test function when a checker is not installed.
#define VT_REQUIRE_TOOL(tool)                                                                        \
    do {                                                                                             \
        if (!PdfReadBack::available(QStringLiteral(tool)))                                           \
            QSKIP(tool " is not installed");                                                         \
    } while (false)
