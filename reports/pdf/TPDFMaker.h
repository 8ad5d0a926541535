#pragma once

#include "reports/pdf/TPDFFontID.h"
#include "reports/pdf/TPDFObjectList.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class TPDFCatalog;
class TPDFContents;
class TPDFFont;
class TPDFInfo;
class TPDFObject;

// Writes a PDF 1.2 document, uncompressed, with named (not embedded) fonts. The whole
// document is kept in memory as numbered objects and written once by EndDoc.
//
// Failures throw TPDFException: "BeginDocが呼び出されていません" (no document open),
// "出力中はサイズ変更はできません。" (page size changed while a document is open), "Invarid Stream"
// (BeginDoc without a writable device), or the device's error text when writing fails.
class TPDFMaker
{
public:
    TPDFMaker();
    ~TPDFMaker();
    TPDFMaker(const TPDFMaker &) = delete;
    TPDFMaker &operator=(const TPDFMaker &) = delete;

    // Starts a document that EndDoc will write to stream (not owned). Objects of an earlier
    // document are freed; the first page is begun.
    void BeginDoc(QIODevice *stream);
    // Appends a page; its content stream becomes the canvas.
    void NewPage();
    // Writes the file from position 0; closes the device when closeStream is true.
    void EndDoc(bool closeStream);

    // The current page's canvas; owned by the writer, valid until the next BeginDoc.
    TPDFContents *Canvas() const;

    int PageWidth() const { return FPageWidth; }
    int PageHeight() const { return FPageHeight; }
    // Effective for the next BeginDoc; values of 0 or less are ignored.
    void SetPageWidth(int value);
    void SetPageHeight(int value);

    int Page() const { return FPage; }
    bool Printing() const { return FPrinting; }

    QString Author() const { return FAuthor; }
    QString Title() const { return FTitle; }
    QString Creator() const { return FCreator; }
    QString Subject() const { return FSubject; }
    void SetAuthor(const QString &value) { FAuthor = value; }
    void SetTitle(const QString &value) { FTitle = value; }
    void SetCreator(const QString &value) { FCreator = value; }
    void SetSubject(const QString &value) { FSubject = value; }

    // The clock for the creation date; the current local time unless replaced (tests).
    void SetClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }
    QDateTime Now() const { return FClock(); }
    // Creation date written by the last EndDoc.
    QDateTime CreationDate() const { return FCreationDate; }

    // Numbers and owns a new object. Objects created by its constructor take the numbers after it.
    template <typename T>
    T *NewObject()
    {
        const int id = int(FObjectList.size()) + 1;
        FObjectList.emplace_back();
        auto object = std::make_unique<T>(this, id);
        T *raw = object.get();
        FObjectList[size_t(id - 1)] = std::move(object);
        return raw;
    }

    // The font object of id, created and registered on first use (also by measuring only).
    TPDFFont *GetFont(TPDFFontID id);
    // One "/Fn m 0 R" line per registered font, for the page resources.
    QByteArray FontResources() const;

    int ObjectCount() const { return int(FObjectList.size()); }
    TPDFCatalog *Root() const { return FRoot; }

private:
    void CheckDocument() const;
    void ClearObjects();

    QIODevice *FStream = nullptr;
    TPDFCatalog *FRoot = nullptr;
    std::vector<std::unique_ptr<TPDFObject>> FObjectList;
    TPDFObjectList FFonts;
    TPDFContents *FCanvas = nullptr;
    TPDFInfo *FInfo = nullptr;
    QString FAuthor;
    QString FTitle;
    QString FCreator;
    QString FSubject;
    std::array<TPDFFont *, TPDFFontIDCount> FFontsStatus{};
    bool FPrinting = false;
    int FPage = 0;
    int FPageWidth = 596;
    int FPageHeight = 842;
    std::function<QDateTime()> FClock;
    QDateTime FCreationDate;
};
