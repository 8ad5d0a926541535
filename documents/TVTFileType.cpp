/*
 * Maps the ordinal of a document kind to its properties: whether it is in range, whether it acts
 * as a folder, its display name and its export file extension. Each function works on a plain int,
 * so any value is accepted.
 */
#include "documents/TVTFileType.h"

namespace VTFileTypes {

bool isKnown(int ordinal)
{
    return ordinal >= ftRoot && ordinal <= ftKrnfolder;
}

bool isFolderLike(int ordinal)
{
    // Four kinds hold other documents; ftMeal is one of them beside the folder kinds.
    return ordinal == ftRoot || ordinal == ftFolder || ordinal == ftMeal || ordinal == ftKrnfolder;
}

QString typeName(int ordinal)
{
    switch (ordinal) {
    case ftFolder: return QStringLiteral("フォルダ");
    case ftCallender: return QStringLiteral("ダイアリー");
    case ftMenu: return QStringLiteral("献立ファイル");
    case ftCook: return QStringLiteral("料理ファイル");
    case ftParson: return QStringLiteral("分析対象");
    case ftMeal: return QStringLiteral("食事");
    case ftKyoMenu: return QStringLiteral("セットメニュー");
    case ftKyoCook: return QStringLiteral("食品");
    case ftPsnlCallender: return QStringLiteral("個人用ダイアリー");
    case ftProvideMeal: return QStringLiteral("給食データ");
    case ftPMCallender: return QStringLiteral("給食用ダイアリー");
    case ftOrder: return QStringLiteral("発注データ");
    case ftLadies: return QStringLiteral("パーソナルデータ");
    case ftKrnfolder: return QStringLiteral("カルナごはんフォルダ");
    // The root and any unknown ordinal get an empty name.
    default: return QString();
    }
}

QString exportExtension(int ordinal)
{
    switch (ordinal) {
    case ftCallender: return QStringLiteral(".VTD");
    case ftMenu: return QStringLiteral(".VTM");
    case ftCook: return QStringLiteral(".VTR");
    case ftParson: return QStringLiteral(".VTP");
    case ftKyoMenu: return QStringLiteral(".VTS");
    case ftKyoCook: return QStringLiteral(".VTF");
    // Only six kinds have an export extension; folders, the root and any other ordinal get an
    // empty string.
    default: return QString();
    }
}

} // namespace VTFileTypes
