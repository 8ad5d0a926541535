/*
 * Fills the calculation table for one stored document and sets the flags that describe it, opening
 * the session first when no application object exists yet. A "food" document is looked up directly
 * in Ry_Lib and its rows are inserted through TCalcTable::InsertFood. Any other document text is
 * taken as a set menu: it is found in the loaded set-menu library, and its reloaded work rows fill
 * the table. The flags are reset before either path, so after a failure they may hold part of the
 * new document but nothing of an earlier one.
 */
#include "CliCalcSource.h"

#include "CliContext.h"

#include "calculation/TCalcFlags.h"
#include "calculation/TCalcTable.h"
#include "core/TVortana.h"
#include "core/VTConnection.h"
#include "menus/TKyoKoFile.h"
#include "menus/TKyoKoFiles.h"

#include <QSqlQuery>

namespace CliCalcSource {

bool fill(CliContext &ctx, const QString &document, int code, TCalcFlags *flags, QString *error)
{
    QString err;
    // A session is opened only when no application object exists yet; an error from that open is
    // passed on unchanged.
    if (!ctx.app() && !ctx.openSession(&err)) {
        *error = err;
        return false;
    }
    *flags = TCalcFlags();
    if (document == QStringLiteral("food")) {
        QSqlQuery q(ctx.con()->db());
        q.prepare(QStringLiteral("SELECT Type, Name FROM Ry_Lib WHERE Code = ?"));
        q.addBindValue(code);
        if (!q.exec()) {
            *error = QStringLiteral("the library cannot be read");
            return false;
        }
        // Folders share the code space of the documents; they have nothing to calculate.
        if (!q.next() || q.value(0).toInt() == 1) {
            *error = QStringLiteral("no such food");
            return false;
        }
        flags->FileType = q.value(0).toInt();
        flags->Title1 = q.value(1).toString();
        flags->RCode = code;
        // Title and code are set before the table is filled, so a failure here still leaves them
        // set in *flags.
        if (!TCalcTable::InsertFood(code, &err)) {
            *error = QStringLiteral("the calculation table cannot be filled: %1").arg(err);
            return false;
        }
        return true;
    }
    // As the set-menu editor calculates: the set menu loaded into its work rows fills the table.
    TKyoKoFiles sets(ctx.con(), ctx.app()->DBName(), QStringLiteral("Ko_LibTree"), QStringLiteral("Ko_Lib"));
    if (!sets.LoadLibrary()) {
        *error = QStringLiteral("the library cannot be read");
        return false;
    }
    // GetSetMenu answers nullptr for a code the loaded library does not hold.
    TKyoKoFile *set = sets.GetSetMenu(code);
    if (!set) {
        *error = QStringLiteral("no such set menu");
        return false;
    }
    // Set menus record their code in KCode, foods in RCode; the other field keeps the value of the
    // reset flags.
    flags->FileType = int(set->FileType());
    flags->Title1 = set->FileName();
    flags->KCode = code;
    // ReloadWorks must come first because the table is filled from the work rows it loads; the ||
    // stops at the first failing step, and lastError gives that step's reason.
    if (!set->ReloadWorks() || !set->InsertCalcTable()) {
        *error = QStringLiteral("the calculation table cannot be filled: %1").arg(set->lastError());
        return false;
    }
    return true;
}

} // namespace CliCalcSource
