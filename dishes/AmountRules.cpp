#include "dishes/AmountRules.h"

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
