#pragma once

#include "ui/menus/TEdit_Ko.h"

#include <QPointer>

class TKyoKoFile;
class TKyoRyFinder;
class TKyoRyouriFiles;

// "セットメニュー": the set-menu editor of the food-service edition. Foods come in as copies, dragged
// from its food finder ("食品検索", opened once) or dropped as food files (".VTF", ".VTR").
class TKyoEdit_Ko : public TEdit_Ko
{
    Q_OBJECT
public:
    // foodLibrary: the food library the finder browses (the frame's when nullptr).
    TKyoEdit_Ko(std::unique_ptr<TKyoKoEditSession> session, TKyoRyouriFiles *foodLibrary, QWidget *parent = nullptr);

    // Opens the editor of the set menu, or brings forward the one that shows it already. When the
    // set menu's work rows cannot be loaded the user is told (over messageParent) and nothing opens:
    // nullptr.
    //
    // A dietitian opens set menu after set menu: the editor closed last is kept hidden (one for the
    // program) and made over for the next set menu of the same library instead of building a window.
    static TKyoEdit_Ko *OpenFile(TKyoKoFile *setMenu, TKyoRyouriFiles *foodLibrary = nullptr, QWidget *messageParent = nullptr);
    // The kept editor, if any, and its disposal (its set-menu library going away disposes of it too).
    static TKyoEdit_Ko *keptEditor();
    static void discardKept();

    // Imports a dropped food file as a new food at the end of the set menu; a file of another kind or
    // version, or a failure, is reported. False when nothing was imported.
    bool LoadFile(const QString &path) override;

    TKyoRyFinder *finder() const;
    // The finder reports that it closed.
    void RyFinderClose();

protected:
    bool AcceptsFileDrops() const override { return true; }
    void FindExecute() override;
    void closeAccepted(bool documentGone) override;

private:
    // The kept editor when it can take setMenu (same library), made over for it.
    static TKyoEdit_Ko *takeKept(TKyoKoFile *setMenu, std::unique_ptr<TKyoKoEditSession> &session,
                                 TKyoRyouriFiles *foodLibrary);
    void setFoodLibrary(TKyoRyouriFiles *foodLibrary);
    void bringForward();

    QPointer<TKyoRyouriFiles> m_foodLibrary;
    QPointer<TKyoRyFinder> m_finder;
    // The set-menu library of the set menus this window shows.
    QPointer<QObject> m_setLibrary;
    QMetaObject::Connection m_keptGuard;
};
