#pragma once

#include "menus/TKoFiles.h"

#include <QDate>
#include <functional>

class TDiFile;
class TDiKoFile;

// The day menus of one diary (rows of D_Ko with its code), owned by whoever works on the diary.
class TDiKoFiles : public TKoFiles
{
    Q_OBJECT
public:
    TDiKoFiles(VTConnection *con, const QString &db, TDiFile *diary, QObject *parent = nullptr);
    // Reads the diary's day menus.
    bool LoadDays();
    TVTFile *CreateItem(const TFileInfo &info) override;
    TVTFile *ReadRowData(const QSqlQuery &row, const TFileInfo &tmpl) override;
    // Day menus are made only with a date.
    TVTFile *CreateNewItem(TVTFile *parent) override;
    TDiKoFile *CreateNewDiKoItem(TVTFile *parent, const QDate &day);
    // The day menu of that date (the last when several are), not marked deleted; nullptr when none.
    TDiKoFile *SerchDateItem(const QDate &day) const;
    // Every day menu, stored or new, in date order (those marked deleted left out).
    QList<TDiKoFile *> Days() const;
    // Pastes a copied menu or day onto day. When another day menu holds that date, overwrite decides
    // (asked with the fixed question text); no means nothing changes. Returns the new day menu.
    TDiKoFile *Receive(TVTFile *recFolder, const ClipRecord &rec, const QDate &day,
                       const std::function<bool(const QString &question)> &overwrite);
    // The fixed question asked before a day is overwritten.
    static QString OverwriteQuestion(const QDate &day);

    TDiFile *ParentDiary = nullptr;

protected:
    void PrepareRowRead(const QSqlRecord &columns) override;

private:
    int m_dayCol = -1;
};
