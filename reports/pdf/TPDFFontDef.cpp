/*
 * Builds font definitions by identifier and fills their width tables from digit text. Create picks
 * the concrete definition, and Make runs its data-loading and width-table steps before handing it
 * out.
 */
#include "reports/pdf/TPDFFontDef.h"

#include "reports/pdf/TArialBoldFontDef.h"
#include "reports/pdf/TArialFontDef.h"
#include "reports/pdf/TCenturyBoldFontDef.h"
#include "reports/pdf/TCenturyFontDef.h"
#include "reports/pdf/TCourierBoldFontDef.h"
#include "reports/pdf/TCourierFontDef.h"
#include "reports/pdf/TMSGothicFontDef.h"
#include "reports/pdf/TMSMincyoFontDef.h"
#include "reports/pdf/TPDFException.h"

TPDFFontDef::~TPDFFontDef() = default;

std::unique_ptr<TPDFFontDef> TPDFFontDef::Create(TPDFFontID id)
{
    switch (id) {
    case fiCentury:
        return Make<TCenturyFontDef>();
    case fiCenturyBold:
        return Make<TCenturyBoldFontDef>();
    case fiArial:
        return Make<TArialFontDef>();
    case fiArialBold:
        return Make<TArialBoldFontDef>();
    case fiCourier:
        return Make<TCourierFontDef>();
    case fiCourierBold:
        return Make<TCourierBoldFontDef>();
    case fiMincyo:
        return Make<TMSMincyoFontDef>();
    case fiGothic:
        return Make<TMSGothicFontDef>();
    }
    // Reached only for values outside the enumerators, since every enumerator case returns.
    throw TPDFException(QStringLiteral("このフォントは現在サポートされていません (%1)").arg(int(id)));
}

QByteArray TPDFFontDef::DetailString() const
{
    return {};
}

// Non-digit bytes act as separators. The stop byte is left unread, and reading also ends once code
// reaches the table's 256 entries. Example: text "12 34,5" read from 0 with code 32 sets entries
// 32, 33 and 34 to 12, 34 and 5 and returns 7.
qsizetype TPDFFontDef::ReadWidths(const QByteArray &text, qsizetype from, int code, char stop)
{
    qsizetype i = from;
    const qsizetype n = text.size();
    while (i < n && code < int(FWArray.size())) {
        const char ch = text[i];
        if (stop != 0 && ch == stop)
            break;
        if (ch < '0' || ch > '9') {
            ++i;
            continue;
        }
        int value = 0;
        while (i < n && text[i] >= '0' && text[i] <= '9')
            value = value * 10 + (text[i++] - '0');
        FWArray[size_t(code++)] = value;
    }
    return i;
}
