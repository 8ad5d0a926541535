#pragma once

#include <QString>

class CliContext;
struct TCalcFlags;

// The tables of a filled calculation as `calc` prints them: {rows, total} for the food groups,
// {days} for the exchange tables. what names the document in messages ("setmenu 15", "diary 16").
// Returns the exit status.
int printCalcTables(CliContext &ctx, const TCalcFlags &flags, const QString &table, const QString &basis,
                    const QString &what);
