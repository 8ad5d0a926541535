/*
 * Collects a PDF document as numbered objects in memory and serializes it in EndDoc. BeginDoc
 * frees earlier objects and creates the catalog, the information object and the first page. Fonts
 * are created and cached per identifier on first request. EndDoc writes the objects in number
 * order, noting each offset for the cross-reference table, then writes the trailer and the whole
 * file to the device in one call.
 */
#include "reports/pdf/TPDFMaker.h"

#include "reports/pdf/TPDFCatalog.h"
#include "reports/pdf/TPDFContents.h"
#include "reports/pdf/TPDFException.h"
#include "reports/pdf/TPDFFont.h"
#include "reports/pdf/TPDFFontDef.h"
#include "reports/pdf/TPDFInfo.h"
#include "reports/pdf/TPDFNumber.h"
#include "reports/pdf/TPDFPage.h"
#include "reports/pdf/TPDFPages.h"

#include <QFileDevice>
#include <QIODevice>

namespace {

void appendOffset(QByteArray &out, qint64 offset)
{
    // Offsets are padded with zeros to ten digits, so 1234 gives "0000001234 00000 n" plus CR LF,
    // the fixed twenty-byte cross-reference entry.
    QByteArray digits;
    TPDFNumber::appendInt(digits, offset);
    out += QByteArray(qMax<qsizetype>(0, 10 - digits.size()), '0') + digits + " 00000 n\r\n";
}

} // namespace

TPDFMaker::TPDFMaker() : FClock([] { return QDateTime::currentDateTime(); }) {}

TPDFMaker::~TPDFMaker() = default;

void TPDFMaker::ClearObjects()
{
    // Raw pointers are dropped before the list that owns their objects is cleared, and the
    // per-identifier cache is emptied so that a new document creates its own font objects.
    FCanvas = nullptr;
    FRoot = nullptr;
    FInfo = nullptr;
    FFonts.Clear();
    FFontsStatus.fill(nullptr);
    FObjectList.clear();
}

void TPDFMaker::CheckDocument() const
{
    if (!FPrinting || !FCanvas)
        throw TPDFException(QStringLiteral("BeginDocが呼び出されていません"));
}

void TPDFMaker::BeginDoc(QIODevice *stream)
{
    if (!stream || !stream->isWritable())
        throw TPDFException(QStringLiteral("Invarid Stream"));
    ClearObjects();
    FStream = stream;
    FRoot = NewObject<TPDFCatalog>();
    FInfo = NewObject<TPDFInfo>();
    FPage = 0;
    FPrinting = true;
    FCanvas = FRoot->Pages()->AddPage()->Contents();
    FPage = 1;
}

void TPDFMaker::NewPage()
{
    CheckDocument();
    FCanvas = FRoot->Pages()->AddPage()->Contents();
    ++FPage;
}

TPDFContents *TPDFMaker::Canvas() const
{
    CheckDocument();
    return FCanvas;
}

void TPDFMaker::SetPageWidth(int value)
{
    // Values of 0 or less are ignored before the printing check, so they never throw.
    if (value <= 0)
        return;
    if (FPrinting)
        throw TPDFException(QStringLiteral("出力中はサイズ変更はできません。"));
    FPageWidth = value;
}

void TPDFMaker::SetPageHeight(int value)
{
    if (value <= 0)
        return;
    if (FPrinting)
        throw TPDFException(QStringLiteral("出力中はサイズ変更はできません。"));
    FPageHeight = value;
}

TPDFFont *TPDFMaker::GetFont(TPDFFontID id)
{
    const int index = int(id);
    // An identifier outside the range never gets past this call: the factory throws for it.
    if (index < 0 || index >= TPDFFontIDCount)
        TPDFFontDef::Create(id); // throws the font factory's message
    if (TPDFFont *known = FFontsStatus[size_t(index)])
        return known;
    // The definition is built before the object is numbered; then the name is registered and the
    // definition attached, and its descriptor and descendant take the following numbers.
    auto def = TPDFFontDef::Create(id);
    TPDFFont *font = NewObject<TPDFFont>();
    font->SetFontName(FFonts.AddItem(font));
    font->SetFontDef(std::move(def));
    FFontsStatus[size_t(index)] = font;
    return font;
}

QByteArray TPDFMaker::FontResources() const
{
    QByteArray s;
    for (int i = 0; i < FFonts.Count(); ++i) {
        const auto *font = static_cast<const TPDFFont *>(FFonts.GetItem(i));
        s += "/F";
        TPDFNumber::appendInt(s, font->FontName());
        s += ' ' + font->Reference() + "\r\n";
    }
    return s;
}

void TPDFMaker::EndDoc(bool closeStream)
{
    CheckDocument();
    // Set first because the information object reads it while being serialized.
    FCreationDate = FClock();

    QByteArray file("%PDF-1.2 \r\n");
    std::vector<qint64> offsets;
    offsets.reserve(FObjectList.size());
    for (const auto &object : FObjectList) {
        // An object with number n is stored at index n - 1, so the offsets come out in the
        // object-number order the table needs.
        offsets.push_back(file.size());
        file += object->GetObjectString();
    }
    const qint64 xref = file.size();
    file += "xref\r\n0 ";
    // The count includes entry 0, the head of the free list.
    TPDFNumber::appendInt(file, qint64(FObjectList.size()) + 1);
    file += "\r\n0000000000 65535 f\r\n";
    for (qint64 offset : offsets)
        appendOffset(file, offset);
    file += "trailer\r\n<<\r\n/Size ";
    TPDFNumber::appendInt(file, qint64(FObjectList.size()) + 1);
    file += "\r\n/Root " + FRoot->Reference();
    file += "\r\n/Info " + FInfo->Reference();
    file += "\r\n>>\r\nstartxref\r\n";
    TPDFNumber::appendInt(file, xref);
    file += "\r\n%%EOF\r\n";

    // A sequential device is written from its current position.
    if (!FStream->isSequential() && !FStream->seek(0))
        throw TPDFException(FStream->errorString());
    if (FStream->write(file) != file.size())
        throw TPDFException(FStream->errorString());
    // A buffered file reports a full disk only when its buffer is written out.
    if (auto *fileDevice = qobject_cast<QFileDevice *>(FStream); fileDevice && !fileDevice->flush())
        throw TPDFException(fileDevice->errorString());

    FPrinting = false;
    FCanvas = nullptr;
    if (closeStream)
        FStream->close();
    FStream = nullptr;
}
