#pragma once

#include "menus/TKoFileImport.h"
#include "menus/TKyoKoExportFile.h"

class TKyoKoFiles;

// Import of a set-menu export file (".VTS") into the set-menu library: as the menu import, with the
// set menu's foods (codes and positions kept, meal slot 0, base weights) and their lines in grams.
class TKyoKoFileImport : public TKoFileImport
{
public:
    // newPecNo hands out fresh ingredient record numbers (the application object's NewPecNo).
    TKyoKoFileImport(TKyoKoFiles *library, std::function<int()> newPecNo);

protected:
    bool readFile(const QString &path) override;
    bool writeFileIn() override;
    const QList<TZaiRecord> &fileZai() const override { return m_file.zai; }
    const QList<TtanRecord> &fileTan() const override { return m_file.tan; }
    ClipRecord fileInRecord() const override;
    QString listName() const override { return QStringLiteral("TKyoListKo"); }

private:
    TKyoKoExportFile m_file;
};
