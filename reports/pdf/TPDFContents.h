#pragma once

#include "reports/pdf/PdfTypes.h"
#include "reports/pdf/TPDFFontID.h"
#include "reports/pdf/TPDFObject.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringView>

class TPDFFontDef;

// The content stream of one page, and the canvas the layout engine draws on. Text arguments
// are code page 932 bytes (Encode turns text into them). Setting a property emits nothing;
// the drawing operations write the state they use. Each operator is followed by one CR.
class TPDFContents : public TPDFObject
{
public:
    TPDFContents(TPDFMaker *owner, int objectId);
    QByteArray GetBodyString() const override;

    // The operators written so far.
    const QByteArray &Buffer() const { return FBuf; }

    TPDFFontID Font() const { return FFont; }
    void SetFont(TPDFFontID value) { FFont = value; }
    double FontSize() const { return FFontSize; }
    void SetFontSize(double value) { FFontSize = value; }
    double LineWidth() const { return FLineWidth; }
    void SetLineWidth(double value) { FLineWidth = value; }
    TLineJoinStyle LineJoinStyle() const { return FLineJoinStyle; }
    void SetLineJoinStyle(TLineJoinStyle value) { FLineJoinStyle = value; }
    TLineCapStyle LineCapStyle() const { return FLineCapStyle; }
    void SetLineCapStyle(TLineCapStyle value) { FLineCapStyle = value; }
    TColor FillColor() const { return FFillColor; }
    void SetFillColor(TColor value) { FFillColor = value; }
    TColor StrokeColor() const { return FStrokeColor; }
    void SetStrokeColor(TColor value) { FStrokeColor = value; }
    double Leading() const { return FLeading; }
    void SetLeading(double value) { FLeading = value; }
    double CharSpace() const { return FCharSpace; }
    void SetCharSpace(double value) { FCharSpace = value; }
    double WordSpace() const { return FWordSpace; }
    void SetWordSpace(double value) { FWordSpace = value; }

    // Text as code page 932 bytes for the given font. A character the code page lacks becomes
    // a visible "？" (full-width) in the Japanese fonts and "?" in the Latin ones.
    static QByteArray Encode(QStringView text, TPDFFontID font);
    QByteArray Encode(QStringView text) const { return Encode(text, FFont); }

    // Drawing. Coordinates are points from the bottom-left corner. With clip set, the shape
    // also starts a clipping region that lasts until CancelClip.
    void LineTo(double x1, double y1, double x2, double y2);
    void DrawRect(double x1, double y1, double x2, double y2, bool clip);
    // Rounded corners of radius 5; y1 is the upper edge and y2 the lower one.
    void DrawSoftRect(double x1, double y1, double x2, double y2, bool clip);
    void FillRect(double x1, double y1, double x2, double y2, bool clip);
    void DrawAndFillRect(double x1, double y1, double x2, double y2, bool clip);
    void FillPoliygon(const QList<TPDFPoint> &points);
    void CancelClip();

    // One line of text (the part before the first CR) with its baseline starting at (x, y).
    void TextOut(double x, double y, QByteArrayView text);
    // Text broken into lines between left and right, drawn from top down while lines fit.
    void TextOutRect(double top, double left, double right, double bottom, QByteArrayView text);

    // Measuring registers the current font in the document.
    double TextWidth(QByteArrayView s);
    // Number of leading bytes of s that form its first line of at most width points; the
    // character that crosses the width stays when it is a break position (a double-byte
    // character, a blank, the last byte). A CR ends the line after the byte that follows it.
    int MeasureText(QByteArrayView s, double width);
    // src broken into lines ended by CR LF, appended to dst; returns the number of lines.
    int ArrangeText(QByteArrayView src, QByteArray &dst, double width);

    // Single operators.
    void pCFillStroke() { op("b"); }
    void pFillStroke() { op("B"); }
    void pCEofillStroke() { op("b*"); }
    void pEofillStroke() { op("B*"); }
    void pBeginText() { op("BT"); }
    void pEndText() { op("ET"); }
    void pFillPath() { op("f"); }
    void pEofillPath() { op("f*"); }
    void pClosePath() { op("h"); }
    void pEndPath() { op("n"); }
    void pClosePathStroke() { op("s"); }
    void pStroke() { op("S"); }
    void pMoveToNextLine() { op("T*"); }
    void pClip() { op("W"); }
    void pSaveGState() { op("q"); }
    void pRestoreGState() { op("Q"); }
    void pEoclip() { op("W*"); }
    void pSetFlatness(double value) { realOp(value, "i"); }
    void pSetLineJoin(TLineJoinStyle value) { intOp(int(value), "j"); }
    void pSetLineCap(TLineCapStyle value) { intOp(int(value), "J"); }
    void pSetMitterLimit(double value) { realOp(value, "M"); }
    void pSetRGBFillColor(TColor value) { colorOp(value, " rg "); }
    void pSetRGBStrokeColor(TColor value) { colorOp(value, " RG "); }
    void pSetCharSpace(double value) { realOp(value, "Tc"); }
    void pSetWordSpace(double value) { realOp(value, "Tw"); }
    void pSetLeading(double value) { realOp(value, "TL"); }
    void pSetLineWidth(double value) { realOp(value, "w"); }
    void pSetTextRendering(TTextRenderingMode value) { intOp(int(value), "Tr"); }
    void pSetHolizontalScaling(quint8 value) { intOp(value, "Tz"); }
    void pShowText(QByteArrayView value);
    void pShowJText(QByteArrayView value);
    void pTextShowNextLine(QByteArrayView value);
    void pJTextShowNextLine(QByteArrayView value);
    void pMoveTo(double x, double y) { pointOp(x, y, "m"); }
    void pLineTo(double x, double y) { pointOp(x, y, "l"); }
    void pMoveTextPoint(double x, double y) { pointOp(x, y, "Td"); }
    void pCurveTo(double x1, double y1, double x2, double y2, double x3, double y3);
    void pSetDash(quint8 length1, quint8 length2, quint8 phase);
    void pSetFontAndSize(TPDFFontID font, double size);

private:
    void op(const char *name);
    void realOp(double value, const char *name);
    void intOp(int value, const char *name);
    void pointOp(double x, double y, const char *name);
    void colorOp(TColor value, const char *suffix);
    void appendNumber(double value);
    void appendEscaped(QByteArrayView value);
    void appendHex(QByteArrayView value);
    void SaveStateOnce();
    void RectPath(double x1, double y1, double x2, double y2);
    const TPDFFontDef *CurrentFontDef();
    // Width in thousandths of the font size of the double-byte character lead, trail.
    static double DoubleByteWidth(const TPDFFontDef *def, char lead, char trail);

    QByteArray FBuf;
    TPDFFontID FFont = fiCentury;
    double FFontSize = 10;
    double FLineWidth = 1;
    TLineJoinStyle FLineJoinStyle = ljMiterJoin;
    TLineCapStyle FLineCapStyle = lcButtEnd;
    TColor FFillColor = 0;
    TColor FStrokeColor = 0;
    double FLeading = 0;
    double FCharSpace = 0;
    double FWordSpace = 0;
    bool FStateSaved = false;
};
