#pragma once

#include <QDialog>

// "製品・サポート情報": product, edition, version, support contacts and the source of the food
// composition data.
class TKyofrmVersion : public QDialog
{
    Q_OBJECT
public:
    explicit TKyofrmVersion(const QString &version, QWidget *parent = nullptr);

    static QString versionLine(const QString &version);
    // The credit the food composition tables ask for.
    static QString dataCredit();
};
