/*
 * Turns a net amount into the amount to prepare and back. The refuse ratio is applied first, then
 * the cooking ratio, and the editor's variants round each step to two decimals.
 */
#include "dishes/AmountRules.h"

#include "core/VTCommon.h"

double AmountRules::junbi(double syoumi, double ref, double wca)
{
    double v = syoumi;
    if (ref >= 0 && ref < 100)
        v = v / ((100.0 - ref) / 100.0);
    if (wca > 0)
        v = v * (100.0 / wca);
    return v;
}

double AmountRules::perServing(double amount, int servings)
{
    return amount / (servings >= 1 ? servings : 1);
}

namespace {
double round2(double x)
{
    return VTCommon::Rounding(2, x);
}
bool refuseApplies(double ref)
{
    return ref >= 0 && ref < 100;
}
} // namespace

double AmountRules::junbiFromNet(double net, double ref, double wca)
{
    // Example: net 80 with ref 20 and wca 0 gives round2(80 / 0.8) = 100, then 100 × 1 = 100; with
    // wca 80 the result would be 125.
    const double raw = refuseApplies(ref) ? round2(net / ((100.0 - ref) / 100.0)) : round2(net);
    return round2(raw * (wca > 0 ? 100.0 / wca : 1.0));
}

double AmountRules::netFromJunbi(double junbi, double ref, double wca)
{
    const double edible = refuseApplies(ref) ? round2(junbi - junbi * ref / 100.0) : round2(junbi);
    return round2(edible * (wca > 0 ? wca / 100.0 : 1.0));
}
