#pragma once

#include <QString>

#include <functional>

class VTConnection;

// The recalculation of stored amounts after foods' refuse or weight change ratios changed: every
// diary, set-menu and food line of a food on the change list (w_chg_zai) gets its amount to prepare
// again from its net amount and the list's ratios, and the list is emptied.
//
// All of it is one transaction: a failure leaves every line as it was and the change list intact.
// A refuse ratio of 100 (or more) has no amount to prepare: such lines keep theirs.
class TZaiReculc
{
public:
    struct Progress
    {
        std::function<void(int steps)> begin; // the list has rows: steps to come
        std::function<void()> step;
        std::function<void()> end;
    };

    // True when the change list has rows (*pending set); false when it cannot be read.
    [[nodiscard]] static bool Pending(VTConnection &rw, int *pending, QString *error);
    // Rewrites the lines; *lines: how many lines were rewritten. With an empty change list nothing
    // happens (no progress is reported).
    [[nodiscard]] static bool Reculc(VTConnection &rw, int *lines, QString *error, const Progress &progress = Progress());
};
