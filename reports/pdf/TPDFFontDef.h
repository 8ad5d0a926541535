#pragma once

#include "reports/pdf/TPDFFontDescriptorDef.h"
#include "reports/pdf/TPDFFontID.h"

#include <QByteArray>

#include <array>
#include <memory>

// Fixed description of one font the writer can name: PDF dictionary entries, descriptor
// metrics and single-byte widths. A definition owns its descriptor and its descendant.
class TPDFFontDef
{
public:
    virtual ~TPDFFontDef();
    TPDFFontDef(const TPDFFontDef &) = delete;
    TPDFFontDef &operator=(const TPDFFontDef &) = delete;

    // The font factory. Throws TPDFException "このフォントは現在サポートされていません (n)" for an
    // identifier outside the eight fonts.
    static std::unique_ptr<TPDFFontDef> Create(TPDFFontID id);

    // The font-specific lines of the PDF font dictionary, each ended by CR LF.
    virtual QByteArray DetailString() const;

    const QByteArray &Subtype() const { return FSubtype; }
    const QByteArray &BaseFont() const { return FBaseFont; }
    const TPDFFontDescriptorDef *FontDescriptor() const { return FFontDescriptor.get(); }
    const TPDFFontDef *DescendantFont() const { return FDescendantFont.get(); }
    TPDFFontID FontID() const { return FFontID; }

    // Width of the single-byte code c in thousandths of the font size; a composite font answers
    // with its descendant's table, where code 0 holds the width of a double-byte character.
    int GetCharWidth(unsigned char c) const
    {
        return FDescendantFont ? FDescendantFont->GetCharWidth(c) : FWArray[c];
    }

protected:
    TPDFFontDef() = default;

    // Runs the two set-up steps; a definition is usable only after it.
    template <typename Def>
    static std::unique_ptr<Def> Make()
    {
        std::unique_ptr<Def> def(new Def);
        TPDFFontDef *base = def.get();
        base->LoadFontData();
        base->BuildWidthTable();
        return def;
    }

    virtual void LoadFontData() {}
    virtual void BuildWidthTable() {}

    // Reads runs of decimal digits from text, starting at from, into FWArray[code], [code + 1] ...
    // until stop (when not 0) or the end of the text; returns the position after the last run.
    qsizetype ReadWidths(const QByteArray &text, qsizetype from, int code, char stop);

    QByteArray FSubtype;
    QByteArray FBaseFont;
    std::unique_ptr<TPDFFontDescriptorDef> FFontDescriptor;
    std::unique_ptr<TPDFFontDef> FDescendantFont;
    TPDFFontID FFontID = fiCentury;
    std::array<int, 256> FWArray{};
};
