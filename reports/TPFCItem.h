#pragma once

#include <QString>

// One share of the PFC balance: the intake share and its recommended share.
struct TPFCItem
{
    QString Name;
    double Percent = 1;
    double MaxParcent = 1;
};

// Energy and the three nutrients with their shares, kept for the caller.
struct TPFCRate
{
    double TotalEne = 0;
    double Pro = 0, ProRate = 0, ProRecom = 0;
    double Lip = 0, LipRate = 0, LipRecom = 0;
    double Car = 0, CarRate = 0, CarRecom = 0;
};
