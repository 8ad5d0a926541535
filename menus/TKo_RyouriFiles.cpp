#include "menus/TKo_RyouriFiles.h"

#include "core/VTConnection.h"
#include "core/VTErr.h"
#include "documents/VTSqlName.h"
#include "documents/VTTransaction.h"
#include "menus/TKoFile.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

TKo_RyouriFiles::TKo_RyouriFiles(VTConnection *con, const QString &db, const QString &tbl, const QString &infoTbl,
                                 TKoFile *koFile, QObject *parent)
    : TRyouriFiles(con, db, tbl, infoTbl, parent)
    , m_ko(koFile)
{
    RootName = QStringLiteral("食事");
    FolderIconIndex = 0;
    FileIConIndex = 4;
    OpenIconIndex = 8;
}

bool TKo_RyouriFiles::LoadItems(TVTFile *root, const QString &filter, const QVariantList &binds)
{
    if (!filter.isEmpty())
        return TRyouriFiles::LoadItems(root, filter, binds);
    return TRyouriFiles::LoadItems(root, QStringLiteral("Ko = ?"), {m_ko ? m_ko->FileCode() : 0});
}

int TKo_RyouriFiles::NewCode()
{
    QSet<int> used;
    for (TVTFileList *list : {Item.get(), tmpItem.get()})
        for (const TVTFile *f : *list)
            if (f)
                used.insert(f->FileCode());
    if (m_con && m_ko && VTSqlName::isPlain(InfoTbl)) {
        QSqlQuery q(m_con->db());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT Code FROM %1 WHERE Ko = ?").arg(InfoTbl));
        q.addBindValue(m_ko->FileCode());
        if (q.exec()) {
            while (q.next())
                used.insert(q.value(0).toInt());
        } else {
            VTErr::log(QStringLiteral("TVTFiles.NewCode-[") + InfoTbl + QStringLiteral("]Open ERR!"));
        }
    }
    int c = 15;
    while (used.contains(c))
        ++c;
    return c;
}

int TKo_RyouriFiles::GetNewSortNo(TVTFile *parent) const
{
    const int folder = parent ? parent->FileCode() : 0;
    int top = 0;
    for (TVTFileList *list : {Item.get(), tmpItem.get()})
        for (const TVTFile *f : *list)
            if (f && f->FileCode() != 0 && !f->isFolderLike() && f->FolderCode() == folder)
                top = std::max(top, SortOf(f));
    return top + 1;
}

QList<TVTFile *> TKo_RyouriFiles::siblingsOf(const TVTFile *item) const
{
    QList<TVTFile *> out;
    for (TVTFile *f : *Item)
        if (f && f->FileCode() != 0 && !f->isFolderLike() && f->FolderCode() == item->FolderCode())
            out.append(f);
    std::stable_sort(out.begin(), out.end(), [this](const TVTFile *a, const TVTFile *b) {
        return SortOf(a) != SortOf(b) ? SortOf(a) < SortOf(b) : a->FileCode() < b->FileCode();
    });
    return out;
}

QList<TVTFile *> TKo_RyouriFiles::SortedItems() const
{
    QList<TVTFile *> out;
    for (TVTFile *f : *Item)
        if (f && f->FileCode() != 0 && !f->isFolderLike())
            out.append(f);
    std::stable_sort(out.begin(), out.end(), [this](const TVTFile *a, const TVTFile *b) {
        return SortOf(a) != SortOf(b) ? SortOf(a) < SortOf(b) : a->FileCode() < b->FileCode();
    });
    return out;
}

bool TKo_RyouriFiles::moveBy(TVTFile *item, int step)
{
    if (!item || item->FileCode() == 0 || !SerchItem(item))
        return false;
    QList<TVTFile *> sibs = siblingsOf(item);
    const qsizetype at = sibs.indexOf(item);
    const qsizetype to = at + step;
    if (at < 0 || to < 0 || to >= sibs.size())
        return false;
    QList<int> before;
    for (const TVTFile *f : std::as_const(sibs))
        before.append(SortOf(f));
    // The positions in memory follow the rows: whatever was rolled back is put back here too.
    auto undo = [&] {
        for (qsizetype i = 0; i < sibs.size(); ++i)
            ResetSort(sibs[i], before[i]);
        return false;
    };
    VTTransaction tx(m_con);
    if (!tx.ok()) {
        m_lastError = tx.error();
        return false;
    }
    // Two dishes at the same position could never pass each other: number them apart first.
    bool distinct = true;
    for (qsizetype i = 1; i < sibs.size(); ++i)
        distinct = distinct && before[i - 1] != before[i];
    if (!distinct) {
        for (qsizetype i = 0; i < sibs.size(); ++i)
            if (before[i] != int(i) + 1 && !WriteSortNo(sibs[i], int(i) + 1)) {
                tx.rollback();
                return undo();
            }
    }
    if (!SortNoSwap(item, sibs[to]) || !tx.commit()) {
        if (!tx.error().isEmpty())
            m_lastError = tx.error();
        tx.rollback();
        return undo();
    }
    return true;
}

bool TKo_RyouriFiles::SortNoUp(TVTFile *item)
{
    return moveBy(item, -1);
}

bool TKo_RyouriFiles::SortNoDown(TVTFile *item)
{
    return moveBy(item, +1);
}

bool TKo_RyouriFiles::SortNoSwap(TVTFile *item1, TVTFile *item2)
{
    if (!item1 || !item2 || item1 == item2 || item1->FileCode() == 0 || item2->FileCode() == 0)
        return false;
    VTTransaction tx(m_con);
    if (!tx.ok()) {
        m_lastError = tx.error();
        return false;
    }
    const int s1 = SortOf(item1);
    const int s2 = SortOf(item2);
    if (!WriteSortNo(item1, s2) || !WriteSortNo(item2, s1) || !tx.commit()) {
        tx.rollback();
        ResetSort(item1, s1);
        ResetSort(item2, s2);
        return false;
    }
    return true;
}
