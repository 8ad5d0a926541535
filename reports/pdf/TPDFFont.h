#pragma once

#include "reports/pdf/TPDFFontID.h"
#include "reports/pdf/TPDFObject.h"

#include <memory>

class TPDFFontDef;
class TPDFFontDescriptor;

// A font dictionary. The top-level font of an identifier owns its definition; a descendant
// font refers to the definition its parent's definition owns.
class TPDFFont : public TPDFObject
{
public:
    TPDFFont(TPDFMaker *owner, int objectId);
    ~TPDFFont() override;
    QByteArray GetBodyString() const override;

    // Takes the definition and creates, in this order, the descriptor object and the
    // descendant font the definition calls for; each takes the next object number.
    void SetFontDef(std::unique_ptr<TPDFFontDef> def);

    const TPDFFontDef *FontDef() const { return FFontDef; }
    TPDFFontID FontID() const;
    int FontName() const { return FFontName; }
    void SetFontName(int value) { FFontName = value; }
    TPDFFontDescriptor *FontDescriptor() const { return FFontDescriptor; }
    TPDFFont *DescendantFont() const { return FDescendantFont; }

private:
    void Attach(const TPDFFontDef *def);

    std::unique_ptr<TPDFFontDef> FOwnedDef;
    const TPDFFontDef *FFontDef = nullptr;
    TPDFFontDescriptor *FFontDescriptor = nullptr;
    TPDFFont *FDescendantFont = nullptr;
    int FFontName = 0;
};
