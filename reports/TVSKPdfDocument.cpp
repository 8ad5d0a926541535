/*
 * Sets up the PDF writer, the page area inside a fixed margin and an output file created
 * exclusively under a time-based name, then begins the document. Both engines draw their header
 * through DrawHeader and DrawAligned. EndDocument finishes the file, and a document destroyed
 * before that deletes its file.
 */
#include "reports/TVSKPdfDocument.h"

#include "reports/pdf/TPDFContents.h"
#include "reports/pdf/TPDFException.h"
#include "reports/pdf/TPDFMaker.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Margin in points on each side of the paper.
constexpr int Margin = 42;
constexpr int MaxNameAttempts = 1000;

} // namespace

TVSKPdfDocument::TVSKPdfDocument(TNPPageSize size, const QString &folder, Clock clock)
    : FMaker(std::make_unique<TPDFMaker>()),
      FClock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })),
      FPageSize(size)
{
    const TNPPaper paper = PaperOf(size);
    FMaker->SetPageWidth(paper.Width);
    FMaker->SetPageHeight(paper.Height);
    FMaker->SetClock(FClock);
    // PageRect is given as left, top, right, bottom, with y rising upward: Top is the paper height
    // minus 42 and Bottom is 42.
    PageRect = {Margin, paper.Height - Margin, paper.Width - Margin, Margin};
    FState.HPageCnt = 1;
    FState.VPageCnt = 1;
    // The separator is appended so that the time stem in CreateFile lands inside the folder.
    QString dir = folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::TempLocation) : folder;
    Folder = QDir::toNativeSeparators(QDir(dir).absolutePath());
    if (!Folder.endsWith(QDir::separator()))
        Folder += QDir::separator();
    // The file must be open before BeginDoc, which receives it.
    CreateFile();
    FMaker->BeginDoc(&FFile);
    SubTitle.append(TNPTitle());
}

TVSKPdfDocument::~TVSKPdfDocument()
{
    if (!FEnded && FFile.isOpen()) {
        // An abandoned report leaves no empty file behind.
        FFile.close();
        FFile.remove();
    }
}

void TVSKPdfDocument::CreateFile()
{
    // Names tried in turn: "stem.pdf", "stem_2.pdf", up to "stem_1000.pdf".
    const QString stem = Folder + FClock().toString(QStringLiteral("ddMMyyyyHHmmss"));
    for (int n = 1; n <= MaxNameAttempts; ++n) {
        const QString path = n == 1 ? stem + QStringLiteral(".pdf") : stem + QStringLiteral("_%1.pdf").arg(n);
        FFile.setFileName(path);
        // Exclusive creation: a report written in the same second keeps its file.
        if (FFile.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            FilePath = path;
            return;
        }
        // A failed open on a path that does not exist is a real error, such as a missing folder or
        // no permission, so it is thrown at once instead of trying the next name.
        if (!QFileInfo::exists(path))
            throw TPDFException(FFile.errorString());
    }
    throw TPDFException(QStringLiteral("No free report file name for %1").arg(stem));
}

TPDFContents *TVSKPdfDocument::Canvas() const
{
    return FMaker->Canvas();
}

void TVSKPdfDocument::AddNewPage()
{
    FMaker->NewPage();
}

void TVSKPdfDocument::EndDocument()
{
    if (FEnded)
        return;
    // Repeated calls return before this line, so the writer ends the document once only.
    FMaker->EndDoc(true);
    FEnded = true;
}

void TVSKPdfDocument::SetSubTitleRows(int count)
{
    // Negative counts act as zero; rows that remain keep their values.
    count = qMax(0, count);
    while (SubTitle.size() > count)
        SubTitle.removeLast();
    while (SubTitle.size() < count)
        SubTitle.append(TNPTitle());
}

QString TVSKPdfDocument::FooterText()
{
    return QStringLiteral("Vortana V3 - Kirabune");
}

void TVSKPdfDocument::DrawAligned(const QString &text, TPDFFontID font, double size, TNPAlign align, double y)
{
    TPDFContents *canvas = Canvas();
    canvas->SetFont(font);
    canvas->SetFontSize(size);
    canvas->SetFillColor(clBlack);
    // Font, size and colour are set even for empty text, so the canvas state after the call does
    // not depend on the text.
    if (text.isEmpty())
        return;
    const QByteArray bytes = canvas->Encode(text);
    double x = PageRect.Left;
    if (align == alRight)
        x = PageRect.Right - canvas->TextWidth(bytes);
    else if (align == alCenter)
        x = PageRect.Left + (PageRect.Right - PageRect.Left - canvas->TextWidth(bytes)) / 2;
    canvas->TextOut(x, y, bytes);
}

void TVSKPdfDocument::DrawHeader(double titleAdvance)
{
    CurrentY = PageRect.Top;
    if (PrintDate) {
        const QString date = QStringLiteral("作成日:") + FClock().toString(QStringLiteral("yyyy/MM/dd"));
        // The date is set right-aligned in the title's font, with its baseline 11 points under the
        // top edge.
        DrawAligned(date, Title.Font, 11, alRight, PageRect.Top - 11);
    }
    DrawAligned(Title.Value, Title.Font, Title.FontSize, Title.Align, PageRect.Top - Title.FontSize);
    // The engine chooses the title's advance; each subtitle then takes its font size plus 2, so a
    // 14-point row takes 16 points.
    CurrentY -= titleAdvance;
    for (const TNPTitle &sub : std::as_const(SubTitle)) {
        DrawAligned(sub.Value, sub.Font, sub.FontSize, sub.Align, CurrentY - sub.FontSize);
        CurrentY -= sub.FontSize + 2;
    }
}
