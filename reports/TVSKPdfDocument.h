#pragma once

#include "reports/TNPTypes.h"

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class TPDFContents;
class TPDFMaker;

// What both layout engines share: the writer and its file in the temporary folder, the page
// area, the header (title, subtitles, creation date) and the footer.
//
// The file is created when the document is: its name is the creation time
// ("ddMMyyyyHHmmss.pdf"), with "_2", "_3" ... added when a report of the same second already
// has that name; it is never overwritten. Creating it throws TPDFException with the file
// system's message when that fails; writer errors pass through as TPDFException.
class TVSKPdfDocument
{
public:
    using Clock = std::function<QDateTime()>;

    // folder: where the file goes (empty: the user's temporary folder); clock: the time for the
    // file name, the header date and the document's creation date (empty: the current time).
    explicit TVSKPdfDocument(TNPPageSize size, const QString &folder = QString(), Clock clock = Clock());
    virtual ~TVSKPdfDocument();
    TVSKPdfDocument(const TVSKPdfDocument &) = delete;
    TVSKPdfDocument &operator=(const TVSKPdfDocument &) = delete;

    TPDFMaker *pdfMaker() const { return FMaker.get(); }
    TPDFContents *Canvas() const;
    TNPPageSize PageSize() const { return FPageSize; }

    int HPages() const { return FState.HPageCnt; }
    int VPages() const { return FState.VPageCnt; }

    // Begins a new page.
    void AddNewPage();
    // Ends the document and closes the file, which is then complete at FilePath. Further
    // calls do nothing.
    void EndDocument();
    bool Ended() const { return FEnded; }

    int SubTitleRows() const { return int(SubTitle.size()); }
    virtual void SetSubTitleRows(int count);

    // The footer line: the product and its maker. Plain ASCII, so that it reads the same in
    // whichever font the page last used.
    static QString FooterText();

    TNPRect PageRect;
    double CurrentX = 0;
    double CurrentY = 0;
    QString FilePath;
    QString Folder;
    TNPTitle Title{QString(), 20, fiGothic, alCenter};
    QList<TNPTitle> SubTitle;
    bool PrintDate = true; // print "作成日:" and the date at the top right of every page

protected:
    // Draws the header at the top of the current page and sets CurrentY below it; the title
    // takes titleAdvance points.
    void DrawHeader(double titleAdvance);
    // Text in font and size with its baseline at y, placed by align between PageRect's edges.
    void DrawAligned(const QString &text, TPDFFontID font, double size, TNPAlign align, double y);

    std::unique_ptr<TPDFMaker> FMaker;
    TNPPageState FState;
    Clock FClock;

private:
    void CreateFile();

    TNPPageSize FPageSize;
    QFile FFile;
    bool FEnded = false;
};
