#pragma once

// The amount rules every document with ingredient lines follows.
class AmountRules
{
public:
    // Grams of an amount in a unit of gramsPerUnit grams.
    static double grams(double amount, double gramsPerUnit) { return amount * gramsPerUnit; }
    // Amount to prepare from the net amount: net / ((100 - ref) / 100), times 100 / wca when wca > 0
    // (the net amount is then the cooked weight). A refuse ratio outside 0..99.99 has no meaning
    // (100 would divide by zero) and is not applied.
    static double junbi(double syoumi, double ref, double wca);
    // Amount per serving; fewer than one serving counts as one.
    static double perServing(double amount, int servings);

    // The editor's rules, on amounts as a person types them (two decimals, each step rounded half
    // away from zero as the editor shows it):
    // the amount to prepare for a typed net amount (already rounded to two decimals),
    static double junbiFromNet(double net, double ref, double wca);
    // and the net amount for a typed amount to prepare (already rounded to two decimals).
    static double netFromJunbi(double junbi, double ref, double wca);
};
