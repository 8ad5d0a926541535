// Set-menu files: a file built here from the published byte layout is imported into the set-menu
// library, exported again and read back here; damaged and foreign files are refused without a trace.

#include "SetMenuSession.h"

#include "calculation/TCalcTable.h"
#include "core/Cp932Codec.h"
#include "core/VTMessages.h"
#include "documents/VTCatalogue.h"
#include "documents/VTTransaction.h"
#include "menus/TKyoKoFileImport.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// ---- writer of the published layout ----------------------------------------------------------

void putI16(QByteArray &b, int off, qint16 v) { qToLittleEndian<qint16>(v, b.data() + off); }
// Stores v as four little-endian bytes at off without any bounds check, so each caller sizes the
// zero-filled record first so that off + 4 fits.
void putI32(QByteArray &b, int off, qint32 v) { qToLittleEndian<qint32>(v, b.data() + off); }
// Copies the double's bit pattern into an integer with memcpy and stores that integer
// little-endian, so NaN and infinity reach the file unchanged; the refusal cases depend on this.
void putF64(QByteArray &b, int off, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    qToLittleEndian<quint64>(bits, b.data() + off);
}
// Writes each UTF-16 code unit as two bytes and no terminator; the terminator is the zero that
// follows in the zero-filled record, and nothing here checks that s fits its field.
void putUtf16(QByteArray &b, int off, const QString &s)
{
    for (qsizetype i = 0; i < s.size(); ++i)
        qToLittleEndian<quint16>(s.at(i).unicode(), b.data() + off + 2 * i);
}
// Encodes with Cp932Codec and copies the raw bytes; as with putUtf16, the field's terminator is
// the next zero byte of the zero-filled record.
void putCp932(QByteArray &b, int off, const QString &s)
{
    const QByteArray e = Cp932Codec::encode(s);
    std::memcpy(b.data() + off, e.constData(), size_t(e.size()));
}

// One ingredient record: code, the file's own record number, name, the ref and wca figures, and
// the nutrient values that bytes() writes from offset 304.
struct Ingredient
{
    QString code;
    qint32 pecNo;
    QString name;
    double ref, wca;
    QList<double> values; // catalogue order
};

// One unit of an ingredient, tied to it by code and pecNo; grams is the weight of one unit, for
// example 18 for the third unit of the sample.
struct Unit
{
    QString code;
    qint32 pecNo, cd, jun;
    QString name;
    double grams;
};

// One line of a food: ko is the set menu's code, ry the food's code and sort its position within
// that food; net and prepare are the two amounts.
struct Line
{
    qint32 ko, ry;
    qint16 sort;
    qint32 pecNo;
    QString code, name;
    double net, prepare;
};

// One food record: ko must match the set menu's code, and code is the value that lines carry as
// ry.
struct Food
{
    qint32 ko, sort, code;
    QString name;
    qint32 servings;
    double base;
    QString memo;
};

// In-memory model of a set-menu file; the defaults give the header bytes the import accepts, and
// the refusal cases change single fields before calling bytes() again.
struct SetMenuFile
{
    QByteArray program = "VTB";
    quint8 major = 3, minor = 1, revision = 1, type = 7;
    qint32 code = 501;
    QString name;
    QList<Food> foods;
    QList<Line> lines;
    QList<Ingredient> ingredients;
    QList<Unit> units;
    bool utf16Ingredients = false; // ingredient and unit texts as UTF-16LE instead of code page 932

    // Lays out the file: three program bytes, the major, minor, revision and type bytes, then
    // tagged records, each a tag byte and a zero-filled block of fixed size (0: 88, 1: 131184, 2:
    // 168, 3: 824, 4: 56), grouped by tag in that order.
    QByteArray bytes() const
    {
        // Only ingredient and unit texts follow utf16Ingredients; the set menu, food and line
        // texts are always UTF-16LE.
        auto text = [this](QByteArray &b, int off, const QString &s) {
            if (utf16Ingredients)
                putUtf16(b, off, s);
            else
                putCp932(b, off, s);
        };
        // With a three-byte program the header is seven bytes, the length that readBack and the
        // random-body case cut at.
        QByteArray out = program;
        out.append(char(major)).append(char(minor)).append(char(revision)).append(char(type));
        QByteArray info(88, '\0');
        putI32(info, 0, code);
        putUtf16(info, 4, name);
        // The single info record (tag 0): the set menu's code and then its name from offset 4.
        out.append(char(0)).append(info);
        for (const Food &f : foods) {
            // The memo runs from 112 to the end, 131072 bytes or 65536 code units including the
            // terminator; bytes 100 to 103 stay zero, and readBack checks them.
            QByteArray r(131184, '\0');
            putI32(r, 0, f.ko);
            putI32(r, 4, f.sort);
            putI32(r, 8, f.code);
            putUtf16(r, 12, f.name);
            putI32(r, 96, f.servings);
            putF64(r, 104, f.base);
            putUtf16(r, 112, f.memo);
            out.append(char(1)).append(r);
        }
        for (const Line &l : lines) {
            QByteArray r(168, '\0');
            putI32(r, 0, l.ko);
            putI32(r, 4, l.ry);
            putI16(r, 8, l.sort);
            putI32(r, 12, l.pecNo);
            putUtf16(r, 16, l.code);
            putUtf16(r, 28, l.name);
            putF64(r, 144, l.net);
            putF64(r, 152, l.prepare);
            // Writes 1 at offset 160 in every line; readBack requires exactly this value there.
            putI16(r, 160, 1);
            out.append(char(2)).append(r);
        }
        for (const Ingredient &z : ingredients) {
            QByteArray r(824, '\0');
            text(r, 0, z.code);
            putI32(r, 12, z.pecNo);
            text(r, 16, z.name);
            // The four figures at 272 to 303 are the same for every ingredient, and readBack does
            // not read them.
            putF64(r, 272, 2);
            putF64(r, 280, 1);
            putF64(r, 288, 1);
            putF64(r, 296, 1);
            // Value i goes to 304 + 8 * i; the block has room for 62 values (304 + 62 * 8 = 800),
            // so the 61 of freshValues leave the last slot zero.
            for (int i = 0; i < z.values.size(); ++i)
                putF64(r, 304 + 8 * i, z.values[i]);
            // ref and wca take 800 to 815; the last 8 bytes of the 824-byte record stay zero.
            putF64(r, 800, z.ref);
            putF64(r, 808, z.wca);
            out.append(char(3)).append(r);
        }
        for (const Unit &u : units) {
            QByteArray r(56, '\0');
            // Unit code and name use the same encoding as the ingredient texts, so a unit matches
            // its ingredient by code under either choice.
            text(r, 0, u.code);
            putI32(r, 12, u.pecNo);
            putI32(r, 16, u.cd);
            putI32(r, 20, u.jun);
            text(r, 24, u.name);
            putF64(r, 48, u.grams);
            out.append(char(4)).append(r);
        }
        return out;
    }
};

// ---- reader of the published layout ----------------------------------------------------------

qint16 getI16(const QByteArray &b, qsizetype off) { return qFromLittleEndian<qint16>(b.constData() + off); }
// Reads without bounds checks; readBack confirms that the whole record lies inside b before
// calling any getter.
qint32 getI32(const QByteArray &b, qsizetype off) { return qFromLittleEndian<qint32>(b.constData() + off); }
// Inverse of putF64: rebuilds the double from its little-endian bit pattern, so NaN and infinity
// survive the round trip.
double getF64(const QByteArray &b, qsizetype off)
{
    const quint64 bits = qFromLittleEndian<quint64>(b.constData() + off);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}
// True only when all n bytes from off are zero; if the range runs past the end, mid returns fewer
// bytes, the count falls short of n and the result is false.
bool zeros(const QByteArray &b, qsizetype off, qsizetype n)
{
    return b.mid(off, n).count('\0') == n;
}
// A UTF-16LE field: at most maxChars units, its NUL inside the field, zeros after it.
QString getUtf16(const QByteArray &b, qsizetype off, int size, int maxChars)
{
    // Collects code units up to the first NUL unit; the loop also stops when no whole unit remains
    // in the field.
    QString s;
    qsizetype i = 0;
    for (; i + 1 < size; i += 2) {
        const char16_t u = qFromLittleEndian<quint16>(b.constData() + off + i);
        if (u == 0)
            break;
        s.append(QChar(u));
    }
    // For an 84-byte field of at most 41 characters: 41 units end at byte 82, the NUL at 82..83
    // passes (83 < 84); a 42nd unit uses the last two bytes, the loop ends with i = 84 and the
    // marker is returned.
    if (i + 1 >= size || s.size() > maxChars || !zeros(b, off + i, size - i))
        return QStringLiteral("<bad field>");
    return s;
}
// Needs a NUL inside the field and only zeros after it, then decodes the bytes before the NUL; an
// all-zero field gives nul = 0 and decodes an empty array.
QString getCp932(const QByteArray &b, qsizetype off, int size)
{
    const QByteArray f = b.mid(off, size);
    const qsizetype nul = f.indexOf('\0');
    if (nul < 0 || f.mid(nul).count('\0') != f.size() - nul)
        return QStringLiteral("<bad field>");
    return Cp932Codec::decode(f.left(nul));
}

// What readBack parsed from an exported file; tags keeps the record order, and ok becomes false
// only for an unknown tag, a record running past the end, or reserved food or line bytes that are
// wrong.
struct ReadBack
{
    QByteArray header;
    QList<int> tags;
    qint32 code = 0;
    QString name;
    QList<Food> foods;
    QList<Line> lines;
    QList<Ingredient> ingredients;
    QList<Unit> units;
    bool ok = true;
};

// Walks the tagged records from offset 7 without checking the header, which the tests compare on
// their own; malformed text fields come back as the marker string and do not clear ok.
ReadBack readBack(const QByteArray &b)
{
    ReadBack r;
    r.header = b.left(7);
    qsizetype p = 7;
    const QMap<int, int> sizes = {{0, 88}, {1, 131184}, {2, 168}, {3, 824}, {4, 56}};
    while (p < b.size()) {
        // Read as unsigned, so a byte of 128 or more is an unknown tag rather than a negative
        // number.
        const int tag = quint8(b[p++]);
        // Stops at the first bad record and keeps the records read before it, with ok false.
        if (!sizes.contains(tag) || p + sizes[tag] > b.size()) {
            r.ok = false;
            return r;
        }
        r.tags.append(tag);
        if (tag == 0) {
            r.code = getI32(b, p);
            r.name = getUtf16(b, p + 4, 84, 41);
        } else if (tag == 1) {
            // The four bytes between servings (96) and base (104) must be zero.
            r.ok = r.ok && zeros(b, p + 100, 4);
            r.foods.append({getI32(b, p), getI32(b, p + 4), getI32(b, p + 8), getUtf16(b, p + 12, 84, 41), getI32(b, p + 96),
                            getF64(b, p + 104), getUtf16(b, p + 112, 131072, 65535)});
        } else if (tag == 2) {
            // Bytes 10 and 11 after the 16-bit sort, the value 1 at 160 and bytes 162 to 167 are
            // the only line bytes checked here.
            r.ok = r.ok && zeros(b, p + 10, 2) && getI16(b, p + 160) == 1 && zeros(b, p + 162, 6);
            r.lines.append({getI32(b, p), getI32(b, p + 4), getI16(b, p + 8), getI32(b, p + 12), getUtf16(b, p + 16, 12, 5),
                            getUtf16(b, p + 28, 116, 55), getF64(b, p + 144), getF64(b, p + 152)});
        } else if (tag == 3) {
            // All 62 value slots are read, and the tests compare only the first 61 through mid(0,
            // 61).
            Ingredient z{getCp932(b, p, 12), getI32(b, p + 12), getCp932(b, p + 16, 256), getF64(b, p + 800), getF64(b, p + 808), {}};
            for (int i = 0; i < 62; ++i)
                z.values.append(getF64(b, p + 304 + 8 * i));
            r.ingredients.append(z);
        } else {
            // Only tag 4 reaches this branch, because the size lookup already rejected every tag
            // outside 0 to 4.
            r.units.append({getCp932(b, p, 12), getI32(b, p + 12), getI32(b, p + 16), getI32(b, p + 20), getCp932(b, p + 24, 24),
                            getF64(b, p + 48)});
        }
        // p already stands past the tag byte, so adding the body size moves to the next tag.
        p += sizes[tag];
    }
    return r;
}

// ---- the sample file ---------------------------------------------------------------------------

QString masterName(const TestSession &s, int pecNo)
{
    // Name of the master entry with this PecNo, as written into the sample's ingredient and line
    // records.
    return s.scalar(QStringLiteral("SELECT Name FROM Zmst WHERE PecNo = ?"), {pecNo}).toString();
}

QList<double> masterValues(const TestSession &s, int pecNo)
{
    // One value per VTCatalogue column, in the same order that Ingredient::values is written to
    // the file.
    QList<double> v;
    for (const QString &c : VTCatalogue::columns())
        v.append(s.scalar(QStringLiteral("SELECT %1 FROM Zmst WHERE PecNo = ?").arg(c), {pecNo}).toDouble());
    return v;
}

QList<double> freshValues()
{
    // Gives 0.5, 1.5 … 60.5, distinct values, so a column read from the wrong slot shows up in the
    // comparison.
    QList<double> v;
    for (int i = 0; i < 61; ++i)
        v.append(i + 0.5);
    return v;
}

// Two foods, written in the opposite of their order: ご飯 (position 1) and 鶏の照り焼き (position 2).
// Two ingredients the master knows (numbers 1 and 2, carried under other record numbers) and a new one.
SetMenuFile sampleFile(const TestSession &s)
{
    // The same sample is used by every test, so each test starts from identical bytes unless it
    // changes a field.
    SetMenuFile f;
    f.name = QStringLiteral("日替わり「和」定食");
    // The chicken food comes first in the file with sort 2 and the rice second with sort 1; the
    // import test expects the rice (code 22) first, so order follows sort, not file order.
    f.foods = {{501, 2, 21, QStringLiteral("鶏の照り焼き"), 4, 250, QStringLiteral("皮目から焼く。\r\n照りを出す。")},
               {501, 1, 22, QStringLiteral("ご飯"), 1, 150, QString()}};
    // The record numbers 9001 to 9003 belong to the file only; the import matches codes 01001 and
    // 01002 to master entries 1 and 2 and gives 99001 a new number.
    f.ingredients = {{QStringLiteral("01001"), 9001, masterName(s, 1), 0, 0, masterValues(s, 1)},
                     {QStringLiteral("99001"), 9002, QStringLiteral("特製だれ「甘口」"), 20, 0, freshValues()},
                     {QStringLiteral("01002"), 9003, masterName(s, 2), 0, 0, masterValues(s, 2)}};
    // The file carries g and a unit of 18 g for 99001; after import its tan_m rows also hold a kg
    // row of 1000, which no record here carries.
    f.units = {{QStringLiteral("01001"), 9001, 1, 1, QStringLiteral("g"), 1},
               {QStringLiteral("99001"), 9002, 1, 1, QStringLiteral("g"), 1},
               {QStringLiteral("99001"), 9002, 3, 3, QStringLiteral("大さじ"), 18},
               {QStringLiteral("01002"), 9003, 1, 1, QStringLiteral("g"), 1}};
    // 36 net against 45 to prepare matches the 20 of ref for 99001 (45 × 0.8 = 36), and export
    // recomputes 45 from these two figures.
    f.lines = {{501, 21, 0, 9001, QStringLiteral("01001"), masterName(s, 1), 100, 100},
               {501, 21, 1, 9002, QStringLiteral("99001"), QStringLiteral("特製だれ「甘口」"), 36, 45},
               {501, 22, 0, 9003, QStringLiteral("01002"), masterName(s, 2), 80.5, 80.5}};
    return f;
}

// qFatal stops the run when the file cannot be written whole, so no test goes on with a partial
// file.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Everything an import may touch.
QStringList snapshot(const TestSession &s)
{
    // Rows from the library tables, the file-in work tables and the import tables; equal snapshots
    // before and after show that an import left no trace.
    QStringList all;
    for (const char *sql : {"SELECT * FROM Ko_Lib ORDER BY Code", "SELECT * FROM Ko_Lib_Ry ORDER BY Ko, Code",
                            "SELECT * FROM Ko_Lib_Ry_s ORDER BY Ko, Ry, sort_no",
                            "SELECT PecNo, Code, Name, Ene, Ref FROM Zmst ORDER BY PecNo", "SELECT * FROM tan_m ORDER BY PecNo, tan_cd",
                            "SELECT * FROM FileIn_Ko_Lib", "SELECT * FROM FileIn_Ko_Lib_Ry", "SELECT * FROM FileIn_Ko_Lib_Ry_s",
                            "SELECT Z_Code, PecNo FROM inportZmst", "SELECT * FROM inporttan_m"})
        all.append(s.rows(QString::fromLatin1(sql)));
    return all;
}

// The importer works on the session's set library and gets new ingredient numbers from the
// application's NewPecNo; the lambda keeps the app pointer, so the session has to outlive the
// importer.
TKyoKoFileImport importer(SetMenuSession &s)
{
    TVortana *app = s.app();
    return TKyoKoFileImport(s.sets(), [app] { return app->NewPecNo(); });
}

// Relative tolerance of 1e-9 of b, but absolute when |b| < 1; for b = 250 the limit is 2.5e-7.
bool close(double a, double b)
{
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b));
}

} // namespace

class TestSetMenuFile : public QObject
{
    Q_OBJECT
private slots:
    void importsPublishedLayout_data();
    void importsPublishedLayout();
    void exportWritesPublishedLayout();
    void exportLeavesOutLinesItCannotCarry();
    void refusedFilesChangeNothing_data();
    void refusedFilesChangeNothing();
    void failedPasteTakesEverythingBack();
    void importInsideCallersTransaction();
    void longTextsAreCutAtCharacterBoundary();
};

// Runs the import test once with each text encoding for ingredients and units.
void TestSetMenuFile::importsPublishedLayout_data()
{
    QTest::addColumn<bool>("utf16Ingredients");
    QTest::newRow("ingredients in code page 932") << false;
    QTest::newRow("ingredients in UTF-16") << true;
}

void TestSetMenuFile::importsPublishedLayout()
{
    QFETCH(bool, utf16Ingredients);
    SetMenuSession s;
    QTemporaryDir dir;
    // A new folder, so the test can check that the set menu lands in the folder it was given.
    TVTFile *folder = s.sets()->CreateNewFolder(s.sets()->Root());
    const int zmstBefore = s.scalar(QStringLiteral("SELECT count(*) FROM Zmst")).toInt();
    // The one ingredient the master lacks is expected to get the next number after the current
    // maximum.
    const int newPecNo = s.app()->MaxPecNo() + 1;
    SetMenuFile file = sampleFile(s);
    file.utf16Ingredients = utf16Ingredients;
    const QString path = writeFile(dir, QStringLiteral("a.VTS"), file.bytes());
    TKyoKoFileImport imp = importer(s);
    // LoadFile returns the base type; the cast also fails when the import did not produce a set
    // menu, and lastError then explains why.
    auto *set = dynamic_cast<TKyoKoFile *>(imp.LoadFile(path, folder));
    QVERIFY2(set, qPrintable(imp.lastError()));
    QCOMPARE(set->FileType(), ftKyoMenu);
    QCOMPARE(set->Folder(), folder);
    QCOMPARE(set->FileName(), QStringLiteral("日替わり「和」定食"));
    QVERIFY(s.sets()->SerchItem(set));
    // The import has closed its own transaction by the time it returns.
    QVERIFY(!s.con()->inTransaction());
    // The stored type is the file's type byte, 7.
    QCOMPARE(s.scalar(QStringLiteral("SELECT Type FROM Ko_Lib WHERE Code = ?"), {set->FileCode()}).toInt(), 7);

    // The foods in their order, with codes and positions kept.
    auto foods = set->GetRyourifiles();
    QVERIFY(foods);
    const QList<TKyoKoRyouriFile *> list = foods->Foods();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0]->FileCode(), 22);
    QCOMPARE(list[0]->SortNo(), 1);
    QCOMPARE(list[0]->FileName(), QStringLiteral("ご飯"));
    QCOMPARE(list[1]->FileCode(), 21);
    QCOMPARE(list[1]->SortNo(), 2);
    QCOMPARE(list[1]->FileName(), QStringLiteral("鶏の照り焼き"));
    QCOMPARE(list[1]->Servings(), 4);
    QCOMPARE(list[1]->BaseWeight, 250.0);
    QCOMPARE(list[1]->Memo(), QStringLiteral("皮目から焼く。\r\n照りを出す。"));

    // Lines in grams, pointing at the master's foods and at the one added.
    TRyData lines;
    QVERIFY(list[1]->LoadLines(lines));
    // Two lines of the chicken food: master entry 1 first, then the new ingredient.
    QCOMPARE(lines.Count(), 2);
    QCOMPARE(lines.Get(0)->PecNo, 1);
    QCOMPARE(lines.Get(1)->PecNo, newPecNo);
    QCOMPARE(lines.Get(1)->Name, QStringLiteral("特製だれ「甘口」"));
    // Lines are stored in grams, unit 1, whatever unit the file used.
    QCOMPARE(lines.Get(1)->Tanni, 1);
    QCOMPARE(lines.Get(1)->Syoumi, 36.0);
    QCOMPARE(lines.Get(1)->Junbi, 45.0);
    QCOMPARE(lines.Get(1)->Haiki, 20.0);
    TRyData rice;
    QVERIFY(list[0]->LoadLines(rice));
    QCOMPARE(rice.Count(), 1);
    QCOMPARE(rice.Get(0)->PecNo, 2);
    QCOMPARE(rice.Get(0)->Syoumi, 80.5);
    // Exactly one master row was added; the two known ingredients reused entries 1 and 2.
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM Zmst")).toInt(), zmstBefore + 1);
    QCOMPARE(s.scalar(QStringLiteral("SELECT Code || '|' || Name FROM Zmst WHERE PecNo = ?"), {newPecNo}).toString(),
             QStringLiteral("99001|特製だれ「甘口」"));
    QCOMPARE(s.rows(QStringLiteral("SELECT tan_cd, tan, jyuuryou FROM tan_m WHERE PecNo = %1 ORDER BY tan_cd").arg(newPecNo)),
             QStringList({QStringLiteral("1|g|1"), QStringLiteral("2|kg|1000"), QStringLiteral("3|大さじ|18")}));

    // Per person: 80.5 g of food 2 (one serving) + (100 g of food 1 + 36 g of the new one) / 4.
    const QList<double> v1 = masterValues(s, 1), v2 = masterValues(s, 2), vn = freshValues();
    const QStringList cols = VTCatalogue::columns();
    QVERIFY(set->InsertCalcTable());
    for (int i = 0; i < cols.size(); ++i) {
        // Values are per 100 g; for a column where v1, v2 and vn are all 1 the expected total is
        // 0.805 + (1 + 0.36) / 4 = 1.145.
        const double expected = 80.5 * v2[i] / 100 + (100 * v1[i] + 36 * vn[i]) / 100 / 4;
        // The food objects' own totals must agree with the calculation table that InsertCalcTable
        // filled.
        const double fromFoods = list[0]->Get(cols[i]) + list[1]->Get(cols[i]);
        const double fromCalc = s.scalar(QStringLiteral("SELECT SUM(%1) FROM w_CalcData_Nutrition").arg(cols[i])).toDouble();
        QVERIFY2(close(fromFoods, expected), qPrintable(cols[i]));
        QVERIFY2(close(fromCalc, expected), qPrintable(cols[i]));
    }
}

void TestSetMenuFile::exportWritesPublishedLayout()
{
    SetMenuSession s;
    QTemporaryDir dir;
    const SetMenuFile in = sampleFile(s);
    TKyoKoFileImport imp = importer(s);
    // With a null folder the set menu goes to the library without a given folder.
    auto *set = dynamic_cast<TKyoKoFile *>(imp.LoadFile(writeFile(dir, QStringLiteral("in.VTS"), in.bytes()), nullptr));
    QVERIFY(set);
    // The new ingredient holds the largest number after the import.
    const int newPecNo = s.scalar(QStringLiteral("SELECT max(PecNo) FROM Zmst")).toInt();
    // Unsaved edits of the work rows are not exported.
    {
        auto foods = set->GetRyourifiles();
        // Renamed in the work rows only and never saved, so the export must still write the saved
        // name.
        QVERIFY(foods->Foods().first()->setFileName(QStringLiteral("未保存")));
    }
    QDir().mkpath(dir.filePath(QStringLiteral("out")));
    QString path;
    // FileExport writes into the given directory and returns the full path it chose.
    QVERIFY2(set->FileExport(dir.filePath(QStringLiteral("out")), &path), qPrintable(set->lastError()));
    // The file name is the set menu's name with the .VTS suffix.
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("日替わり「和」定食.VTS"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const ReadBack r = readBack(f.readAll());
    QVERIFY(r.ok);
    QCOMPARE(r.header, QByteArray("VTB\x03\x01\x01\x07", 7));
    // One info record, two foods, three lines, three ingredients and seven units, three more units
    // than the imported file carried, since units are written from the unit table, not copied from
    // the file.
    QCOMPARE(r.tags, (QList<int>{0, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4}));
    QCOMPARE(r.code, set->FileCode());
    QCOMPARE(r.name, in.name);
    QCOMPARE(r.foods.size(), 2);
    // Foods in their order, with their codes and positions.
    QCOMPARE(r.foods[0].ko, set->FileCode());
    QCOMPARE(r.foods[0].code, 22);
    QCOMPARE(r.foods[0].sort, 1);
    QCOMPARE(r.foods[0].name, QStringLiteral("ご飯"));
    QCOMPARE(r.foods[0].servings, 1);
    QCOMPARE(r.foods[0].base, 150.0);
    QCOMPARE(r.foods[1].code, 21);
    QCOMPARE(r.foods[1].sort, 2);
    QCOMPARE(r.foods[1].name, QStringLiteral("鶏の照り焼き"));
    QCOMPARE(r.foods[1].servings, 4);
    QCOMPARE(r.foods[1].base, 250.0);
    // The chicken was the first food of the input file, hence in.foods[0].memo.
    QCOMPARE(r.foods[1].memo, in.foods[0].memo);
    // Lines in grams, unit 1, with the amount to prepare recomputed from the net amount (36 / 0.8).
    QCOMPARE(r.lines.size(), 3);
    // Lines follow their foods' order: the rice line is first and the chicken's two lines follow.
    QCOMPARE(r.lines[0].ry, 22);
    QCOMPARE(r.lines[0].pecNo, 2);
    QCOMPARE(r.lines[0].net, 80.5);
    QCOMPARE(r.lines[2].ko, set->FileCode());
    QCOMPARE(r.lines[2].ry, 21);
    // The new ingredient keeps position 1 within its food.
    QCOMPARE(int(r.lines[2].sort), 1);
    QCOMPARE(r.lines[2].pecNo, newPecNo);
    QCOMPARE(r.lines[2].code, QStringLiteral("99001"));
    QCOMPARE(r.lines[2].name, QStringLiteral("特製だれ「甘口」"));
    QCOMPARE(r.lines[2].net, 36.0);
    QCOMPARE(r.lines[2].prepare, 45.0);
    QCOMPARE(r.ingredients.size(), 3);
    QCOMPARE(r.ingredients[2].pecNo, newPecNo);
    QCOMPARE(r.ingredients[2].name, QStringLiteral("特製だれ「甘口」"));
    QCOMPARE(r.ingredients[2].ref, 20.0);
    // Only the first 61 slots are compared; the written values of the new ingredient are the ones
    // it was imported with.
    QCOMPARE(r.ingredients[2].values.mid(0, 61), freshValues());
    QCOMPARE(r.ingredients[0].values.mid(0, 61), masterValues(s, 1));
    QCOMPARE(r.units.size(), 7);
    QCOMPARE(r.units[6].name, QStringLiteral("大さじ"));
    QCOMPARE(r.units[6].grams, 18.0);

    // The written file imports again as the same set menu.
    TKyoKoFile *back = dynamic_cast<TKyoKoFile *>(imp.LoadFile(path, nullptr));
    QVERIFY2(back, qPrintable(imp.lastError()));
    // Rows of a set menu's foods and lines without the set-menu code, so two set menus with
    // different codes can be compared.
    auto body = [&](int ko) {
        return s.rows(QStringLiteral("SELECT sort_no, Code, Meal, Name, Ninzu, kijun, Rymemo FROM Ko_Lib_Ry WHERE Ko = %1 ORDER BY Code")
                          .arg(ko))
               + s.rows(QStringLiteral("SELECT Meal, Ry, sort_no, PecNo, Syoumi, Junbi, Tanni FROM Ko_Lib_Ry_s WHERE Ko = %1 "
                                       "ORDER BY Ry, sort_no").arg(ko));
    };
    QCOMPARE(body(back->FileCode()), body(set->FileCode()));
    // The reimport matched 99001 by code to the row added by the first import instead of adding a
    // second one.
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM Zmst WHERE Code = '99001'")).toInt(), 1);
}

void TestSetMenuFile::exportLeavesOutLinesItCannotCarry()
{
    SetMenuSession s;
    QTemporaryDir dir;
    // A food with a line on master entry 1 (10) and one on entry 2 (20), pasted below into a new
    // set menu.
    TKyoRyouriFile *a = s.newFood(QStringLiteral("A"), {s.line(1, 10), s.line(2, 20)});
    TKyoKoFile *set = s.newSetMenu(QStringLiteral("定食"));
    {
        auto foods = set->GetRyourifiles();
        SetMenuSession::paste(*foods, *a);
        QVERIFY(set->Save());
    }
    // A line whose unit is gone and a line of no food.
    s.exec(QStringLiteral("UPDATE Ko_Lib_Ry_s SET Tanni = 9 WHERE Ko = %1 AND PecNo = 2").arg(set->FileCode()));
    // A line for food 99, which the set menu does not contain.
    s.exec(QStringLiteral("INSERT INTO Ko_Lib_Ry_s (Ko, Meal, Ry, sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni) "
                          "VALUES (%1, 0, 99, 0, '01003', 3, 5, 5, 1)").arg(set->FileCode()));
    QString path;
    QVERIFY(set->FileExport(dir.path(), &path));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const ReadBack r = readBack(f.readAll());
    QVERIFY(r.ok);
    // Only the line on entry 1 remains, and so does only its ingredient.
    QCOMPARE(r.lines.size(), 1);
    QCOMPARE(r.lines[0].pecNo, 1);
    QCOMPARE(r.ingredients.size(), 1);
    QCOMPARE(r.ingredients[0].pecNo, 1);
    // What was written can be read back in.
    TKyoKoFileImport imp = importer(s);
    QVERIFY2(imp.LoadFile(path, nullptr), qPrintable(imp.lastError()));
}

void TestSetMenuFile::refusedFilesChangeNothing_data()
{
    // message is the VTMessages number that lastMessage must match: 49 for the older versions, 50
    // for the newer one, 41 for every other refusal.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("message");
    QTest::newRow("last record cut short") << QStringLiteral("truncate") << 41;
    QTest::newRow("food record cut short") << QStringLiteral("truncate-food") << 41;
    QTest::newRow("header cut short") << QStringLiteral("header") << 41;
    QTest::newRow("empty file") << QStringLiteral("empty") << 41;
    QTest::newRow("random bytes") << QStringLiteral("random") << 41;
    QTest::newRow("random body after a good header") << QStringLiteral("random-body") << 41;
    QTest::newRow("older version") << QStringLiteral("v3.0") << 49;
    QTest::newRow("newer version") << QStringLiteral("v3.2") << 50;
    QTest::newRow("much older version") << QStringLiteral("v2.9") << 49;
    QTest::newRow("food file") << QStringLiteral("type8") << 41;
    QTest::newRow("menu file of the base edition") << QStringLiteral("type3") << 41;
    QTest::newRow("other program") << QStringLiteral("program") << 41;
    QTest::newRow("line of no food") << QStringLiteral("orphan-line") << 41;
    QTest::newRow("line without its ingredient") << QStringLiteral("orphan-ingredient") << 41;
    QTest::newRow("food of another set menu") << QStringLiteral("foreign-food") << 41;
    QTest::newRow("food carried twice") << QStringLiteral("duplicate-food") << 41;
    QTest::newRow("food with code 0") << QStringLiteral("code0") << 41;
    QTest::newRow("food without servings") << QStringLiteral("no-servings") << 41;
    QTest::newRow("food of base weight 0") << QStringLiteral("base:0") << 41;
    QTest::newRow("negative amount") << QStringLiteral("net:-1") << 41;
    QTest::newRow("amount beyond any figure") << QStringLiteral("net:1e308") << 41;
    QTest::newRow("unit carried twice") << QStringLiteral("duplicate-unit") << 41;
    QTest::newRow("unit weighing nothing") << QStringLiteral("zero-unit") << 41;
    QTest::newRow("amount not a number") << QStringLiteral("nan") << 41;
    QTest::newRow("base weight infinite") << QStringLiteral("inf") << 41;
}

void TestSetMenuFile::refusedFilesChangeNothing()
{
    QFETCH(QString, damage);
    QFETCH(int, message);
    SetMenuSession s;
    QTemporaryDir dir;
    // A previous import's rows stay in the file-in tables: a refused file must not clear them either.
    TKyoKoFileImport imp = importer(s);
    QVERIFY(imp.LoadFile(writeFile(dir, QStringLiteral("ok.VTS"), sampleFile(s).bytes()), nullptr));

    SetMenuFile f = sampleFile(s);
    QByteArray bytes = f.bytes();
    // A fixed seed makes the random bytes the same on every run.
    QRandomGenerator rng(4711);
    if (damage == QStringLiteral("truncate")) {
        bytes.chop(1);
    } else if (damage == QStringLiteral("truncate-food")) {
        // Header, info tag and record, food tag and only 1000 of the 131184 food bytes.
        bytes.truncate(7 + 1 + 88 + 1 + 1000);
    } else if (damage == QStringLiteral("header")) {
        // Five bytes, shorter than the seven-byte header.
        bytes.truncate(5);
    } else if (damage == QStringLiteral("empty")) {
        bytes.clear();
    } else if (damage == QStringLiteral("random")) {
        bytes = QByteArray(5000, '\0');
        for (char &c : bytes)
            c = char(rng.bounded(256));
    } else if (damage == QStringLiteral("random-body")) {
        QByteArray body(3000, '\0');
        for (char &c : body)
            c = char(rng.bounded(256));
        body[0] = 2; // a line record that the random rest cannot complete into a valid set menu
        bytes = bytes.left(7) + body;
    } else if (damage.startsWith(u'v')) {
        // For "v3.0" the digit at index 1 becomes major and the one at index 3 minor.
        f.major = quint8(damage.mid(1, 1).toInt());
        f.minor = quint8(damage.mid(3, 1).toInt());
        bytes = f.bytes();
    } else if (damage.startsWith(QStringLiteral("type"))) {
        // "type8" sets the type byte to 8 and "type3" to 3.
        f.type = quint8(damage.mid(4).toInt());
        bytes = f.bytes();
    } else if (damage == QStringLiteral("program")) {
        f.program = "VTA";
        bytes = f.bytes();
    } else if (damage == QStringLiteral("orphan-line")) {
        // Food 23 does not exist in the file.
        f.lines.append({501, 23, 0, 9001, QStringLiteral("01001"), QStringLiteral("x"), 1, 1});
        bytes = f.bytes();
    } else if (damage == QStringLiteral("orphan-ingredient")) {
        // No ingredient record carries the number 4242.
        f.lines.append({501, 22, 1, 4242, QStringLiteral("01003"), QStringLiteral("x"), 1, 1});
        bytes = f.bytes();
    } else if (damage == QStringLiteral("foreign-food")) {
        // The food's ko differs from the set menu's code, 501.
        f.foods[1].ko = 777;
        bytes = f.bytes();
    } else if (damage == QStringLiteral("duplicate-food")) {
        f.foods.append(f.foods.first());
        bytes = f.bytes();
    } else if (damage == QStringLiteral("code0")) {
        // Its line is moved to food 0 too, so the only fault left is the zero code.
        f.foods[1].code = 0;
        f.lines[2].ry = 0;
        bytes = f.bytes();
    } else if (damage == QStringLiteral("no-servings")) {
        f.foods[0].servings = 0;
        bytes = f.bytes();
    } else if (damage == QStringLiteral("duplicate-unit")) {
        f.units.append(f.units.first());
        bytes = f.bytes();
    } else if (damage == QStringLiteral("zero-unit")) {
        // The third unit, the one of 18 g, now weighs 0.
        f.units[2].grams = 0;
        bytes = f.bytes();
    } else if (damage == QStringLiteral("nan")) {
        f.lines[0].net = std::numeric_limits<double>::quiet_NaN();
        bytes = f.bytes();
    } else if (damage == QStringLiteral("inf")) {
        f.foods[0].base = std::numeric_limits<double>::infinity();
        bytes = f.bytes();
    } else if (damage.startsWith(QStringLiteral("base:"))) {
        // "base:0" gives a base weight of 0.0.
        f.foods[0].base = damage.mid(5).toDouble();
        bytes = f.bytes();
    } else if (damage.startsWith(QStringLiteral("net:"))) {
        // "net:-1" gives -1 and "net:1e308" gives 1e308 for the first line's net amount.
        f.lines[0].net = damage.mid(4).toDouble();
        bytes = f.bytes();
    }
    const QString path = writeFile(dir, QStringLiteral("bad.VTS"), bytes);
    // Taken after the good import and right before the bad one.
    const QStringList before = snapshot(s);
    const int items = s.sets()->FileCnt();
    // The import returns null and sets both the message and the error text.
    QCOMPARE(imp.LoadFile(path, nullptr), nullptr);
    QCOMPARE(imp.lastMessage(), VTMessages::text(message));
    QVERIFY(!imp.lastError().isEmpty());
    QCOMPARE(snapshot(s), before);
    QCOMPARE(s.sets()->FileCnt(), items);
    // A refused file leaves no unsaved item in the library.
    QCOMPARE(s.sets()->UnsavedItems()->Count(), 0);
    QVERIFY(!s.con()->inTransaction());
}

void TestSetMenuFile::failedPasteTakesEverythingBack()
{
    SetMenuSession s;
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("a.VTS"), sampleFile(s).bytes());
    // Aborts every insert into the line table, so the import fails partway, after steps such as
    // adding the new ingredient.
    s.exec(QStringLiteral("CREATE TEMP TRIGGER no_lines BEFORE INSERT ON Ko_Lib_Ry_s BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const QStringList before = snapshot(s);
    const int maxPecNo = s.app()->MaxPecNo();
    TKyoKoFileImport imp = importer(s);
    QCOMPARE(imp.LoadFile(path, nullptr), nullptr);
    // An empty message but a set error: the failure came from the database, not from a file check.
    QVERIFY(imp.lastMessage().isEmpty());
    QVERIFY(!imp.lastError().isEmpty());
    QCOMPARE(snapshot(s), before);
    // The library still holds one item.
    QCOMPARE(s.sets()->FileCnt(), 1);
    QCOMPARE(s.sets()->UnsavedItems()->Count(), 0);
    QVERIFY(!s.con()->inTransaction());
    // The rolled-back ingredient left no number behind: the retry numbers from the master again.
    QCOMPARE(s.scalar(QStringLiteral("SELECT max(PecNo) FROM Zmst")).toInt(), maxPecNo);
    s.exec(QStringLiteral("DROP TRIGGER no_lines"));
    // After the trigger is dropped the same file imports.
    QVERIFY2(imp.LoadFile(path, nullptr), qPrintable(imp.lastError()));
}

void TestSetMenuFile::importInsideCallersTransaction()
{
    SetMenuSession s;
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("a.VTS"), sampleFile(s).bytes());
    const QStringList before = snapshot(s);
    TKyoKoFileImport imp = importer(s);
    {
        // The caller opens the transaction itself; the import must not commit or end it.
        VTTransaction caller(s.con());
        QVERIFY(caller.ok());
        TVTFile *set = imp.LoadFile(path, nullptr);
        QVERIFY(set);
        // Still inside the caller's transaction after LoadFile returns.
        QVERIFY(s.con()->inTransaction());
        // Rolling back removes the import's rows; Discard drops the in-memory set menu as well.
        caller.rollback();
        s.sets()->Discard(set);
    }
    QCOMPARE(snapshot(s), before);
}

void TestSetMenuFile::longTextsAreCutAtCharacterBoundary()
{
    SetMenuSession s;
    QTemporaryDir dir;
    // 40 characters and a surrogate pair: the pair does not fit the 41 before the terminator whole.
    const QString name = QString(40, QChar(0x6F22)) + QStringLiteral("\U0001F371");
    // One food with a single line on master entry 1.
    TKyoRyouriFile *a = s.newFood(QStringLiteral("A"), {s.line(1, 10)});
    TKyoKoFile *set = s.newSetMenu(name);
    {
        auto foods = set->GetRyourifiles();
        TKyoKoRyouriFile *food = SetMenuSession::paste(*foods, *a);
        // 50 characters for a food name field that holds 41.
        QVERIFY(food->setFileName(QString(50, QChar(0x3042))));
        TRyData lines;
        QVERIFY(food->LoadLines(lines));
        // 70000 characters against the memo's limit of 65535.
        food->setMemo(QString(70000, QChar(0x3044)));
        // Saving the lines writes the changed memo, then the set menu is saved.
        QVERIFY(food->SaveLines(lines, QStringLiteral("1"), QStringLiteral("100")));
        QVERIFY(set->Save());
    }
    // A 60-character master name; the line name field takes 55.
    s.exec(QStringLiteral("UPDATE Zmst SET Name = '%1' WHERE PecNo = 1").arg(QString(60, QChar(0x3046))));
    QString path;
    QVERIFY(set->FileExport(dir.path(), &path));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const ReadBack r = readBack(f.readAll());
    QVERIFY(r.ok);
    // The two-unit character would need units 41 and 42, so it is dropped whole and only the 40
    // characters remain.
    QCOMPARE(r.name, QString(40, QChar(0x6F22)));
    QCOMPARE(r.foods[0].name, QString(41, QChar(0x3042)));
    QCOMPARE(r.foods[0].memo, QString(65535, QChar(0x3044)));
    // The line name comes from the master and is cut to the line field's 55 characters.
    QCOMPARE(r.lines[0].name, QString(55, QChar(0x3046)));
    TKyoKoFileImport imp = importer(s);
    auto *back = dynamic_cast<TKyoKoFile *>(imp.LoadFile(path, nullptr));
    QVERIFY2(back, qPrintable(imp.lastError()));
    // The reimported set menu gets the shortened name from the file.
    QCOMPARE(back->FileName(), r.name);
}

// Runs the test slots without a GUI application object.
QTEST_GUILESS_MAIN(TestSetMenuFile)
#include "tst_setmenufile.moc"
