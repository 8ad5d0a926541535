#pragma once

#include "reports/pdf/TPDFObject.h"

struct TPDFFontDescriptorDef;

// A font descriptor; its metrics belong to the font definition it was created for.
class TPDFFontDescriptor : public TPDFObject
{
public:
    TPDFFontDescriptor(TPDFMaker *owner, int objectId);
    QByteArray GetBodyString() const override;
    void SetFontDescriptorDef(const TPDFFontDescriptorDef *def) { FFontDescriptorDef = def; }

private:
    const TPDFFontDescriptorDef *FFontDescriptorDef = nullptr;
};
