#pragma once

#include <QString>

// Kinds of documents and folders. The ordinal is what the registry column Type and byte 6 of an
// export file hold, so the values never change.
enum TVTFileType : int {
    ftRoot = 0,
    ftFolder = 1,
    ftCallender = 2,
    ftMenu = 3,
    ftCook = 4,
    ftParson = 5,
    ftMeal = 6,
    ftKyoMenu = 7,
    ftKyoCook = 8,
    ftPsnlCallender = 9,
    ftProvideMeal = 10,
    ftPMCallender = 11,
    ftOrder = 12,
    ftLadies = 13,
    ftKrnfolder = 14
};

namespace VTFileTypes {

// True for an ordinal this program knows (0..14); stored rows may hold anything.
bool isKnown(int ordinal);
// Root, folder, meal and the group folder (14) can hold documents.
bool isFolderLike(int ordinal);
// The display name shown as the kind of a document; empty for the root and unknown ordinals.
QString typeName(int ordinal);
// ".VTR", ".VTF", ...; empty for kinds that are not exported.
QString exportExtension(int ordinal);

} // namespace VTFileTypes
