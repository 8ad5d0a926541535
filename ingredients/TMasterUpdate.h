#pragma once

#include <QString>

#include <functional>

class VTConnection;

// Brings the ingredient master up to newly shipped standard tables (Zmst2, tan_m2, ColName2): adds the
// foods and units the user does not have yet, renumbers every food's record number with the new foods
// first, carries group codes and catalogue headings over, and re-points every reference to a record
// number (recipe lines of every kind and their work tables, units, markers, the change list, the
// standard rows) through a map from old to new numbers. Existing foods keep the user's values.
//
// Group codes: a food's syou_cd, tou_cd or zin_cd that still equals the standard code the master last
// took (Zmst2Groups; for data made before that record, the standard row before the delivery) was never
// changed by the user, and takes the new standard code, so corrected classifications reach installed
// data; a code the user changed is kept, column by column.
//
// Everything runs in one transaction on the given read-write connection: either every step took
// effect or none did.
class TMasterUpdate
{
public:
    struct Result
    {
        bool ok = false;
        QString error;   // the step that failed and why
        int addedFoods = 0;
        int addedUnits = 0;
        int foods = 0;   // foods in the master afterwards
    };

    // Called after each step with a short description (the window shows it).
    using Progress = std::function<void(const QString &step)>;

    // Runs the update on the standard tables the data folder already holds.
    static Result Run(VTConnection &rw, const Progress &progress = Progress());

    // Replaces the standard tables with the CSV files of an update folder (Zmst2.csv, tan_m2.csv,
    // ColName2.csv, and ZmstMark2.csv when present), then runs the update; all in one transaction.
    static Result DeliverAndRun(VTConnection &rw, const QString &updateDir, const Progress &progress = Progress());

    // Digit of a catalogue format: "0.00" 2, "0.0" 1, "0" 0, anything else the previous row's digit.
    static int DigitForFormat(const QString &format, int previous);

private:
    static bool runSteps(VTConnection &rw, Result &r, const Progress &progress);
};
