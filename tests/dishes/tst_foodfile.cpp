// Food files: a file built here from the published byte layout is imported into the food library,
// exported again and read back here; damaged and foreign files are refused without a trace.

#include "FoodFileBytes.h"
#include "FoodLibSession.h"

#include "core/Cp932Codec.h"
#include "core/VTMessages.h"
#include "dishes/TKyoRyFileImport.h"
#include "documents/VTCatalogue.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstring>
#include <limits>

namespace {

// ---- reader of the published layout ----------------------------------------------------------

qint16 getI16(const QByteArray &b, qsizetype off) { return qFromLittleEndian<qint16>(b.constData() + off); }
// Reads a signed 32-bit little-endian value at a byte offset with no bounds check; readBack checks
// that a whole record fits before it calls any of these readers.
qint32 getI32(const QByteArray &b, qsizetype off) { return qFromLittleEndian<qint32>(b.constData() + off); }
// Reads an IEEE double stored little-endian: the 8 bytes are assembled as an integer in host
// order, then their bits are copied into a double with memcpy, so no pointer cast is needed and
// the result is the same on any host byte order.
double getF64(const QByteArray &b, qsizetype off)
{
    const quint64 bits = qFromLittleEndian<quint64>(b.constData() + off);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}
// A text field: must hold its terminator, zeros after it.
QString getStr(const QByteArray &b, qsizetype off, int size)
{
    // readBack has already checked that the whole record lies inside the file, so every field
    // taken here has its full size.
    const QByteArray f = b.mid(off, size);
    const qsizetype nul = f.indexOf('\0');
    // The field is refused if it has no NUL, or if any byte after the first NUL is not zero. For
    // example, "ab\0\0" passes and "ab\0x" fails. A refused field yields a marker text rather than
    // clearing ok, so it shows up as a failed string comparison in the test.
    if (nul < 0 || f.mid(nul).count('\0') != f.size() - nul)
        return QStringLiteral("<bad field>");
    // Only the bytes before the terminator are decoded, through Cp932Codec::decode.
    return Cp932Codec::decode(f.left(nul));
}

// Everything readBack took from an exported file, in file order. It is kept separate from FoodFile
// so that an export is checked by an independent reader.
struct ReadBack
{
    // The first 7 bytes, compared as a whole against the expected header.
    QByteArray header;
    // One entry per record tag, in file order, so a test can check record order and counts in one
    // comparison.
    QList<int> tags;
    QString name, memo;
    qint32 code = 0, servings = 0;
    double base = 0;
    QList<Line> lines;
    QList<Ingredient> ingredients;
    QList<Unit> units;
    // Cleared when a tag is unknown, a record runs past the end of the file, or one of the fixed
    // fields checked below has an unexpected value.
    bool ok = true;
};

// After the 7-byte header, the file is read as a chain of one tag byte followed by a body of fixed
// size for that tag. On the first framing failure the records parsed so far are returned with ok
// false.
ReadBack readBack(const QByteArray &b)
{
    ReadBack r;
    r.header = b.left(7);
    qsizetype p = 7;
    // Body size per tag. 0 is the header record (64 fixed bytes + 65536 memo = 65600), 1 a line, 2
    // an ingredient, 3 a unit.
    const QMap<int, int> sizes = {{0, 65600}, {1, 104}, {2, 824}, {3, 56}};
    // The loop ends only when p lands exactly on the end of the file; a body that would overrun
    // the end fails the check below.
    while (p < b.size()) {
        const int tag = quint8(b[p++]);
        // Checks both that the tag is known and that its whole body fits. For example, a tag 1 at
        // p = 100 in a 190-byte file needs 104 bytes; 204 > 190, so ok becomes false.
        if (!sizes.contains(tag) || p + sizes[tag] > b.size()) {
            r.ok = false;
            return r;
        }
        r.tags.append(tag);
        if (tag == 0) {
            // Header record: code at 0, name 42 bytes at 4, servings at 48, base weight at 56,
            // memo at 64. The 16-bit value at 46 and the 32-bit value at 52 must be zero.
            r.code = getI32(b, p);
            r.name = getStr(b, p + 4, 42);
            r.ok = r.ok && getI16(b, p + 46) == 0 && getI32(b, p + 52) == 0;
            r.servings = getI32(b, p + 48);
            r.base = getF64(b, p + 56);
            r.memo = getStr(b, p + 64, 65536);
        } else if (tag == 1) {
            // Line record: its first field must repeat the header's code, so the header must come
            // before any line, because r.code is still 0 until then. The value at 96 must be 1 and
            // the value at 6 must be 0. The sort number is at 4 and the record number at 8; net is
            // at 80 and prepare at 88.
            r.ok = r.ok && getI32(b, p) == r.code && getI16(b, p + 96) == 1 && getI16(b, p + 6) == 0;
            r.lines.append({getI16(b, p + 4), getI32(b, p + 8), getStr(b, p + 12, 6), getStr(b, p + 18, 56),
                            getF64(b, p + 80), getF64(b, p + 88)});
        } else if (tag == 2) {
            // Ingredient record: code 12 bytes, record number at 12, name 256 bytes at 16. Then
            // come 62 doubles from 304 (304 + 62 × 8 = 800), followed by two more doubles at 800
            // and 808.
            Ingredient z{getStr(b, p, 12), getI32(b, p + 12), getStr(b, p + 16, 256), getF64(b, p + 800), getF64(b, p + 808), {}};
            for (int i = 0; i < 62; ++i)
                z.values.append(getF64(b, p + 304 + 8 * i));
            r.ingredients.append(z);
        } else {
            // Unit record: code 12 bytes, three 32-bit values at 12, 16 and 20, name 24 bytes at
            // 24, grams at 48 (48 + 8 = 56, the full body).
            r.units.append({getStr(b, p, 12), getI32(b, p + 12), getI32(b, p + 16), getI32(b, p + 20), getStr(b, p + 24, 24),
                            getF64(b, p + 48)});
        }
        // Steps over the body only; the tag byte was already consumed by the p++ above.
        p += sizes[tag];
    }
    return r;
}

// ---- the sample file ---------------------------------------------------------------------------

QString masterName(const TestSession &s, int pecNo)
{
    // The master's name for a record number, so the sample file carries the exact text the master
    // already holds.
    return s.scalar(QStringLiteral("SELECT Name FROM Zmst WHERE PecNo = ?"), {pecNo}).toString();
}

// One value per catalogue column, in VTCatalogue::columns() order, read one query per column.
// Tests compare this list directly with file values and food values.
QList<double> masterValues(const TestSession &s, int pecNo)
{
    QList<double> v;
    for (const QString &c : VTCatalogue::columns())
        v.append(s.scalar(QStringLiteral("SELECT %1 FROM Zmst WHERE PecNo = ?").arg(c), {pecNo}).toDouble());
    return v;
}

// Two foods the master knows (numbers 1 and 2, carried under other record numbers) and a new one.
FoodFile sampleFile(const TestSession &s)
{
    FoodFile f;
    // The double quotes check that text passes through unchanged, and that export turns them into
    // underscores in the file name.
    f.name = QStringLiteral("鶏の\"から揚げ\"");
    // The CRLF and the non-ASCII degree sign must survive both import and export byte for byte.
    f.memo = QStringLiteral("下味をつけて、\r\n170℃で揚げる。");
    f.servings = 4;
    f.base = 250;
    // 61 distinct values (0.5, 1.5, … 60.5) for the new ingredient; importsPublishedLayout expects
    // them in the master row it creates.
    QList<double> fresh;
    for (int i = 0; i < 61; ++i)
        fresh.append(i + 0.5);
    // Record numbers 9001 to 9003 are not master numbers. importsPublishedLayout expects the 01001
    // and 01002 lines to point at master numbers 1 and 2, and the 99001 line at a newly added
    // number. The second ingredient has a refuse share of 20.
    f.ingredients = {{QStringLiteral("01001"), 9001, masterName(s, 1), 0, 0, masterValues(s, 1)},
                     {QStringLiteral("99001"), 9002, QStringLiteral("特製だれ「甘口」"), 20, 0, fresh},
                     {QStringLiteral("01002"), 9003, masterName(s, 2), 0, 0, masterValues(s, 2)}};
    // Units are tied to their ingredient by code and record number. The 99001 ingredient brings 18
    // g for 大さじ, which importsPublishedLayout expects in tan_m under the new number.
    f.units = {{QStringLiteral("01001"), 9001, 1, 1, QStringLiteral("g"), 1},
               {QStringLiteral("01001"), 9001, 2, 2, QStringLiteral("kg"), 1000},
               {QStringLiteral("99001"), 9002, 1, 1, QStringLiteral("g"), 1},
               {QStringLiteral("99001"), 9002, 2, 2, QStringLiteral("kg"), 1000},
               {QStringLiteral("99001"), 9002, 3, 3, QStringLiteral("大さじ"), 18},
               {QStringLiteral("01002"), 9003, 1, 1, QStringLiteral("g"), 1}};
    // Fields in order: sort, record number, code, name, net, prepare. In the second line, prepare
    // 45 is net 36 / (1 − 20/100).
    f.lines = {{0, 9001, QStringLiteral("01001"), masterName(s, 1), 100, 100},
               {1, 9002, QStringLiteral("99001"), QStringLiteral("特製だれ「甘口」"), 36, 45},
               {2, 9003, QStringLiteral("01002"), masterName(s, 2), 30.5, 30.5}};
    return f;
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    // A short write ends the whole test run, so no test ever reads a partly written file.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Everything an import may touch.
QStringList snapshot(const TestSession &s)
{
    QStringList all;
    // Each query has a fixed ORDER BY, or reads a work table written by an import, so two
    // snapshots are equal exactly when none of these tables has changed.
    for (const char *sql : {"SELECT * FROM Ry_Lib ORDER BY Code", "SELECT * FROM Ry_Lib_s ORDER BY Ry, sort_no",
                            "SELECT PecNo, Code, Name, Ene, Ref FROM Zmst ORDER BY PecNo", "SELECT * FROM tan_m ORDER BY PecNo, tan_cd",
                            "SELECT * FROM FileIn_Ry_Lib", "SELECT * FROM FileIn_Ry_Lib_s", "SELECT Z_Code, PecNo FROM inportZmst",
                            "SELECT * FROM inporttan_m"})
        all.append(s.rows(QString::fromLatin1(sql)));
    return all;
}

TKyoRyFileImport importer(FoodLibSession &s)
{
    // The callback captures the application pointer, so the session must outlive the importer and
    // every LoadFile call.
    TVortana *app = s.app();
    return TKyoRyFileImport(s.lib(), [app] { return app->NewPecNo(); });
}

} // namespace

class TestFoodFile : public QObject
{
    Q_OBJECT
private slots:
    void importsPublishedLayout();
    void exportWritesPublishedLayout();
    void dishFileBecomesFood();
    void sameFileTwiceAddsIngredientsOnce();
    void refusedFilesChangeNothing_data();
    void refusedFilesChangeNothing();
    void failedPasteTakesIngredientsBack();
    void longNamesAreCutAtCharacterBoundary();
};

void TestFoodFile::importsPublishedLayout()
{
    FoodLibSession s;
    QTemporaryDir dir;
    TVTFile *folder = s.lib()->CreateNewFolder(s.lib()->Root());
    const int zmstBefore = s.scalar(QStringLiteral("SELECT count(*) FROM Zmst")).toInt();
    // The new ingredient is expected to take the number just above the current maximum.
    const int newPecNo = s.app()->MaxPecNo() + 1;
    const QString path = writeFile(dir, QStringLiteral("a.VTF"), sampleFile(s).bytes());
    TKyoRyFileImport imp = importer(s);
    // The cast yields null both when LoadFile fails and when it returns an item that is not a
    // food; lastError explains the first case.
    auto *food = dynamic_cast<TKyoRyouriFile *>(imp.LoadFile(path, folder));
    QVERIFY2(food, qPrintable(imp.lastError()));
    QCOMPARE(food->FileType(), ftKyoCook);
    QCOMPARE(food->Folder(), folder);
    QCOMPARE(food->FileName(), QStringLiteral("鶏の\"から揚げ\""));
    QCOMPARE(food->Servings(), 4);
    QCOMPARE(food->BaseWeight, 250.0);
    QCOMPARE(food->Memo(), QStringLiteral("下味をつけて、\r\n170℃で揚げる。"));
    QVERIFY(s.lib()->SerchItem(food));
    // An import must not leave a transaction open on the session's connection.
    QVERIFY(!s.con()->inTransaction());

    // Lines in grams, pointing at the master's foods and at the one added.
    TRyData lines;
    QVERIFY(food->LoadLines(lines));
    QCOMPARE(lines.Count(), 3);
    // Lines keep file order; only the second one points at the newly added ingredient.
    const QList<int> pecNos = {1, newPecNo, 2};
    const QList<double> net = {100, 36, 30.5}, prepare = {100, 45, 30.5};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(lines.Get(i)->PecNo, pecNos[i]);
        // Every sample line is in unit 1, the gram unit the sample carries for each ingredient.
        QCOMPARE(lines.Get(i)->Tanni, 1);
        QCOMPARE(lines.Get(i)->Syoumi, net[i]);
        QCOMPARE(lines.Get(i)->Junbi, prepare[i]);
    }
    QCOMPARE(lines.Get(1)->Name, QStringLiteral("特製だれ「甘口」"));
    QCOMPARE(lines.Get(1)->Haiki, 20.0);
    // Only the 99001 ingredient is unknown to the master, so exactly one row is added.
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM Zmst")).toInt(), zmstBefore + 1);
    QCOMPARE(s.rows(QStringLiteral("SELECT tan_cd, tan, jyuuryou FROM tan_m WHERE PecNo = %1 ORDER BY tan_cd").arg(newPecNo)),
             QStringList({QStringLiteral("1|g|1"), QStringLiteral("2|kg|1000"), QStringLiteral("3|大さじ|18")}));

    // Per serving, from the master's values: (100 g x food 1 + 36 g x new + 30.5 g x food 2) / 100 / 4.
    const QList<double> v1 = masterValues(s, 1), v2 = masterValues(s, 2), vn = masterValues(s, newPecNo);
    const QStringList cols = VTCatalogue::columns();
    for (int i = 0; i < cols.size(); ++i) {
        QCOMPARE(vn[i], i + 0.5);
        const double expected = (100 * v1[i] + 36 * vn[i] + 30.5 * v2[i]) / 100 / 4;
        // Relative tolerance with a floor of 1. For example, an expected value of 0.3 is compared
        // within 1e-9, and 5000 within 5e-6.
        QVERIFY2(std::abs(food->Get(cols[i]) - expected) <= 1e-9 * std::max(1.0, expected), qPrintable(cols[i]));
    }
}

void TestFoodFile::exportWritesPublishedLayout()
{
    FoodLibSession s;
    QTemporaryDir dir;
    const FoodFile in = sampleFile(s);
    TKyoRyFileImport imp = importer(s);
    auto *food = dynamic_cast<TKyoRyouriFile *>(imp.LoadFile(writeFile(dir, QStringLiteral("in.VTF"), in.bytes()), nullptr));
    QVERIFY(food);
    // The ingredient the import added has the highest number in Zmst.
    const int newPecNo = s.scalar(QStringLiteral("SELECT max(PecNo) FROM Zmst")).toInt();
    QDir().mkpath(dir.filePath(QStringLiteral("out")));
    QString path;
    QVERIFY2(food->FileExport(dir.filePath(QStringLiteral("out")), &path), qPrintable(food->lastError()));
    // The food name becomes the file name with its double quotes turned into underscores.
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("鶏の_から揚げ_.VTF"));
    // The output folder holds the one exported file and nothing else.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const ReadBack r = readBack(f.readAll());
    QVERIFY(r.ok);
    QCOMPARE(r.header, QByteArray("VTB\x03\x01\x01\x08", 7));
    // One header, three lines, three ingredients and seven units, in that order.
    QCOMPARE(r.tags, (QList<int>{0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3}));
    QCOMPARE(r.code, food->FileCode());
    QCOMPARE(r.name, in.name);
    QCOMPARE(r.memo, in.memo);
    QCOMPARE(r.servings, 4);
    QCOMPARE(r.base, 250.0);
    QCOMPARE(r.lines.size(), 3);
    const QList<int> pecNos = {1, newPecNo, 2};
    for (int i = 0; i < 3; ++i) {
        // Sort numbers are written as 0, 1 and 2 in line order.
        QCOMPARE(int(r.lines[i].sort), i);
        QCOMPARE(r.lines[i].pecNo, pecNos[i]);
        QCOMPARE(r.lines[i].code, in.lines[i].code);
        QCOMPARE(r.lines[i].name, in.lines[i].name);
        QCOMPARE(r.lines[i].net, in.lines[i].net);
    }
    // The amount to prepare is recomputed from the net grams: 36 / 0.8.
    QCOMPARE(r.lines[1].prepare, 45.0);
    QCOMPARE(r.ingredients.size(), 3);
    // Ingredients are not written in line order: the added one comes third here, although its line
    // is second.
    QCOMPARE(r.ingredients[2].pecNo, newPecNo);
    QCOMPARE(r.ingredients[2].name, QStringLiteral("特製だれ「甘口」"));
    QCOMPARE(r.ingredients[2].code, QStringLiteral("99001"));
    QCOMPARE(r.ingredients[2].ref, 20.0);
    // The 61 values come back unchanged, and the 62nd slot of the record is written as zero.
    QCOMPARE(r.ingredients[2].values.mid(0, 61), in.ingredients[1].values);
    QCOMPARE(r.ingredients[2].values[61], 0.0);
    QCOMPARE(r.ingredients[0].values.mid(0, 61), masterValues(s, 1));
    // Every unit of the three ingredients: the master has gram and kilogram for 1 and 2.
    QCOMPARE(r.units.size(), 7);
    QCOMPARE(r.units[6].name, QStringLiteral("大さじ"));
    QCOMPARE(r.units[6].pecNo, newPecNo);
    QCOMPARE(r.units[6].grams, 18.0);

    // A second export of the same food takes the next free name.
    QVERIFY(food->FileExport(dir.filePath(QStringLiteral("out")), &path));
    // The first export's file still exists, so a suffix 1 is added before the extension.
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("鶏の_から揚げ_1.VTF"));
}

void TestFoodFile::dishFileBecomesFood()
{
    FoodLibSession s;
    QTemporaryDir dir;
    FoodFile f = sampleFile(s);
    // Type 4 is the byte that a dish export carries (see dishOfBaseEdition). Here it is imported
    // as a food all the same.
    f.type = 4;
    TKyoRyFileImport imp = importer(s);
    TVTFile *food = imp.LoadFile(writeFile(dir, QStringLiteral("a.VTR"), f.bytes()), nullptr);
    QVERIFY2(food, qPrintable(imp.lastError()));
    QCOMPARE(food->FileType(), ftKyoCook);
    // The stored row gets type 8, the type that sameFileTwiceAddsIngredientsOnce counts for
    // imported foods.
    QCOMPARE(s.scalar(QStringLiteral("SELECT Type FROM Ry_Lib WHERE Code = ?"), {food->FileCode()}).toInt(), 8);
}

void TestFoodFile::sameFileTwiceAddsIngredientsOnce()
{
    FoodLibSession s;
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("a.VTF"), sampleFile(s).bytes());
    const int zmstBefore = s.scalar(QStringLiteral("SELECT count(*) FROM Zmst")).toInt();
    TKyoRyFileImport imp = importer(s);
    TVTFile *a = imp.LoadFile(path, nullptr);
    // The same file is loaded twice through one importer, and each load must give its own library
    // item.
    TVTFile *b = imp.LoadFile(path, nullptr);
    QVERIFY(a && b && a != b);
    // The second import finds the ingredient the first one added, and does not add it again.
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM Zmst")).toInt(), zmstBefore + 1);
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM Ry_Lib WHERE Type = 8")).toInt(), 2);
    // Both foods' lines point at the same record numbers, in the same order.
    QCOMPARE(s.rows(QStringLiteral("SELECT PecNo FROM Ry_Lib_s WHERE Ry = %1 ORDER BY sort_no").arg(a->FileCode())),
             s.rows(QStringLiteral("SELECT PecNo FROM Ry_Lib_s WHERE Ry = %1 ORDER BY sort_no").arg(b->FileCode())));
}

void TestFoodFile::refusedFilesChangeNothing_data()
{
    QTest::addColumn<QString>("damage");
    // Id passed to VTMessages::text. Rows expect 49 for the older version, 50 for both newer
    // versions, and 41 for everything else.
    QTest::addColumn<int>("message");
    QTest::newRow("last record cut short") << QStringLiteral("truncate") << 41;
    QTest::newRow("header cut short") << QStringLiteral("header") << 41;
    QTest::newRow("empty file") << QStringLiteral("empty") << 41;
    QTest::newRow("random bytes") << QStringLiteral("random") << 41;
    QTest::newRow("random body after a good header") << QStringLiteral("random-body") << 41;
    // The version strings are parsed by position below: "v3.2" gives major 3 and minor 2, "v4.0"
    // gives major 4 and minor 0.
    QTest::newRow("older version") << QStringLiteral("v3.0") << 49;
    QTest::newRow("newer version") << QStringLiteral("v3.2") << 50;
    QTest::newRow("much newer version") << QStringLiteral("v4.0") << 50;
    QTest::newRow("set menu file") << QStringLiteral("type7") << 41;
    QTest::newRow("other program") << QStringLiteral("program") << 41;
    QTest::newRow("line without its ingredient") << QStringLiteral("orphan-line") << 41;
    QTest::newRow("unit carried twice") << QStringLiteral("duplicate-unit") << 41;
    QTest::newRow("unit weighing nothing") << QStringLiteral("zero-unit") << 41;
    QTest::newRow("amount not a number") << QStringLiteral("nan") << 41;
    QTest::newRow("no servings") << QStringLiteral("servings:0") << 41;
    QTest::newRow("negative servings") << QStringLiteral("servings:-1") << 41;
    // INT_MIN, so negation or subtraction on servings cannot turn it into a valid count.
    QTest::newRow("lowest servings") << QStringLiteral("servings:-2147483648") << 41;
    QTest::newRow("no base weight") << QStringLiteral("base:0") << 41;
    QTest::newRow("negative base weight") << QStringLiteral("base:-1") << 41;
    QTest::newRow("negative amount") << QStringLiteral("net:-1") << 41;
    // 1e308 is a finite double, and scaling it by any factor above about 1.8 overflows to
    // infinity.
    QTest::newRow("amount beyond any figure") << QStringLiteral("net:1e308") << 41;
    QTest::newRow("amount far below zero") << QStringLiteral("net:-1e308") << 41;
    QTest::newRow("header only") << QStringLiteral("header-only") << 41;
}

void TestFoodFile::refusedFilesChangeNothing()
{
    QFETCH(QString, damage);
    QFETCH(int, message);
    FoodLibSession s;
    QTemporaryDir dir;
    // A previous import's rows stay in the work tables: a refused file must not clear them either.
    TKyoRyFileImport imp = importer(s);
    // A good import first fills the work tables, so the snapshot below also proves that a refused
    // file leaves those rows in place.
    QVERIFY(imp.LoadFile(writeFile(dir, QStringLiteral("ok.VTF"), sampleFile(s).bytes()), nullptr));

    FoodFile f = sampleFile(s);
    QByteArray bytes = f.bytes();
    // A fixed seed makes the random bytes the same on every run, so a failure can be reproduced.
    QRandomGenerator rng(4711);
    if (damage == QStringLiteral("truncate")) {
        // One byte short makes the last record's body run past the end of the file.
        bytes.chop(1);
    } else if (damage == QStringLiteral("header")) {
        // Five bytes, fewer than the 7-byte header.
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
        body[0] = 1; // a line record that the random rest cannot complete into a valid food
        // The first 7 bytes of a valid file are kept, so only the records are random.
        bytes = bytes.left(7) + body;
    } else if (damage.startsWith(u'v')) {
        // Takes the digit after 'v' as major and the digit after the dot as minor; only single
        // digits are handled.
        f.major = quint8(damage.mid(1, 1).toInt());
        f.minor = quint8(damage.mid(3, 1).toInt());
        bytes = f.bytes();
    } else if (damage == QStringLiteral("type7")) {
        f.type = 7;
        bytes = f.bytes();
    } else if (damage == QStringLiteral("program")) {
        f.program = "XYZ";
        bytes = f.bytes();
    } else if (damage == QStringLiteral("orphan-line")) {
        // A line with record number 4242, which no ingredient or unit in the file carries.
        f.lines.append({3, 4242, QStringLiteral("01003"), QStringLiteral("x"), 1, 1});
        bytes = f.bytes();
    } else if (damage == QStringLiteral("duplicate-unit")) {
        // An exact second copy of the first unit record.
        f.units.append(f.units.first());
        bytes = f.bytes();
    } else if (damage == QStringLiteral("zero-unit")) {
        // Index 4 is the 大さじ unit of the 99001 ingredient.
        f.units[4].grams = 0;
        bytes = f.bytes();
    } else if (damage == QStringLiteral("nan")) {
        f.lines[0].net = std::numeric_limits<double>::quiet_NaN();
        bytes = f.bytes();
    } else if (damage.startsWith(QStringLiteral("servings:"))) {
        // The text after "servings:"; for example "-2147483648" gives INT_MIN.
        f.servings = damage.mid(9).toInt();
        bytes = f.bytes();
    } else if (damage.startsWith(QStringLiteral("base:"))) {
        f.base = damage.mid(5).toDouble();
        bytes = f.bytes();
    } else if (damage.startsWith(QStringLiteral("net:"))) {
        f.lines[0].net = damage.mid(4).toDouble();
        bytes = f.bytes();
    } else if (damage == QStringLiteral("header-only")) {
        // A valid header with no records after it.
        bytes = f.bytes().left(7);
    }
    const QString path = writeFile(dir, QStringLiteral("bad.VTF"), bytes);
    // Taken after the bad file is written and the first import is done, so the only change it can
    // show is one made by the refused load.
    const QStringList before = snapshot(s);
    const int items = s.lib()->FileCnt();
    // The load must return null, name the expected message, fill lastError, and leave the tables,
    // the item count, the unsaved items and the transaction state untouched.
    QCOMPARE(imp.LoadFile(path, nullptr), nullptr);
    QCOMPARE(imp.lastMessage(), VTMessages::text(message));
    QVERIFY(!imp.lastError().isEmpty());
    QCOMPARE(snapshot(s), before);
    QCOMPARE(s.lib()->FileCnt(), items);
    QCOMPARE(s.lib()->UnsavedItems()->Count(), 0);
    QVERIFY(!s.con()->inTransaction());
}

void TestFoodFile::failedPasteTakesIngredientsBack()
{
    FoodLibSession s;
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("a.VTF"), sampleFile(s).bytes());
    // A temporary trigger aborts every insert into Ry_Lib_s, so the import fails while it stores
    // lines. Anything it added before that point must be undone.
    s.exec(QStringLiteral("CREATE TEMP TRIGGER no_lines BEFORE INSERT ON Ry_Lib_s BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const QStringList before = snapshot(s);
    TKyoRyFileImport imp = importer(s);
    QCOMPARE(imp.LoadFile(path, nullptr), nullptr);
    // This failure comes from the database, not from the file's content, so no file message is
    // set.
    QVERIFY(imp.lastMessage().isEmpty());
    QCOMPARE(snapshot(s), before);
    // The library still holds only the one item it had before the load.
    QCOMPARE(s.lib()->FileCnt(), 1);
    QVERIFY(!s.con()->inTransaction());
}

void TestFoodFile::longNamesAreCutAtCharacterBoundary()
{
    FoodLibSession s;
    QTemporaryDir dir;
    // 2 + 19 x 2 = 40 bytes fit the 41 bytes before the terminator; the 20th kanji would not.
    const QString name = QStringLiteral("ab") + QString(25, QChar(0x6F22));
    TKyoRyouriFile *food = s.newFood(name, {s.line(1, 10)});
    food->setMemo(QString(40000, QChar(0x3042))); // 80000 bytes for a 65535-byte field
    TRyData lines;
    food->LoadLines(lines);
    // Saves servings 1 and base 100 so the food's header row is complete before export.
    QVERIFY(food->SaveLines(lines, QStringLiteral("1"), QStringLiteral("100")));
    QString path;
    QVERIFY(food->FileExport(dir.path(), &path));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const ReadBack r = readBack(f.readAll());
    QVERIFY(r.ok);
    QCOMPARE(r.name, QStringLiteral("ab") + QString(19, QChar(0x6F22)));
    // 32767 × 2 = 65534 bytes, the most whole two-byte characters within 65535 bytes.
    QCOMPARE(r.memo, QString(32767, QChar(0x3042)));
    // The file imports again with the cut name.
    TKyoRyFileImport imp = importer(s);
    // The cut name and memo must still import cleanly.
    TVTFile *back = imp.LoadFile(path, nullptr);
    QVERIFY(back);
    QCOMPARE(back->FileName(), r.name);
}

QTEST_GUILESS_MAIN(TestFoodFile)
#include "tst_foodfile.moc"
