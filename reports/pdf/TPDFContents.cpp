/*
 * Builds a page's content stream in the byte buffer FBuf. The p-methods append operands and one
 * operator, each ending in a CR. The shape and text methods write the line, colour and font state
 * from the fields before each path or text object. Text comes already encoded in code page 932
 * (see Encode): lines holding a lead byte go out as hex strings, the others as escaped literal
 * strings. TextWidth, MeasureText and ArrangeText break text into lines using the current font's
 * widths, and TextOutRect draws those lines downward; GetBodyString wraps FBuf as a stream with
 * its length.
 */
#include "reports/pdf/TPDFContents.h"

#include "core/Cp932Codec.h"
#include "reports/pdf/TPDFFont.h"
#include "reports/pdf/TPDFFontDef.h"
#include "reports/pdf/TPDFMaker.h"
#include "reports/pdf/TPDFNumber.h"

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';
// "■" in code page 932: one em wide in the Japanese fonts, the unit of line advance.
constexpr char BlackSquare[] = "\x81\xa1";

bool isLead(char b)
{
    return Cp932Codec::isLeadByte(uchar(b));
}

// True when any byte of text belongs to a double-byte character.
bool hasDoubleByte(QByteArrayView text)
{
    for (char b : text) {
        if (isLead(b))
            return true;
    }
    return false;
}

} // namespace

TPDFContents::TPDFContents(TPDFMaker *owner, int objectId) : TPDFObject(owner, objectId) {}

QByteArray TPDFContents::GetBodyString() const
{
    QByteArray s("<<\r\n/Length ");
    TPDFNumber::appendInt(s, FBuf.size());
    s += "\r\n>>\r\nstream\r\n";
    s += FBuf;
    // Length counts only FBuf; the LF before endstream is an end-of-line marker, not stream data.
    s += "\nendstream\r\n";
    return s;
}

QByteArray TPDFContents::Encode(QStringView text, TPDFFontID font)
{
    // Characters the code page lacks become one double-byte mark in the Japanese fonts and "?" in
    // the others.
    const QByteArray substitute = IsJapaneseFont(font) ? QByteArray("\x81\x48") : QByteArray("?");
    bool afterHighSurrogate = false;
    // A character outside the basic plane reaches the substitute as two units; it is one
    // character to the reader, so it gets one mark.
    return Cp932Codec::encode(text, [&](char16_t unit) {
        // U+1F600 arrives as a high surrogate and then a low one: the high unit returns the mark
        // and sets the flag, and the low unit returns nothing. A lone low surrogate gets its own
        // mark.
        if (QChar::isLowSurrogate(unit) && afterHighSurrogate) {
            afterHighSurrogate = false;
            return QByteArray();
        }
        afterHighSurrogate = QChar::isHighSurrogate(unit);
        return substitute;
    });
}

// --- operator output -------------------------------------------------------------------

void TPDFContents::op(const char *name)
{
    // Every operator ends with a CR, the line separator this stream uses.
    FBuf += name;
    FBuf += CR;
}

void TPDFContents::appendNumber(double value)
{
    TPDFNumber::appendReal(FBuf, value);
    FBuf += ' ';
}

void TPDFContents::realOp(double value, const char *name)
{
    appendNumber(value);
    op(name);
}

void TPDFContents::intOp(int value, const char *name)
{
    TPDFNumber::appendInt(FBuf, value);
    FBuf += ' ';
    op(name);
}

void TPDFContents::pointOp(double x, double y, const char *name)
{
    appendNumber(x);
    appendNumber(y);
    op(name);
}

void TPDFContents::colorOp(TColor value, const char *suffix)
{
    TPDFNumber::appendChannel(FBuf, RedOf(value));
    FBuf += ' ';
    TPDFNumber::appendChannel(FBuf, GreenOf(value));
    FBuf += ' ';
    TPDFNumber::appendChannel(FBuf, BlueOf(value));
    op(suffix);
}

void TPDFContents::pCurveTo(double x1, double y1, double x2, double y2, double x3, double y3)
{
    appendNumber(x1);
    appendNumber(y1);
    appendNumber(x2);
    appendNumber(y2);
    appendNumber(x3);
    appendNumber(y3);
    op("c");
}

void TPDFContents::pSetDash(quint8 length1, quint8 length2, quint8 phase)
{
    // Zero lengths are left out: (3, 0, 0) writes "[3 ]0 d", and (0, 0, 0) writes "[]0 d", a solid
    // line.
    FBuf += '[';
    if (length1 != 0) {
        TPDFNumber::appendInt(FBuf, length1);
        FBuf += ' ';
    }
    if (length2 != 0)
        TPDFNumber::appendInt(FBuf, length2);
    FBuf += ']';
    TPDFNumber::appendInt(FBuf, phase);
    op(" d");
}

void TPDFContents::pSetFontAndSize(TPDFFontID font, double size)
{
    FBuf += "/F";
    // The font is named "/F" plus the number FontName() gives for the writer's font of that id,
    // followed by the size.
    TPDFNumber::appendInt(FBuf, FOwner->GetFont(font)->FontName());
    FBuf += ' ';
    TPDFNumber::appendReal(FBuf, size);
    op(" Tf");
}

void TPDFContents::appendEscaped(QByteArrayView value)
{
    for (char b : value) {
        // Inside a literal string only parentheses and the backslash need escaping; every other
        // byte goes out unchanged.
        if (b == '(' || b == ')' || b == '\\')
            FBuf += '\\';
        FBuf += b;
    }
}

void TPDFContents::appendHex(QByteArrayView value)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    for (char b : value) {
        FBuf += digits[uchar(b) >> 4];
        FBuf += digits[uchar(b) & 0xF];
    }
}

void TPDFContents::pShowText(QByteArrayView value)
{
    FBuf += '(';
    appendEscaped(value);
    op(") Tj");
}

void TPDFContents::pShowJText(QByteArrayView value)
{
    FBuf += '<';
    appendHex(value);
    op("> Tj");
}

void TPDFContents::pTextShowNextLine(QByteArrayView value)
{
    FBuf += '(';
    appendEscaped(value);
    // The ' operator moves down by the leading before showing the text, so it relies on TL having
    // been set.
    op(") '");
}

void TPDFContents::pJTextShowNextLine(QByteArrayView value)
{
    FBuf += '<';
    appendHex(value);
    op("> '");
}

// --- shapes ---------------------------------------------------------------------------
// Graphics state operators are written before the path they apply to: inside a path object
// a reader may reject or misapply them.

void TPDFContents::SaveStateOnce()
{
    // Only one q is written per run of clips: a second clipping shape intersects the clip already
    // set, and one CancelClip removes both.
    if (!FStateSaved) {
        pSaveGState();
        FStateSaved = true;
    }
}

void TPDFContents::CancelClip()
{
    if (FStateSaved) {
        pRestoreGState();
        FStateSaved = false;
    }
}

void TPDFContents::RectPath(double x1, double y1, double x2, double y2)
{
    // The side back to (x1, y1) is left open for the caller's close or fill operator.
    pMoveTo(x1, y1);
    pLineTo(x1, y2);
    pLineTo(x2, y2);
    pLineTo(x2, y1);
}

void TPDFContents::LineTo(double x1, double y1, double x2, double y2)
{
    pSetLineCap(FLineCapStyle);
    pSetRGBStrokeColor(FStrokeColor);
    pSetLineWidth(FLineWidth);
    pMoveTo(x1, y1);
    pLineTo(x2, y2);
    pStroke();
}

void TPDFContents::DrawRect(double x1, double y1, double x2, double y2, bool clip)
{
    if (clip)
        SaveStateOnce();
    pSetLineWidth(FLineWidth);
    pSetLineJoin(FLineJoinStyle);
    pSetRGBStrokeColor(FStrokeColor);
    RectPath(x1, y1, x2, y2);
    // W only marks the path: the stroke below still paints it, and the clip applies to what is
    // drawn afterwards.
    if (clip)
        pClip();
    pClosePathStroke();
}

void TPDFContents::DrawSoftRect(double x1, double y1, double x2, double y2, bool clip)
{
    constexpr double r = 5;
    if (clip)
        SaveStateOnce();
    pSetLineWidth(FLineWidth);
    pSetLineJoin(FLineJoinStyle);
    pSetRGBStrokeColor(FStrokeColor);
    // With x1 = 0, y1 = 100, x2 = 50 and y2 = 0, the path runs from (0, 95) down to (0, 5), curves
    // to (5, 0), and so on around, each corner a curve of radius 5.
    pMoveTo(x1, y1 - r);
    pLineTo(x1, y2 + r);
    pCurveTo(x1, y2 + r, x1, y2, x1 + r, y2);
    pLineTo(x2 - r, y2);
    pCurveTo(x2 - r, y2, x2, y2, x2, y2 + r);
    pLineTo(x2, y1 - r);
    pCurveTo(x2, y1 - r, x2, y1, x2 - r, y1);
    pLineTo(x1 + r, y1);
    pCurveTo(x1 + r, y1, x1, y1, x1, y1 - r);
    if (clip)
        pClip();
    pClosePathStroke();
}

void TPDFContents::FillRect(double x1, double y1, double x2, double y2, bool clip)
{
    if (clip)
        SaveStateOnce();
    pSetLineWidth(FLineWidth);
    pSetLineJoin(FLineJoinStyle);
    pSetRGBFillColor(FFillColor);
    RectPath(x1, y1, x2, y2);
    if (clip)
        pClip();
    else
        pClosePath();
    pFillPath();
}

void TPDFContents::DrawAndFillRect(double x1, double y1, double x2, double y2, bool clip)
{
    if (clip)
        SaveStateOnce();
    pSetLineWidth(FLineWidth);
    pSetLineJoin(FLineJoinStyle);
    pSetRGBFillColor(FFillColor);
    pSetRGBStrokeColor(FStrokeColor);
    RectPath(x1, y1, x2, y2);
    if (clip)
        pClip();
    else
        pClosePath();
    pFillStroke();
}

void TPDFContents::FillPoliygon(const QList<TPDFPoint> &points)
{
    if (points.isEmpty())
        return;
    pSetLineWidth(FLineWidth);
    pSetLineJoin(FLineJoinStyle);
    pSetRGBFillColor(FFillColor);
    pMoveTo(points.first().X, points.first().Y);
    for (qsizetype i = 1; i < points.size(); ++i)
        pLineTo(points[i].X, points[i].Y);
    pClosePath();
    pFillPath();
}

// --- text -----------------------------------------------------------------------------

void TPDFContents::TextOut(double x, double y, QByteArrayView text)
{
    // Each call is a complete text object that sets the whole text state again, so TextOut calls
    // need no particular order.
    pBeginText();
    pSetFontAndSize(FFont, FFontSize);
    pSetRGBFillColor(FFillColor);
    pSetLeading(FLeading);
    pSetCharSpace(FCharSpace);
    pSetWordSpace(FWordSpace);
    pMoveTextPoint(x, y);
    // Only the text up to the first CR is drawn; an empty line still writes an empty text object.
    const qsizetype cr = text.indexOf(CR);
    const QByteArrayView line = cr < 0 ? text : text.first(cr);
    if (!line.isEmpty()) {
        if (hasDoubleByte(line))
            pShowJText(line);
        else
            pShowText(line);
    }
    pEndText();
}

void TPDFContents::TextOutRect(double top, double left, double right, double bottom, QByteArrayView text)
{
    QByteArray lines;
    ArrangeText(text, lines, right - left);
    // limit counts the baselines that fit from top down to bottom, at most 75. With no character
    // spacing and 10-point squares, a height of 35 lets MeasureText take 8 bytes, so limit is 4
    // and lines go at top, top - 10, top - 20 and top - 30.
    static const QByteArray squares = QByteArray(BlackSquare).repeated(75);
    const int limit = MeasureText(squares, top - bottom) / 2;
    const double advance = TextWidth(BlackSquare);
    int drawn = 0;
    qsizetype pos = 0;
    while (pos < lines.size() && drawn < limit) {
        const qsizetype cr = lines.indexOf(CR, pos);
        if (cr < 0)
            break;
        // The line is drawn without its CR, and the LF that follows the CR is skipped.
        TextOut(left, top, QByteArrayView(lines).sliced(pos, cr - pos));
        ++drawn;
        pos = cr + 1;
        if (pos < lines.size() && lines[pos] == LF)
            ++pos;
        top -= advance;
    }
    if (pos < lines.size() && drawn < limit)
        TextOut(left, top, QByteArrayView(lines).sliced(pos));
}

const TPDFFontDef *TPDFContents::CurrentFontDef()
{
    return FOwner->GetFont(FFont)->FontDef();
}

double TPDFContents::DoubleByteWidth(const TPDFFontDef *def, char lead, char trail)
{
    // A composite font draws the pair as one full-width glyph; a Latin font draws each byte as a
    // character of its own, so the pair is as wide as those two characters.
    if (def->DescendantFont())
        return def->GetCharWidth(0);
    return def->GetCharWidth(uchar(lead)) + def->GetCharWidth(uchar(trail));
}

double TPDFContents::TextWidth(QByteArrayView s)
{
    const TPDFFontDef *def = CurrentFontDef();
    // Widths are thousandths of the font size. Character spacing is added before every character
    // but the first, and word spacing after each single-byte blank.
    const double scale = FFontSize / 1000.0;
    double width = 0;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char b = s[i];
        if (isLead(b) && i + 1 < n) {
            width += DoubleByteWidth(def, b, s[i + 1]) * scale;
            if (i > 0)
                width += FCharSpace;
            ++i;
        } else {
            if (i > 0)
                width += FCharSpace;
            width += def->GetCharWidth(uchar(b)) * scale;
            if (b == ' ')
                width += FWordSpace;
        }
    }
    return width;
}

int TPDFContents::MeasureText(QByteArrayView s, double width)
{
    const TPDFFontDef *def = CurrentFontDef();
    const double scale = FFontSize / 1000.0;
    const qsizetype n = s.size();
    double used = 0;
    qsizetype breakAt = 0; // 1-based count of bytes that may end the line
    qsizetype i = 0;
    // Take 10-point characters and a width of 30: in "ab cd" the blank reaches 30 and becomes the
    // break (3), and "c" pushes used to 40, so 3 is returned. A word with no blank before the
    // width is passed runs on to the next blank or the end.
    while (i < n) {
        const char b = s[i];
        const qsizetype pos = i + 1;
        if (isLead(b) && pos < n) {
            // pos + 1 > 2 holds unless the pair starts at byte 0, so spacing falls only between
            // characters.
            used += DoubleByteWidth(def, b, s[pos]) * scale + (pos + 1 > 2 ? FCharSpace : 0);
            breakAt = pos + 1;
            i += 2;
        } else {
            if (pos > 1)
                used += FCharSpace;
            used += def->GetCharWidth(uchar(b)) * scale;
            if (b == CR) {
                breakAt = pos + 1;
                // A CR forces the break: the count also takes the byte after it (the LF of CR LF),
                // and used is pushed past width so the loop stops.
                used = width + 1;
            } else if (pos == n) {
                breakAt = pos;
            } else if (b == ' ') {
                breakAt = pos;
                used += FWordSpace;
            }
            ++i;
        }
        if (used > width && breakAt > 0)
            break;
    }
    return int(breakAt);
}

int TPDFContents::ArrangeText(QByteArrayView src, QByteArray &dst, double width)
{
    // Returns the line count: with the example width above, "ab cd" becomes "ab ", CR LF, "cd", CR
    // LF, and 2 is returned.
    int count = 0;
    qsizetype pos = 0;
    while (pos < src.size()) {
        const QByteArrayView rest = src.sliced(pos);
        qsizetype take = MeasureText(rest, width);
        if (take <= 0 || take > rest.size())
            take = rest.size(); // a CR at the very end asks for one byte more than there is
        const QByteArrayView piece = rest.first(take);
        dst += piece;
        // A piece that already ends with its own CR LF, or with an LF, gets no further line end.
        const bool endsWithBreak = (piece.size() >= 2 && piece[piece.size() - 2] == CR) || piece.back() == LF;
        if (!endsWithBreak)
            dst += "\r\n";
        ++count;
        pos += take;
    }
    return count;
}
