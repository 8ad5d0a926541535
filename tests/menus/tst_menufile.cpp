// Menus: dishes under meal slots in the work rows, and the menu export file (".VTM") written from its
// published byte layout here and read back by a reader of that layout here.

#include "MenuSession.h"

#include "core/Cp932Codec.h"
#include "documents/TVTFileType.h"
#include "menus/TKoExportFile.h"
#include "menus/TKoFileImport.h"
#include "menus/TKyoKoFile.h"
#include "menus/TKyoKoFiles.h"
#include "menus/TKyoKo_RyouriFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

// ---- writer and reader of the published layout -------------------------------------------------

void putI16(QByteArray &b, int off, qint16 v) { qToLittleEndian<qint16>(v, b.data() + off); }
void putI32(QByteArray &b, int off, qint32 v) { qToLittleEndian<qint32>(v, b.data() + off); }
// Copies the double's bit pattern into an integer so it goes to the file as its 8 bytes in
// little-endian order; getF64 reverses the same two steps.
void putF64(QByteArray &b, int off, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    qToLittleEndian<quint64>(bits, b.data() + off);
}
// Writes exactly the given bytes with no terminator; every record buffer starts all zero, so a
// string shorter than its field is followed by NULs.
void putStr(QByteArray &b, int off, const QByteArray &bytes) { std::memcpy(b.data() + off, bytes.constData(), size_t(bytes.size())); }
// Strings reach the file as the bytes Cp932Codec::encode gives, so field sizes count those bytes,
// not characters.
void putStr(QByteArray &b, int off, const QString &s) { putStr(b, off, Cp932Codec::encode(s)); }

qint32 getI32(const QByteArray &b, qsizetype off) { return qFromLittleEndian<qint32>(b.constData() + off); }
qint16 getI16(const QByteArray &b, qsizetype off) { return qFromLittleEndian<qint16>(b.constData() + off); }
double getF64(const QByteArray &b, qsizetype off)
{
    const quint64 bits = qFromLittleEndian<quint64>(b.constData() + off);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}
// A NUL-terminated field: the NUL must be inside it, and everything after it zero.
QString getStr(const QByteArray &b, qsizetype off, int size)
{
    // Example: a 6-byte field "01001\0" has its NUL at 5 and one zero byte from there, equal to 6
    // - 5, so it decodes to 01001. A field with no NUL, or a nonzero byte after it, gives the
    // marker string, which no expected value equals.
    const QByteArray f = b.mid(off, size);
    const qsizetype nul = f.indexOf('\0');
    if (nul < 0 || f.mid(nul).count('\0') != f.size() - nul)
        return QStringLiteral("<bad field>");
    return Cp932Codec::decode(f.left(nul));
}

// One dish record (tag 1): ko is the menu's code, sort the place within its slot, code the dish's
// own code, meal its slot, ninzu the servings, then name and memo.
struct Dish
{
    qint32 ko, sort, code, meal;
    QString name;
    qint32 ninzu;
    QString memo;
};
// One ingredient line (tag 2): ry is the dish code and meal that dish's slot, sort the line's
// place in the dish, pecNo the carried ingredient it uses, with code, name and the net and
// prepared amounts.
struct Line
{
    qint32 ko, ry, meal;
    qint16 sort;
    qint32 pecNo;
    QString zcode, zname;
    double net, prepare;
};
// An ingredient the file carries (tag 3); lines refer to it through pecNo.
struct Ingredient
{
    QString code;
    qint32 pecNo;
    QString name;
};
// A unit of a carried ingredient (tag 4), with its weight in grams.
struct Unit
{
    QString code;
    qint32 pecNo, cd;
    QString name;
    double grams;
};

// A whole file: the header, one info record, then all dishes, lines, ingredients and units in that
// order, each record preceded by a one-byte tag.
struct MenuFile
{
    // Type byte at offset 6; an exported menu carries 3, and the import refuses 7.
    quint8 type = 3;
    qint32 code = 601;
    QByteArray name;
    QList<Dish> dishes;
    QList<Line> lines;
    QList<Ingredient> ingredients;
    QList<Unit> units;

    // Size is 7 header bytes, 49 for the info record and 1 plus the record size for each other
    // record. For the sample file that is 7 + 49 + 3 × 65601 + 4 × 113 + 2 × 825 + 2 × 57 = 199075
    // bytes.
    QByteArray bytes() const
    {
        QByteArray out = "VTB";
        out.append(char(3)).append(char(1)).append(char(1)).append(char(type));
        // Info record: code at 0 and name from 4; the reader takes the name from a 42-byte field.
        QByteArray info(48, '\0');
        putI32(info, 0, code);
        putStr(info, 4, name);
        out.append(char(0)).append(info);
        for (const Dish &d : dishes) {
            // Dish layout: four ints at 0–15, name in 16–59, servings at 60, memo from 64 to the
            // end, 65536 bytes.
            QByteArray r(65600, '\0');
            putI32(r, 0, d.ko);
            putI32(r, 4, d.sort);
            putI32(r, 8, d.code);
            putI32(r, 12, d.meal);
            putStr(r, 16, d.name);
            putI32(r, 60, d.ninzu);
            putStr(r, 64, d.memo);
            out.append(char(1)).append(r);
        }
        for (const Line &l : lines) {
            // Line layout: ints at 0, 4 and 8, a 16-bit sort at 12, pecNo at 16, code in 20–25,
            // name in 26–81, amounts at 88 and 96.
            QByteArray r(112, '\0');
            putI32(r, 0, l.ko);
            putI32(r, 4, l.ry);
            putI32(r, 8, l.meal);
            putI16(r, 12, l.sort);
            putI32(r, 16, l.pecNo);
            putStr(r, 20, l.zcode);
            putStr(r, 26, l.zname);
            putF64(r, 88, l.net);
            putF64(r, 96, l.prepare);
            // readMenuFile marks the file bad when this field is not 1.
            putI16(r, 104, 1);
            out.append(char(2)).append(r);
        }
        for (const Ingredient &z : ingredients) {
            // Ingredient layout: code in 0–11, pecNo at 12, name from 16; the reader takes 256
            // bytes of it.
            QByteArray r(824, '\0');
            putStr(r, 0, z.code);
            putI32(r, 12, z.pecNo);
            putStr(r, 16, z.name);
            out.append(char(3)).append(r);
        }
        for (const Unit &u : units) {
            QByteArray r(56, '\0');
            putStr(r, 0, u.code);
            putI32(r, 12, u.pecNo);
            // The same cd value goes to both offset 16 and offset 20; the reader keeps only the
            // one at 16.
            putI32(r, 16, u.cd);
            putI32(r, 20, u.cd);
            putStr(r, 24, u.name);
            putF64(r, 48, u.grams);
            out.append(char(4)).append(r);
        }
        return out;
    }
};

// Reads a file of the layout back; ok false when a record does not fit or a tag is unknown.
MenuFile readMenuFile(const QByteArray &b, bool *ok)
{
    MenuFile r;
    *ok = b.size() >= 7 && b.left(3) == "VTB";
    if (!*ok)
        return r;
    r.type = quint8(b[6]);
    // Record size for each tag, not counting the tag byte itself.
    const QMap<int, int> sizes = {{0, 48}, {1, 65600}, {2, 112}, {3, 824}, {4, 56}};
    qsizetype p = 7;
    while (p < b.size()) {
        const int tag = quint8(b[p++]);
        // An unknown tag or a record running past the end stops the read with ok false, and r
        // keeps what was read so far. Example: with the last byte chopped, the final unit needs 56
        // bytes from p but only 55 remain.
        if (!sizes.contains(tag) || p + sizes[tag] > b.size()) {
            *ok = false;
            return r;
        }
        if (tag == 0) {
            r.code = getI32(b, p);
            // Decoded so the terminator is checked, then encoded again because MenuFile keeps the
            // name as bytes.
            r.name = Cp932Codec::encode(getStr(b, p + 4, 42));
        } else if (tag == 1) {
            r.dishes.append({getI32(b, p), getI32(b, p + 4), getI32(b, p + 8), getI32(b, p + 12), getStr(b, p + 16, 44),
                             getI32(b, p + 60), getStr(b, p + 64, 65536)});
        } else if (tag == 2) {
            // A wrong value here marks the file bad, but the line is still appended and reading
            // goes on.
            if (getI16(b, p + 104) != 1)
                *ok = false;
            r.lines.append({getI32(b, p), getI32(b, p + 4), getI32(b, p + 8), getI16(b, p + 12), getI32(b, p + 16),
                            getStr(b, p + 20, 6), getStr(b, p + 26, 56), getF64(b, p + 88), getF64(b, p + 96)});
        } else if (tag == 3) {
            r.ingredients.append({getStr(b, p, 12), getI32(b, p + 12), getStr(b, p + 16, 256)});
        } else {
            r.units.append({getStr(b, p, 12), getI32(b, p + 12), getI32(b, p + 16), getStr(b, p + 24, 24), getF64(b, p + 48)});
        }
        // p now sits on the next tag byte; reaching exactly b.size() ends the loop with ok still
        // true.
        p += sizes[tag];
    }
    return r;
}

QString masterName(const TestSession &s, int pecNo)
{
    // Name the master table Zmst stores under a record number, so names in the sample and the
    // checks match the master exactly.
    return s.scalar(QStringLiteral("SELECT Name FROM Zmst WHERE PecNo = ?"), {pecNo}).toString();
}

// Two dishes in 昼食 written against their order and one in 朝食; two ingredients the master knows,
// carried under other record numbers.
MenuFile sampleFile(const TestSession &s)
{
    MenuFile f;
    f.name = Cp932Codec::encode(QStringLiteral("献立「春」'\";"));
    f.dishes = {{601, 2, 31, 2, QStringLiteral("焼き魚"), 4, QStringLiteral("塩を振る。\r\n強火で。")},
                {601, 1, 32, 2, QStringLiteral("ご飯"), 1, QString()},
                {601, 1, 33, 1, QStringLiteral("みそ汁"), 2, QStringLiteral("だしから")}};
    // Ingredients 9001 and 9002 carry the codes and names of master records 1 and 2. The import
    // test expects the lines to end up on records 1 and 2.
    f.ingredients = {{QStringLiteral("01001"), 9001, masterName(s, 1)}, {QStringLiteral("01002"), 9002, masterName(s, 2)}};
    f.units = {{QStringLiteral("01001"), 9001, 1, QStringLiteral("g"), 1}, {QStringLiteral("01002"), 9002, 1, QStringLiteral("g"), 1}};
    // Dish 31 gets two lines (80 and 12.5), dishes 32 and 33 one each, all in their dish's slot.
    // The damaged-file rows change these entries by index.
    f.lines = {{601, 31, 2, 0, 9001, QStringLiteral("01001"), masterName(s, 1), 80, 80},
               {601, 31, 2, 1, 9002, QStringLiteral("01002"), masterName(s, 2), 12.5, 12.5},
               {601, 32, 2, 0, 9002, QStringLiteral("01002"), masterName(s, 2), 150, 150},
               {601, 33, 1, 0, 9001, QStringLiteral("01001"), masterName(s, 1), 20, 20}};
    return f;
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    // qFatal rather than QVERIFY because this helper returns a value; a failed write ends the
    // whole run.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QStringList snapshot(const TestSession &s)
{
    QStringList all;
    // Stored menus, their dishes and lines, the master and the units, each in a fixed order, so
    // two snapshots are equal only if nothing in these tables changed.
    for (const char *sql : {"SELECT * FROM Ko_Lib ORDER BY Code", "SELECT * FROM Ko_Lib_Ry ORDER BY Ko, Code",
                            "SELECT * FROM Ko_Lib_Ry_s ORDER BY Ko, Ry, sort_no", "SELECT PecNo, Code, Name FROM Zmst ORDER BY PecNo",
                            "SELECT * FROM tan_m ORDER BY PecNo, tan_cd"})
        all.append(s.rows(QString::fromLatin1(sql)));
    return all;
}

TVTFile *importFile(MenuSession &s, const QString &path, QString *error)
{
    TVortana *app = s.app();
    // The importer gets each new record number from the application through this callback.
    TKoFileImport imp(s.menus(), [app] { return app->NewPecNo(); });
    TVTFile *menu = imp.LoadFile(path, nullptr);
    // error is written only on failure; on success the caller's string is left as it was.
    if (!menu)
        *error = imp.lastError();
    return menu;
}

} // namespace

class TestMenuFile : public QObject
{
    Q_OBJECT
private slots:
    void dishesLiveUnderTheirMealSlots();
    void movingAndRenamingMarkTheMenuEdited();
    void builtFileImportsEveryField();
    void exportReadsBackFieldByField();
    void damagedFilesAreRefused_data();
    void damagedFilesAreRefused();
    void quotedNameSurvivesCopyExportImport();
};

void TestMenuFile::dishesLiveUnderTheirMealSlots()
{
    MenuSession s;
    // B is made with servings "2", which its pasted dish must keep.
    TKyoRyouriFile *a = s.newFood(QStringLiteral("A"), {s.line(1, 10)});
    TKyoRyouriFile *b = s.newFood(QStringLiteral("B"), {s.line(2, 20)}, QStringLiteral("2"));
    TKoFile *menu = s.newMenu(QStringLiteral("献立"));
    auto dishes = menu->GetRyourifiles();
    QVERIFY(dishes);
    // A new menu has two meal slots, and slot 1 is 朝食.
    QCOMPARE(dishes->MealSlots().size(), 2);
    QCOMPARE(dishes->MealSlot(1)->FileType(), ftMeal);
    QCOMPARE(dishes->MealSlot(1)->FileName(), QStringLiteral("朝食"));
    // Nothing goes under the root itself: a dish belongs to a slot.
    QVERIFY(!dishes->CreateNewItem(dishes->Root()));
    TKoRyouriFile *d1 = MenuSession::paste(*dishes, 1, *a);
    TKoRyouriFile *d2 = MenuSession::paste(*dishes, 1, *b);
    TKoRyouriFile *d3 = MenuSession::paste(*dishes, 2, *a);
    QCOMPARE(d1->FileType(), ftCook);
    // Sort numbers count within a slot: d1 and d2 in slot 1 get 1 and 2, while d3, alone in slot
    // 2, gets 1.
    QCOMPARE(QList<int>({d1->SortNo(), d2->SortNo(), d3->SortNo()}), QList<int>({1, 2, 1}));
    QCOMPARE(d2->Servings(), 2);
    // The pasted dish reports the same Ene value as its food, within 1e-9.
    QVERIFY(std::abs(d2->Get(QStringLiteral("Ene")) - b->Get(QStringLiteral("Ene"))) < 1e-9);
    QVERIFY(menu->pEdited);
    // The first of a slot cannot move up; the second swaps with it; the other slot is untouched.
    QVERIFY(!dishes->SortNoUp(d1));
    QVERIFY(dishes->SortNoUp(d2));
    QCOMPARE(MenuSession::order(*dishes, 1), QList<int>({d2->FileCode(), d1->FileCode()}));
    QCOMPARE(MenuSession::order(*dishes, 2), QList<int>({d3->FileCode()}));
    QVERIFY(menu->Save());
    // A second collection reads the same tree from the work rows; a set menu's shows no slots.
    auto again = menu->GetRyourifiles();
    QCOMPARE(MenuSession::order(*again, 1), QList<int>({d2->FileCode(), d1->FileCode()}));
    // Each of the three dishes brings the one line of its food, so 3 stored lines.
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM Ko_Lib_Ry_s WHERE Ko = ?"), {menu->FileCode()}).toInt(), 3);
    // A set menu is loaded through its own TKyoKoFiles library over Ko_LibTree and Ko_Lib.
    TKyoKoFiles sets(s.con(), s.app()->DBName(), QStringLiteral("Ko_LibTree"), QStringLiteral("Ko_Lib"));
    QVERIFY(sets.LoadLibrary());
    auto *set = dynamic_cast<TKyoKoFile *>(sets.CreateNewItem(sets.Root()));
    set->AssignName(QStringLiteral("セット"));
    QVERIFY(set->Save());
    auto foods = set->GetRyourifiles();
    // Its collection counts a single item, against the two meal slots of the menu above.
    QCOMPARE(foods->FileCnt(), 1);
}

void TestMenuFile::movingAndRenamingMarkTheMenuEdited()
{
    MenuSession s;
    // Food A has two lines, so every dish pasted from it brings two.
    TKyoRyouriFile *a = s.newFood(QStringLiteral("A"), {s.line(1, 10), s.line(2, 5)});
    TKoFile *menu = s.newMenu(QStringLiteral("献立"));
    auto dishes = menu->GetRyourifiles();
    TKoRyouriFile *d1 = MenuSession::paste(*dishes, 1, *a);
    // Two dishes already in slot 2 are why d1's move lands at sort 3.
    MenuSession::paste(*dishes, 2, *a);
    MenuSession::paste(*dishes, 2, *a);
    QVERIFY(menu->Save());
    // Stored rows taken before the unsaved edits below.
    const QStringList before = s.stored(menu->FileCode());
    // A move takes the lines along and appends the dish at the end of the other slot.
    QVERIFY(d1->setFolder(dishes->MealSlot(2)));
    QCOMPARE(d1->FolderCode(), 2);
    QCOMPARE(d1->SortNo(), 3);
    // The move is written to the work rows at once: both of A's lines now carry Meal 2.
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM w_Ko_Lib_Ry_s WHERE Ko = ? AND Ry = ? AND Meal = 2"),
                      {menu->FileCode(), d1->FileCode()}).toInt(), 2);
    TRyData lines;
    QVERIFY(d1->LoadLines(lines));
    QCOMPARE(lines.Count(), 2);
    QVERIFY(menu->pEdited);
    // Names are bound values, however they are spelled.
    QVERIFY(d1->setFileName(QStringLiteral("x'); DROP TABLE w_Ko_Lib_Ry; --\"")));
    // Unsaved edits stay out of the stored menu; a reload brings the stored order back.
    QCOMPARE(s.stored(menu->FileCode()), before);
    // The collection holding d1 is released before ReloadWorks, so nothing from the old tree is
    // used across the reload.
    dishes.reset();
    QVERIFY(menu->ReloadWorks());
    menu->pEdited = false;
    auto reloaded = menu->GetRyourifiles();
    // After the reload, slot 1 holds its one stored dish again.
    QCOMPARE(MenuSession::order(*reloaded, 1).size(), 1);
    TKoRyouriFile *d = dynamic_cast<TKoRyouriFile *>(reloaded->DishesOf(reloaded->MealSlot(2)).first());
    QVERIFY(d->setFileName(QStringLiteral("x'); DROP TABLE w_Ko_Lib_Ry; --\"")));
    // Deleting slot 1's only dish means the save below stores no Meal 1 rows.
    reloaded->Delete(reloaded->DishesOf(reloaded->MealSlot(1)).first());
    QVERIFY(reloaded->DishesOf(reloaded->MealSlot(1)).isEmpty());
    QVERIFY(menu->Save());
    // The stored name equals the given string exactly.
    QCOMPARE(s.scalar(QStringLiteral("SELECT Name FROM Ko_Lib_Ry WHERE Ko = ? AND Code = ?"), {menu->FileCode(), d->FileCode()}).toString(),
             QStringLiteral("x'); DROP TABLE w_Ko_Lib_Ry; --\""));
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM Ko_Lib_Ry WHERE Ko = ? AND Meal = 1"), {menu->FileCode()}).toInt(), 0);
}

void TestMenuFile::builtFileImportsEveryField()
{
    MenuSession s;
    QTemporaryDir dir;
    const MenuFile f = sampleFile(s);
    QString err;
    // The sample is written to disk and goes through importFile, like any file.
    TVTFile *menu = importFile(s, writeFile(dir, QStringLiteral("a.VTM"), f.bytes()), &err);
    QVERIFY2(menu, qPrintable(err));
    const int k = menu->FileCode();
    QCOMPARE(menu->FileType(), ftMenu);
    QCOMPARE(menu->FileName(), QStringLiteral("献立「春」'\";"));
    // Each row reads Code|Meal|sort_no|Name|Ninzu|Rymemo; the CRLF in 31's memo and 32's empty
    // memo come through as written.
    QCOMPARE(s.rows(QStringLiteral("SELECT Code, Meal, sort_no, Name, Ninzu, Rymemo FROM Ko_Lib_Ry WHERE Ko = %1 ORDER BY Code").arg(k)),
             QStringList({QStringLiteral("31|2|2|焼き魚|4|塩を振る。\r\n強火で。"), QStringLiteral("32|2|1|ご飯|1|"),
                          QStringLiteral("33|1|1|みそ汁|2|だしから")}));
    // Lines refer to the master's own record numbers, in grams, in their dish's slot.
    QCOMPARE(s.rows(QStringLiteral("SELECT Ry, Meal, sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni FROM Ko_Lib_Ry_s WHERE Ko = %1 "
                                   "ORDER BY Ry, sort_no").arg(k)),
             QStringList({QStringLiteral("31|2|0|01001|1|80|80|1"), QStringLiteral("31|2|1|01002|2|12.5|12.5|1"),
                          QStringLiteral("32|2|0|01002|2|150|150|1"), QStringLiteral("33|1|0|01001|1|20|20|1")}));
    auto *m = s.menus()->GetMenu(k);
    auto dishes = m->GetRyourifiles();
    // Slot 2 lists 32 before 31 by sort number, though 31 comes first in the file.
    QCOMPARE(MenuSession::order(*dishes, 2), QList<int>({32, 31}));
}

void TestMenuFile::exportReadsBackFieldByField()
{
    MenuSession s;
    // Servings "3" and a memo on the food, to see what the export carries.
    TKyoRyouriFile *a = s.newFood(QStringLiteral("A"), {s.line(1, 10), s.line(2, 5)}, QStringLiteral("3"));
    a->setMemo(QStringLiteral("メモ"));
    TKoFile *menu = s.newMenu(QStringLiteral("書き出し"));
    auto dishes = menu->GetRyourifiles();
    // d1 goes alone into slot 2 and d2 alone into slot 1, so both export with sort 1.
    TKoRyouriFile *d1 = MenuSession::paste(*dishes, 2, *a);
    TKoRyouriFile *d2 = MenuSession::paste(*dishes, 1, *a);
    QVERIFY(menu->Save());
    // An unsaved change is not exported.
    QVERIFY(d2->setFileName(QStringLiteral("未保存")));
    QTemporaryDir dir;
    QString path;
    QVERIFY2(menu->FileExport(dir.path(), &path), qPrintable(menu->lastError()));
    // The exported file is named after the menu, with .VTM.
    QVERIFY(path.endsWith(QStringLiteral("書き出し.VTM")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    bool ok = false;
    const MenuFile r = readMenuFile(file.readAll(), &ok);
    QVERIFY(ok);
    QCOMPARE(r.type, quint8(3));
    QCOMPARE(r.code, menu->FileCode());
    QCOMPARE(Cp932Codec::decode(r.name), QStringLiteral("書き出し"));
    QCOMPARE(r.dishes.size(), 2);
    for (const Dish &d : r.dishes) {
        QCOMPARE(d.ko, menu->FileCode());
        // Both dishes still read A, because d2's rename was never saved.
        QCOMPARE(d.name, QStringLiteral("A"));
        QCOMPARE(d.ninzu, 3);
        QCOMPARE(d.sort, 1);
        QCOMPARE(d.meal, d.code == d1->FileCode() ? 2 : 1);
    }
    QCOMPARE(r.lines.size(), 4);
    for (const Line &l : r.lines) {
        const int pec = l.sort == 0 ? 1 : 2;
        QCOMPARE(l.pecNo, pec);
        QCOMPARE(l.meal, l.ry == d1->FileCode() ? 2 : 1);
        QCOMPARE(l.net, l.sort == 0 ? 10.0 : 5.0);
        QCOMPARE(l.zname, masterName(s, pec));
    }
    QCOMPARE(r.ingredients.size(), 2);
    QCOMPARE(r.ingredients[0].code, QStringLiteral("01001"));
    // Units are only checked to be present.
    QVERIFY(!r.units.isEmpty());
    // The program takes its own file back unchanged.
    TKoExportFile own;
    // TKoExportFile is the program's own reader for the same layout.
    QVERIFY2(own.readFile(path), qPrintable(own.error()));
    QCOMPARE(own.dishes.size(), 2);
}

void TestMenuFile::damagedFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");
    MenuSession s;
    const MenuFile good = sampleFile(s);
    // Each row copies the good file and changes one thing, so the refusal can be pinned on that
    // change.
    auto with = [&](auto change) {
        MenuFile f = good;
        change(f);
        return f.bytes();
    };
    // Header 7 and info 49 bytes, then only 3000 bytes of the first dish, whose record needs 65601
    // with its tag.
    QTest::newRow("truncated in a dish") << good.bytes().left(7 + 49 + 3000) << QStringLiteral("needs 65600 bytes");
    QTest::newRow("cut in the last record") << good.bytes().chopped(1) << QStringLiteral("needs 56 bytes");
    QTest::newRow("set-menu type") << with([](MenuFile &f) { f.type = 7; }) << QStringLiteral("not a menu");
    QTest::newRow("line of no dish") << with([](MenuFile &f) { f.lines[0].ry = 99; }) << QStringLiteral("does not carry");
    QTest::newRow("line in another slot") << with([](MenuFile &f) { f.lines[0].meal = 1; }) << QStringLiteral("does not carry");
    // 9999 is neither 9001 nor 9002, the only ingredients carried.
    QTest::newRow("ingredient not carried") << with([](MenuFile &f) { f.lines[1].pecNo = 9999; }) << QStringLiteral("9999");
    QTest::newRow("NaN amount") << with([](MenuFile &f) { f.lines[2].net = std::nan(""); }) << QStringLiteral("not a number");
    QTest::newRow("infinite amount") << with([](MenuFile &f) { f.lines[2].prepare = INFINITY; }) << QStringLiteral("not a number");
    // dishes[1] is ご飯 and dishes[2] is みそ汁; lines[2] is ご飯's line.
    QTest::newRow("no servings") << with([](MenuFile &f) { f.dishes[1].ninzu = 0; }) << QStringLiteral("servings");
    QTest::newRow("dish in no slot") << with([](MenuFile &f) { f.dishes[2].meal = 0; }) << QStringLiteral("no meal slot");
    // A second record for dish 31.
    QTest::newRow("dish twice") << with([](MenuFile &f) { f.dishes.append(f.dishes[0]); }) << QStringLiteral("twice");
    // A dish name filling its whole field leaves no room for the terminator: more than 41 bytes.
    QTest::newRow("name without terminator") << with([](MenuFile &f) { f.dishes[0].name = QString(44, u'x'); })
                                             << QStringLiteral("bytes");
    // Zero grams for the g unit of 01001.
    QTest::newRow("unit weighs nothing") << with([](MenuFile &f) { f.units[0].grams = 0; }) << QStringLiteral("weighs nothing");
}

void TestMenuFile::damagedFilesAreRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    MenuSession s;
    // An existing menu gives the snapshot stored rows that a refused import must leave as they
    // are.
    TKoFile *other = s.newMenu(QStringLiteral("元"));
    Q_UNUSED(other);
    const QStringList before = snapshot(s);
    QTemporaryDir dir;
    QString err;
    QVERIFY(!importFile(s, writeFile(dir, QStringLiteral("bad.VTM"), bytes), &err));
    // why only has to appear somewhere in the importer's message.
    QVERIFY2(err.contains(why), qPrintable(err));
    QCOMPARE(snapshot(s), before);
    // The reader alone, on the bytes, says the same without a database.
    TKoExportFile parsed;
    QVERIFY(!parsed.parse(bytes));
    // Every damaged row gets this same refusal kind from the parser, whatever the cause.
    QCOMPARE(parsed.refusal(), TKoExportFile::rfNotAMenuFile);
}

void TestMenuFile::quotedNameSurvivesCopyExportImport()
{
    MenuSession s;
    // Quotes and a semicolon, used for both the menu's and the dish's name.
    const QString name = QStringLiteral("朝'定\"食;1");
    TKyoRyouriFile *a = s.newFood(QStringLiteral("A"), {s.line(1, 10)});
    // A second menu with its own dish; its stored rows must not change through anything below.
    TKoFile *untouched = s.newMenu(QStringLiteral("他"));
    {
        auto dishes = untouched->GetRyourifiles();
        MenuSession::paste(*dishes, 1, *a);
        QVERIFY(untouched->Save());
    }
    TKoFile *menu = s.newMenu(name);
    {
        auto dishes = menu->GetRyourifiles();
        TKoRyouriFile *d = MenuSession::paste(*dishes, 2, *a);
        QVERIFY(d->setFileName(name));
        QVERIFY(menu->Save());
    }
    const QStringList others = s.stored(untouched->FileCode());
    // The food's own lines, which copying, exporting and importing must not change.
    const QStringList food = s.rows(QStringLiteral("SELECT * FROM Ry_Lib_s ORDER BY Ry, sort_no"));
    // Paste of a copy.
    const std::unique_ptr<ClipRecord> rec = menu->SendData();
    TVTFile *copy = s.menus()->Receive(s.menus()->Root(), *rec);
    QVERIFY2(copy, qPrintable(s.menus()->lastError()));
    QCOMPARE(copy->FileName(), name);
    QStringList a1 = s.stored(menu->FileCode()), a2 = s.stored(copy->FileCode());
    QCOMPARE(a2, a1);
    // Export and import.
    QTemporaryDir dir;
    QString path, err;
    QVERIFY(menu->FileExport(dir.path(), &path));
    TVTFile *imported = importFile(s, path, &err);
    QVERIFY2(imported, qPrintable(err));
    QCOMPARE(imported->FileName(), name);
    // All but the first entry of the stored rows match those of the source.
    QCOMPARE(s.stored(imported->FileCode()).mid(1), a1.mid(1));
    QCOMPARE(s.scalar(QStringLiteral("SELECT Name FROM Ko_Lib_Ry WHERE Ko = ?"), {imported->FileCode()}).toString(), name);
    QCOMPARE(s.stored(untouched->FileCode()), others);
    QCOMPARE(s.rows(QStringLiteral("SELECT * FROM Ry_Lib_s ORDER BY Ry, sort_no")), food);
    // The two menus made here, the copy and the import make the 4 counted.
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM Ko_Lib")).toInt(), 4);
}

// Runs every private slot of TestMenuFile as one Qt Test program.
QTEST_MAIN(TestMenuFile)
#include "tst_menufile.moc"
