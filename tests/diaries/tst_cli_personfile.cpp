// Person files (".VTP"): a file built here from the published byte layout, with its diary, is
// imported through the command line with every field; the program's export is read back here field
// by field; damaged files are refused and change nothing; a name with quotes survives every step.

#include "CliRunner.h"

#include "core/Cp932Codec.h"
#include "core/VTConnection.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Builds a person file in memory from a fixed byte layout, feeds it to the command-line program,
// and checks the program's JSON output, its exported file and row counts in its databases.
// PersonFile::bytes writes the file, while records() and the get* readers take an exported file
// apart again. Data owns one temporary data folder that every test shares. Slots run in
// declaration order: importTakesEveryField stores the person and diary codes that the export and
// copy tests reuse. The damaged-file tests snapshot table counts before and after a refused import
// and require them to match.
const QString kPerson = QStringLiteral("山田'花子\";様");
const QString kDiary = QStringLiteral("食事'記録\";");
// Shared by the first line and the first ingredient, so both carry the same name for code 01088.
const QString kRiceName = QStringLiteral("こめ　［水稲めし］　精白米　うるち米");

// Each put* writes little-endian at a byte offset into a buffer already zero-filled at its final
// size; nothing grows the buffer, so offset plus width must stay inside it.
void putI16(QByteArray &b, int off, qint16 v) { qToLittleEndian<qint16>(v, b.data() + off); }
void putI32(QByteArray &b, int off, qint32 v) { qToLittleEndian<qint32>(v, b.data() + off); }
void putF32(QByteArray &b, int off, float v) { qToLittleEndian<float>(v, b.data() + off); }
// A double goes through its 64-bit pattern, copied bit for bit, so NaN and infinity reach the file
// unchanged, as the damaged-file rows need.
void putF64(QByteArray &b, int off, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    qToLittleEndian<quint64>(bits, b.data() + off);
}
// Writes UTF-16 code units with no terminator; the terminator and padding are the zeros already in
// the buffer, so the string must be shorter than its field. For example, "Ene" takes 6 of its 12
// bytes and leaves the rest zero.
void putUtf16(QByteArray &b, int off, const QString &s)
{
    for (qsizetype i = 0; i < s.size(); ++i)
        qToLittleEndian<quint16>(s.at(i).unicode(), b.data() + off + 2 * i);
}
// Copies the CP932 bytes without a terminator, again relying on the zero-filled field; the encoded
// byte length, not the character count, must fit the field.
void putCp932(QByteArray &b, int off, const QString &s)
{
    const QByteArray e = Cp932Codec::encode(s);
    std::memcpy(b.data() + off, e.constData(), size_t(e.size()));
}
// The get* readers mirror the put* writers and check no bounds, so the caller must pass an offset
// the record holds; records() guarantees each record has its full size.
qint16 getI16(const QByteArray &b, qsizetype off) { return qFromLittleEndian<qint16>(b.constData() + off); }
qint32 getI32(const QByteArray &b, qsizetype off) { return qFromLittleEndian<qint32>(b.constData() + off); }
float getF32(const QByteArray &b, qsizetype off) { return qFromLittleEndian<float>(b.constData() + off); }
double getF64(const QByteArray &b, qsizetype off)
{
    // Reads the raw 64 bits and reinterprets them, the reverse of putF64.
    const quint64 bits = qFromLittleEndian<quint64>(b.constData() + off);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}
// True only when all n bytes from off exist and are zero; near the end mid() returns fewer bytes,
// and then the count falls short of n.
bool zeros(const QByteArray &b, qsizetype off, qsizetype n) { return b.mid(off, n).count('\0') == n; }
// Returns the text before the first zero code unit, or "<bad field>" when the field has no
// terminator or something nonzero follows it, so a value that merely starts right still fails the
// comparison.
QString getUtf16(const QByteArray &b, qsizetype off, int size)
{
    QString s;
    qsizetype i = 0;
    // Steps one code unit at a time; i + 1 < size keeps both bytes of the unit inside the field.
    for (; i + 1 < size; i += 2) {
        const char16_t u = qFromLittleEndian<quint16>(b.constData() + off + i);
        if (u == 0)
            break;
        s.append(QChar(u));
    }
    // After the loop i is the offset of the terminator, and reaching the end means none was found.
    // For "Ene" in a 12-byte field, i is 6 and bytes 6 to 11 must all be zero.
    if (i + 1 >= size || !zeros(b, off + i, size - i))
        return QStringLiteral("<bad field>");
    return s;
}
// Same rule for a CP932 field: a zero byte must exist and every byte after it must be zero; only
// the bytes before it are decoded.
QString getCp932(const QByteArray &b, qsizetype off, int size)
{
    const QByteArray f = b.mid(off, size);
    const qsizetype nul = f.indexOf('\0');
    if (nul < 0 || f.mid(nul).count('\0') != f.size() - nul)
        return QStringLiteral("<bad field>");
    return Cp932Codec::decode(f.left(nul));
}
// Counts days from 1899-12-30, so 1899-12-31 gives 1 and earlier dates give negative numbers; the
// file stores every date as this count in a double.
double serial(const QDate &d) { return double(QDate(1899, 12, 30).daysTo(d)); }

struct Day { qint32 ko; QDate day; };
struct Dish { qint32 ko, sort, ry, meal; QString name; qint32 ninzu; QString memo; };
// sort is 16-bit because the line record holds it in two bytes at offset 16, followed by two zero
// bytes that the export test checks.
struct Line { qint32 ko, ry, meal; qint16 sort; qint32 pecNo; QString code, name; double net, prepare; };
// ref and wca go to offsets 800 and 808, the last 16 bytes of the 824-byte ingredient record.
struct Ingredient { QString code; qint32 pecNo; QString name; double ref, wca; };

// The person file as the published layout has it, written byte by byte.
struct PersonFile
{
    // Written as the seventh header byte; the export header ends in 5, and the damaged rows show
    // that 7 is refused.
    quint8 type = 5;
    qint32 code = 901;
    QString name = kPerson;
    // Personal values: distinct numbers in every field.
    bool userOriginal = true;
    float age = 34.5f;
    quint8 sex = 1, mens = 1, preg = 2, activityLevel = 3;
    double tall = 158.5, weight = 52.25, goalWeight = 50.5, bms = 21.7, incWeight = 0.25, storeUp = 15.5, activity = 1.75;
    QString memo = QStringLiteral("メモ'\";\n二行目");
    bool setConst = true, setBMS = true, setStoreUp = true;
    qint32 nutritionType = 2, calcType = 1, ibPercent = 90;
    // Two rows of six values; bytes() writes one 64-byte record per row, taking the name at the
    // same index of ibNames, so both lists must have the same length.
    QList<QList<double>> ib = {{1, 2, 3, 4, 5, 6}, {0.5, 0.75, 1.25, 0, 10, 12}};
    QStringList ibNames = {QStringLiteral("Ene"), QStringLiteral("Pro")};
    // Rows of two values: the first goes to offset 16 and the second to 24 of a 32-byte record.
    QList<QList<double>> is = {{7, 8}};
    QStringList isNames = {QStringLiteral("Nat")};
    // Written into the diary record and every day, dish and line record; the export test expects
    // the code the import reported instead.
    qint32 diaryCode = 77;
    QDate selectDay = QDate(2026, 3, 2);
    // Each day has exactly one dish, at the same index in dishes, and the lines follow in day
    // order. The import test relies on both when pairing them.
    QList<Day> days = {{20, QDate(2026, 3, 1)}, {21, QDate(2026, 3, 2)}};
    QList<Dish> dishes = {{20, 1, 15, 1, QStringLiteral("ごはん'\";"), 2, QStringLiteral("朝の'メモ")},
                          {21, 1, 15, 3, QStringLiteral("試験料理"), 1, QString()}};
    // The second and third lines use the same food, whose number 90002 matches the second
    // ingredient; the first uses 90001 for the rice.
    QList<Line> lines = {{20, 15, 1, 0, 90001, QStringLiteral("01088"), kRiceName, 300, 300},
                         {20, 15, 1, 1, 90002, QStringLiteral("99001"), QStringLiteral("試験食材"), 40, 50},
                         {21, 15, 3, 0, 90002, QStringLiteral("99001"), QStringLiteral("試験食材"), 12.5, 15.625}};
    // Each ingredient carries the number that the lines above refer to, so every line resolves to
    // a carried ingredient.
    QList<Ingredient> ingredients = {{QStringLiteral("01088"), 90001, kRiceName, 0, 0},
                                     {QStringLiteral("99001"), 90002, QStringLiteral("試験食材"), 20, 0}};

    // Assembles the file: a 7-byte header, then records each led by one tag byte, in rising tag
    // order except that tags 8 and 9 alternate, one pair per ingredient. Every record buffer is
    // allocated zero-filled at full size, so unset bytes stay zero.
    QByteArray bytes() const
    {
        QByteArray out("VTB");
        // Header is "VTB", three bytes, then the type; the tag of the person record follows at
        // offset 7, where records() starts reading.
        out.append(char(3)).append(char(1)).append(char(1)).append(char(type));
        // 88 bytes: the code at 0 and the UTF-16 name from 4, which leaves 84 bytes, so at most 41
        // characters plus the terminator.
        QByteArray p(88, '\0');
        putI32(p, 0, code);
        putUtf16(p, 4, name);
        out.append(char(0)).append(p);
        // The values record holds small fields up to offset 33, then the UTF-16 memo from 34 for
        // 131072 bytes, ending at 131106, then the settings up to the end at 131176.
        QByteArray d(131176, '\0');
        putI32(d, 0, code);
        // A bool cast to char is 0 or 1; the export test expects exactly 1 at each of these flag
        // bytes.
        d[4] = char(userOriginal);
        putF32(d, 8, age);
        d[12] = char(sex);
        d[13] = char(mens);
        d[14] = char(preg);
        putF64(d, 16, tall);
        putF64(d, 24, weight);
        d[32] = char(activityLevel);
        putUtf16(d, 34, memo);
        d[131106] = char(setConst);
        putI32(d, 131108, nutritionType);
        putF64(d, 131112, goalWeight);
        putI32(d, 131120, calcType);
        d[131124] = char(setBMS);
        putF64(d, 131128, bms);
        putF64(d, 131136, incWeight);
        d[131144] = char(setStoreUp);
        putF64(d, 131152, storeUp);
        putF64(d, 131160, activity);
        putI32(d, 131168, ibPercent);
        out.append(char(1)).append(d);
        for (qsizetype i = 0; i < ib.size(); ++i) {
            QByteArray r(64, '\0');
            putI32(r, 0, code);
            putUtf16(r, 4, ibNames[i]);
            // Six doubles at offsets 16 to 56, filling the record to its 64 bytes.
            for (int k = 0; k < 6; ++k)
                putF64(r, 16 + 8 * k, ib[i][k]);
            out.append(char(2)).append(r);
        }
        for (qsizetype i = 0; i < is.size(); ++i) {
            QByteArray r(32, '\0');
            putI32(r, 0, code);
            putUtf16(r, 4, isNames[i]);
            putF64(r, 16, is[i][0]);
            putF64(r, 24, is[i][1]);
            out.append(char(3)).append(r);
        }
        // Diary record: its code, the CP932 name from 4 for 42 bytes up to 46, two padding bytes,
        // and the selected day as a serial at 48.
        QByteArray di(56, '\0');
        putI32(di, 0, diaryCode);
        putCp932(di, 4, kDiary);
        putF64(di, 48, serial(selectDay));
        out.append(char(4)).append(di);
        for (const Day &k : days) {
            QByteArray r(16, '\0');
            putI32(r, 0, diaryCode);
            putI32(r, 4, k.ko);
            putF64(r, 8, serial(k.day));
            out.append(char(5)).append(r);
        }
        for (const Dish &s : dishes) {
            // 65604 bytes: five 32-bit numbers, the name at 20 for 44 bytes, the count at 64, and
            // the memo from 68 to the end, 65536 bytes.
            QByteArray r(65604, '\0');
            putI32(r, 0, diaryCode);
            putI32(r, 4, s.ko);
            putI32(r, 8, s.sort);
            putI32(r, 12, s.ry);
            putI32(r, 16, s.meal);
            putCp932(r, 20, s.name);
            putI32(r, 64, s.ninzu);
            putCp932(r, 68, s.memo);
            out.append(char(6)).append(r);
        }
        for (const Line &l : lines) {
            // 112 bytes: the food code at 24 has 6 bytes, so five characters plus terminator, and
            // the name gets 56 bytes from 30.
            QByteArray r(112, '\0');
            putI32(r, 0, diaryCode);
            putI32(r, 4, l.ko);
            putI32(r, 8, l.ry);
            putI32(r, 12, l.meal);
            putI16(r, 16, l.sort);
            putI32(r, 20, l.pecNo);
            putCp932(r, 24, l.code);
            putCp932(r, 30, l.name);
            putF64(r, 88, l.net);
            putF64(r, 96, l.prepare);
            // Always 1 here; the import test reads it back as Tanni, and the export must write 1
            // again.
            putI16(r, 104, 1);
            out.append(char(7)).append(r);
        }
        for (const Ingredient &z : ingredients) {
            // Tag-8 record: the code at 0 in 12 bytes, the number at 12, and the name from 16; its
            // tag-9 record is appended right after it.
            QByteArray r(824, '\0');
            putCp932(r, 0, z.code);
            putI32(r, 12, z.pecNo);
            putCp932(r, 16, z.name);
            putF64(r, 272, 2);
            putF64(r, 280, 1);
            putF64(r, 288, 1);
            putF64(r, 296, 101);
            putF64(r, 304, 100); // first nutrient of the catalogue
            putF64(r, 800, z.ref);
            putF64(r, 808, z.wca);
            out.append(char(8)).append(r);
            // The 56-byte tag-9 record repeats the code and number and carries the unit text "g"
            // at 24.
            QByteArray u(56, '\0');
            putCp932(u, 0, z.code);
            putI32(u, 12, z.pecNo);
            putI32(u, 16, 1);
            putI32(u, 20, 1);
            putCp932(u, 24, QStringLiteral("g"));
            putF64(u, 48, 1);
            out.append(char(9)).append(u);
        }
        return out;
    }
};

// The records of a file by tag, read with the published sizes; false for a byte that is no tag
// or a record cut short.
bool records(const QByteArray &file, QMap<int, QList<QByteArray>> *out)
{
    // Record sizes by tag, matching the buffers bytes() allocates; a tag missing from this map
    // ends the parse with false.
    const QMap<int, int> sizes{{0, 88}, {1, 131176}, {2, 64}, {3, 32}, {4, 56}, {5, 16}, {6, 65604}, {7, 112}, {8, 824}, {9, 56}};
    qsizetype pos = 7;
    while (pos < file.size()) {
        const int tag = quint8(file[pos]);
        // file.size() - pos - 1 counts the bytes after the tag, so a file ending right after a tag
        // byte has 0 and fails for every tag.
        if (!sizes.contains(tag) || file.size() - pos - 1 < sizes[tag])
            return false;
        (*out)[tag].append(file.mid(pos + 1, sizes[tag]));
        pos += 1 + sizes[tag];
    }
    return true;
}

// Owns one temporary folder holding a data folder initialised by the program; all slots share it,
// so rows added by earlier slots remain.
class Data
{
public:
    Data()
    {
        m_data = m_dir.path() + QStringLiteral("/data");
        // qFatal stops the whole run, since no slot can work without an initialised data folder.
        if (runCli({QStringLiteral("--data"), m_data, QStringLiteral("init")}).exitCode != 0)
            qFatal("init failed");
    }
    CliResult run(const QStringList &args) const
    {
        // Every call gets --json, so json() can parse the output.
        return runCli(QStringList{QStringLiteral("--data"), m_data, QStringLiteral("--json")} + args);
    }
    // Returns the parsed output whatever the exit code; a failure only logs the command and its
    // error text, and the checks that follow then fail on missing values.
    QJsonValue json(const QStringList &args) const
    {
        const CliResult r = run(args);
        if (r.exitCode != 0)
            qWarning("%s: %s", qPrintable(args.join(u' ')), r.err.constData());
        const QJsonDocument d = r.json();
        // Output that is not an array, unparsable output included, becomes an object, and
        // toArray() on that gives an empty array.
        return d.isArray() ? QJsonValue(d.array()) : QJsonValue(d.object());
    }
    // With an empty name this is the folder path with a trailing slash, which the export test
    // passes as its target.
    QString tmp(const QString &name) const { return m_dir.path() + u'/' + name; }
    QString write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(tmp(name));
        // A short write aborts the run, so no slot imports a partial file by accident; the full
        // path is returned.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(name));
        return f.fileName();
    }
    // Rows of the tables an import writes, as text, to see that nothing changed.
    QStringList state() const
    {
        // Each entry joins the first two columns with '|'; a query with one column leaves the
        // second part empty, giving entries such as "3|".
        QStringList out;
        for (const auto &[file, sql] : QList<QPair<QString, QString>>{
                 {QStringLiteral("ZMSTF.mdb"), QStringLiteral("SELECT COUNT(*), MAX(PecNo) FROM Zmst")},
                 {QStringLiteral("ZMSTF.mdb"), QStringLiteral("SELECT COUNT(*) FROM tan_m")},
                 {QStringLiteral("VTC.mdb"), QStringLiteral("SELECT COUNT(*) FROM Parson")},
                 {QStringLiteral("VTC.mdb"), QStringLiteral("SELECT COUNT(*) FROM ParsonalData")},
                 {QStringLiteral("VTC.mdb"), QStringLiteral("SELECT COUNT(*) FROM NutritionIB")},
                 {QStringLiteral("VTC.mdb"), QStringLiteral("SELECT COUNT(*) FROM Diary")},
                 {QStringLiteral("VTC.mdb"), QStringLiteral("SELECT COUNT(*) FROM D_Ko")},
                 {QStringLiteral("VTC.mdb"), QStringLiteral("SELECT COUNT(*) FROM D_Ry")},
                 {QStringLiteral("VTC.mdb"), QStringLiteral("SELECT COUNT(*) FROM D_Ry_s")}}) {
            // Each query opens its own connection with readOnly set; a failure to open or query
            // stops the run rather than yielding a snapshot that might match by chance.
            VTConnection::Options ro;
            ro.readOnly = true;
            QString err;
            auto con = VTConnection::open(m_data + u'/' + file, QString(), ro, &err);
            if (!con)
                qFatal("%s: %s", qPrintable(file), qPrintable(err));
            QSqlQuery q(con->db());
            if (!q.exec(sql) || !q.next())
                qFatal("%s", qPrintable(sql));
            out.append(q.value(0).toString() + u'|' + q.value(1).toString());
        }
        return out;
    }

private:
    QTemporaryDir m_dir;
    QString m_data;
};

} // namespace

class TestCliPersonFile : public QObject
{
    Q_OBJECT

private:
    // Created in initTestCase and used by every slot.
    std::unique_ptr<Data> m_data;
    // Set by importTakesEveryField and read by the export and copy tests, which check for nonzero
    // first; this works because QtTest runs slots in declaration order.
    int m_person = 0;
    int m_diary = 0;

private slots:
    void initTestCase() { m_data = std::make_unique<Data>(); }

    // Every field of the built file arrives: the person, its values, both lists, the diary with its
    // days, dishes and lines (in grams, on the ingredient as this database numbers it).
    void importTakesEveryField()
    {
        const PersonFile f;
        const QString path = m_data->write(QStringLiteral("built.VTP"), f.bytes());
        // One imported file gives one result object holding the new person's Code and Diary.
        const QJsonArray r = m_data->json({QStringLiteral("person"), QStringLiteral("import"), path}).toArray();
        QCOMPARE(r.size(), 1);
        m_person = r[0].toObject().value(QStringLiteral("Code")).toInt();
        m_diary = r[0].toObject().value(QStringLiteral("Diary")).toInt();
        QVERIFY(m_person && m_diary);
        const QJsonObject p = m_data->json({QStringLiteral("person"), QStringLiteral("show"), QString::number(m_person)}).toObject();
        QCOMPARE(p.value(QStringLiteral("Name")).toString(), kPerson);
        QCOMPARE(p.value(QStringLiteral("Diary")).toInt(), m_diary);
        QCOMPARE(p.value(QStringLiteral("UserOriginal")).toBool(), f.userOriginal);
        // The file holds age in 4 bytes, so the comparison is against the float widened to double;
        // 34.5 is exact in both.
        QCOMPARE(p.value(QStringLiteral("age")).toDouble(), double(f.age));
        QCOMPARE(p.value(QStringLiteral("sex")).toInt(), int(f.sex));
        QCOMPARE(p.value(QStringLiteral("mens")).toBool(), bool(f.mens));
        QCOMPARE(p.value(QStringLiteral("preg")).toInt(), int(f.preg));
        QCOMPARE(p.value(QStringLiteral("tall")).toDouble(), f.tall);
        QCOMPARE(p.value(QStringLiteral("weight")).toDouble(), f.weight);
        QCOMPARE(p.value(QStringLiteral("ActivityLevel")).toInt(), int(f.activityLevel));
        QCOMPARE(p.value(QStringLiteral("memo")).toString(), f.memo);
        QCOMPARE(p.value(QStringLiteral("SetConst")).toBool(), f.setConst);
        QCOMPARE(p.value(QStringLiteral("NutritionType")).toInt(), f.nutritionType);
        QCOMPARE(p.value(QStringLiteral("GoalWeight")).toDouble(), f.goalWeight);
        QCOMPARE(p.value(QStringLiteral("CalcType")).toInt(), f.calcType);
        QCOMPARE(p.value(QStringLiteral("SetBMS")).toBool(), f.setBMS);
        QCOMPARE(p.value(QStringLiteral("BMS")).toDouble(), f.bms);
        QCOMPARE(p.value(QStringLiteral("IncWeight")).toDouble(), f.incWeight);
        QCOMPARE(p.value(QStringLiteral("SetStoreUp")).toBool(), f.setStoreUp);
        QCOMPARE(p.value(QStringLiteral("StoreUp")).toDouble(), f.storeUp);
        QCOMPARE(p.value(QStringLiteral("Activity")).toDouble(), f.activity);
        QCOMPARE(p.value(QStringLiteral("IBPercent")).toInt(), f.ibPercent);
        const QJsonArray ib = p.value(QStringLiteral("NutritionIB")).toArray();
        QCOMPARE(ib.size(), f.ib.size());
        const QStringList ibKeys = {QStringLiteral("EAR"), QStringLiteral("RDA"), QStringLiteral("AI"), QStringLiteral("UL"),
                                    QStringLiteral("DG"), QStringLiteral("GoalUL")};
        for (qsizetype i = 0; i < ib.size(); ++i) {
            QCOMPARE(ib[i].toObject().value(QStringLiteral("Nutrition")).toString(), f.ibNames[i]);
            for (int k = 0; k < 6; ++k)
                QCOMPARE(ib[i].toObject().value(ibKeys[k]).toDouble(), f.ib[i][k]);
        }
        const QJsonArray is = p.value(QStringLiteral("NutritionIS")).toArray();
        QCOMPARE(is.size(), 1);
        QCOMPARE(is[0].toObject().value(QStringLiteral("Nutrition")).toString(), f.isNames[0]);
        QCOMPARE(is[0].toObject().value(QStringLiteral("IBase")).toDouble(), f.is[0][0]);
        QCOMPARE(is[0].toObject().value(QStringLiteral("ILimit")).toDouble(), f.is[0][1]);

        const QJsonObject d = m_data->json({QStringLiteral("diary"), QStringLiteral("show"), QString::number(m_diary)}).toObject();
        QCOMPARE(d.value(QStringLiteral("Name")).toString(), kDiary);
        QCOMPARE(d.value(QStringLiteral("Type")).toInt(), 9);
        const QJsonArray days = d.value(QStringLiteral("days")).toArray();
        QCOMPARE(days.size(), f.days.size());
        // Counts across all days and dishes: the lines shown, in order, must equal f.lines in
        // order, and the check after the loop catches missing lines.
        int lineIndex = 0;
        for (qsizetype i = 0; i < days.size(); ++i) {
            const QJsonObject day = days[i].toObject();
            QCOMPARE(day.value(QStringLiteral("Code")).toInt(), f.days[i].ko);
            QCOMPARE(day.value(QStringLiteral("Day")).toString(), f.days[i].day.toString(Qt::ISODate));
            const QJsonArray dishes = day.value(QStringLiteral("dishes")).toArray();
            QCOMPARE(dishes.size(), 1);
            const QJsonObject dish = dishes[0].toObject();
            // The dish of day i is dishes[i] of the built file, as PersonFile arranges.
            const Dish &src = f.dishes[i];
            QCOMPARE(dish.value(QStringLiteral("Code")).toInt(), src.ry);
            QCOMPARE(dish.value(QStringLiteral("Meal")).toInt(), src.meal);
            QCOMPARE(dish.value(QStringLiteral("sort_no")).toInt(), src.sort);
            QCOMPARE(dish.value(QStringLiteral("Name")).toString(), src.name);
            QCOMPARE(dish.value(QStringLiteral("Ninzu")).toInt(), src.ninzu);
            QCOMPARE(dish.value(QStringLiteral("Rymemo")).toString(), src.memo);
            for (const QJsonValue &lv : dish.value(QStringLiteral("lines")).toArray()) {
                const QJsonObject l = lv.toObject();
                const Line &sl = f.lines[lineIndex++];
                QCOMPARE(l.value(QStringLiteral("sort_no")).toInt(), int(sl.sort));
                QCOMPARE(l.value(QStringLiteral("Z_Code")).toString(), sl.code);
                QCOMPARE(l.value(QStringLiteral("Syoumi")).toDouble(), sl.net);
                QCOMPARE(l.value(QStringLiteral("Junbi")).toDouble(), sl.prepare);
                QCOMPARE(l.value(QStringLiteral("Tanni")).toInt(), 1);
                // The rice of the master is taken as it is; the unknown food gets a number of its own.
                if (sl.code == QStringLiteral("01088"))
                    QVERIFY(l.value(QStringLiteral("PecNo")).toInt() < 90000);
            }
        }
        QCOMPARE(lineIndex, int(f.lines.size()));
    }

    // The program's export, read back by the layout alone.
    void exportReadsBackFieldByField()
    {
        // Needs the person from the import test; QVERIFY stops this slot if that test left it
        // zero.
        QVERIFY(m_person);
        const PersonFile f;
        const QJsonArray r = m_data->json({QStringLiteral("person"), QStringLiteral("export"), QString::number(m_person),
                                           QStringLiteral("--to"), m_data->tmp(QString())})
                                 .toArray();
        QCOMPARE(r.size(), 1);
        // The export reports the path of the file it wrote in the given folder.
        QFile file(r[0].toObject().value(QStringLiteral("file")).toString());
        QVERIFY(file.fileName().endsWith(QStringLiteral(".VTP")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray b = file.readAll();
        // The first 7 bytes must equal the header bytes() writes with type 5.
        QCOMPARE(b.left(7), QByteArray("VTB\x03\x01\x01\x05", 7));
        QMap<int, QList<QByteArray>> rec;
        QVERIFY(records(b, &rec));
        QCOMPARE(rec[0].size(), 1);
        QCOMPARE(getI32(rec[0][0], 0), m_person);
        // 84 is the 88-byte record minus its 4-byte code.
        QCOMPARE(getUtf16(rec[0][0], 4, 84), kPerson);
        QCOMPARE(rec[1].size(), 1);
        const QByteArray &d = rec[1][0];
        QCOMPARE(getI32(d, 0), m_person);
        // Flags must be exactly 1, not just any nonzero byte.
        QCOMPARE(int(d[4]), 1);
        QCOMPARE(getF32(d, 8), f.age);
        QCOMPARE(quint8(d[12]), f.sex);
        QCOMPARE(quint8(d[13]), f.mens);
        QCOMPARE(quint8(d[14]), f.preg);
        QCOMPARE(getF64(d, 16), f.tall);
        QCOMPARE(getF64(d, 24), f.weight);
        QCOMPARE(quint8(d[32]), f.activityLevel);
        // 131072 bytes from offset 34, so the memo with its newline and quotes must come back with
        // its terminator inside that span.
        QCOMPARE(getUtf16(d, 34, 131072), f.memo);
        QCOMPARE(int(d[131106]), 1);
        QCOMPARE(getI32(d, 131108), f.nutritionType);
        QCOMPARE(getF64(d, 131112), f.goalWeight);
        QCOMPARE(getI32(d, 131120), f.calcType);
        QCOMPARE(int(d[131124]), 1);
        QCOMPARE(getF64(d, 131128), f.bms);
        QCOMPARE(getF64(d, 131136), f.incWeight);
        QCOMPARE(int(d[131144]), 1);
        QCOMPARE(getF64(d, 131152), f.storeUp);
        QCOMPARE(getF64(d, 131160), f.activity);
        QCOMPARE(getI32(d, 131168), f.ibPercent);
        // Unnamed bytes are zero.
        QVERIFY(zeros(d, 5, 3) && zeros(d, 15, 1) && zeros(d, 33, 1) && zeros(d, 131107, 1) && zeros(d, 131125, 3)
                && zeros(d, 131145, 7) && zeros(d, 131172, 4));
        QCOMPARE(rec[2].size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(getI32(rec[2][i], 0), m_person);
            // The name field runs from 4 to 15, before the first double at 16.
            QCOMPARE(getUtf16(rec[2][i], 4, 12), f.ibNames[i]);
            for (int k = 0; k < 6; ++k)
                QCOMPARE(getF64(rec[2][i], 16 + 8 * k), f.ib[i][k]);
        }
        QCOMPARE(rec[3].size(), 1);
        QCOMPARE(getUtf16(rec[3][0], 4, 12), f.isNames[0]);
        QCOMPARE(getF64(rec[3][0], 16), f.is[0][0]);
        QCOMPARE(getF64(rec[3][0], 24), f.is[0][1]);
        QCOMPARE(rec[4].size(), 1);
        QCOMPARE(getI32(rec[4][0], 0), m_diary);
        // 42 bytes from 4 end at 46; the two bytes up to the double at 48 must be zero.
        QCOMPARE(getCp932(rec[4][0], 4, 42), kDiary);
        QVERIFY(zeros(rec[4][0], 46, 2));
        QCOMPARE(getF64(rec[4][0], 48), serial(f.selectDay));
        QCOMPARE(rec[5].size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(getI32(rec[5][i], 0), m_diary);
            QCOMPARE(getI32(rec[5][i], 4), f.days[i].ko);
            QCOMPARE(getF64(rec[5][i], 8), serial(f.days[i].day));
        }
        QCOMPARE(rec[6].size(), 2);
        for (int i = 0; i < 2; ++i) {
            const QByteArray &s = rec[6][i];
            QCOMPARE(getI32(s, 0), m_diary);
            QCOMPARE(getI32(s, 4), f.dishes[i].ko);
            QCOMPARE(getI32(s, 8), f.dishes[i].sort);
            QCOMPARE(getI32(s, 12), f.dishes[i].ry);
            QCOMPARE(getI32(s, 16), f.dishes[i].meal);
            QCOMPARE(getCp932(s, 20, 44), f.dishes[i].name);
            QCOMPARE(getI32(s, 64), f.dishes[i].ninzu);
            QCOMPARE(getCp932(s, 68, 65536), f.dishes[i].memo);
        }
        QCOMPARE(rec[7].size(), 3);
        // The export may renumber foods, so a line's number is only required to appear at offset
        // 12 of some exported tag-8 record.
        QSet<qint32> carried;
        for (const QByteArray &z : rec[8])
            carried.insert(getI32(z, 12));
        for (int i = 0; i < 3; ++i) {
            const QByteArray &l = rec[7][i];
            const Line &sl = f.lines[i];
            QCOMPARE(getI32(l, 0), m_diary);
            QCOMPARE(getI32(l, 4), sl.ko);
            QCOMPARE(getI32(l, 8), sl.ry);
            QCOMPARE(getI32(l, 12), sl.meal);
            QCOMPARE(getI16(l, 16), sl.sort);
            QVERIFY(zeros(l, 18, 2));
            QVERIFY(carried.contains(getI32(l, 20)));
            QCOMPARE(getCp932(l, 24, 6), sl.code);
            QCOMPARE(getCp932(l, 30, 56), sl.name);
            QVERIFY(zeros(l, 86, 2));
            QCOMPARE(getF64(l, 88), sl.net);
            QCOMPARE(getF64(l, 96), sl.prepare);
            QCOMPARE(getI16(l, 104), qint16(1));
            QVERIFY(zeros(l, 106, 6));
        }
        QCOMPARE(rec[8].size(), 2);
        // At least one tag-9 record per ingredient; more are allowed.
        QVERIFY(rec[9].size() >= 2);
        // The exported file imports again as the same person.
        const QJsonArray again = m_data->json({QStringLiteral("person"), QStringLiteral("import"), file.fileName()}).toArray();
        QCOMPARE(again.size(), 1);
        const int second = again[0].toObject().value(QStringLiteral("Code")).toInt();
        // Drops Code, Diary and Mk_Date, which differ for a new person; every other shown field,
        // the two lists included, must match exactly.
        auto shown = [this](int code) {
            QJsonObject o = m_data->json({QStringLiteral("person"), QStringLiteral("show"), QString::number(code)}).toObject();
            for (const char *k : {"Code", "Diary", "Mk_Date"})
                o.remove(QLatin1String(k));
            return o;
        };
        QCOMPARE(shown(second), shown(m_person));
    }

    // Each row starts from the good file and changes one thing, and the import must refuse every
    // one.
    void damagedFilesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const PersonFile good;
        const QByteArray b = good.bytes();
        // Five bytes stop before the 7-byte header is complete.
        QTest::newRow("cut inside the header") << b.left(5);
        // Dropping the last 30 bytes cuts into the final 56-byte tag-9 record.
        QTest::newRow("cut inside a record") << b.left(b.size() - 30);
        // Header, tag 0, its 88 bytes and the tag of the values record, with none of its 131176
        // bytes.
        QTest::newRow("cut after a tag") << b.left(7 + 1 + 88 + 1);
        QByteArray unknownTag = b;
        // 42 has no size in the layout, and it is appended after the last complete record.
        unknownTag.append(char(42));
        QTest::newRow("an unknown tag at the end") << unknownTag;
        QByteArray noEnd = b;
        // Overwrites all 84 name bytes from offset 12 (7 header bytes, the tag, the 4-byte code)
        // with UTF-16 'A', leaving no zero unit to end the name.
        for (int i = 0; i < 84; i += 2) {
            noEnd[8 + 4 + i] = 'A';
            noEnd[8 + 4 + i + 1] = 0;
        }
        QTest::newRow("a name without its end") << noEnd;
        PersonFile t = good;
        t.type = 7;
        QTest::newRow("a set-menu file") << t.bytes();
        // Resetting t to good undoes the previous change before the next single one.
        t = good;
        t.lines[1].pecNo = 12345;
        QTest::newRow("a line of an ingredient not carried") << t.bytes();
        t = good;
        t.lines[2].ry = 99;
        QTest::newRow("a line of no dish") << t.bytes();
        t = good;
        t.lines[0].net = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("an amount that is not a number") << t.bytes();
        t = good;
        t.lines[0].prepare = std::numeric_limits<double>::infinity();
        QTest::newRow("an infinite amount") << t.bytes();
        t = good;
        t.tall = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("a height that is not a number") << t.bytes();
        t = good;
        // Both days now fall on 2026-03-01.
        t.days[1].day = t.days[0].day;
        QTest::newRow("two day menus on one date") << t.bytes();
        t = good;
        t.dishes[1].ko = 55;
        QTest::newRow("a dish of a day not carried") << t.bytes();
        t = good;
        t.dishes[0].ninzu = 0;
        QTest::newRow("a dish for nobody") << t.bytes();
        t = good;
        t.lines[0].net = -5;
        QTest::newRow("a negative amount") << t.bytes();
        t = good;
        // QDate has no year 0, so this gives a date in year -1 and a serial far below zero.
        t.days[0].day = QDate(1, 1, 1).addDays(-10);
        QTest::newRow("a day before year 1") << t.bytes();
    }

    // Refused before anything is written: neither person nor diary nor ingredient remains.
    void damagedFilesChangeNothing()
    {
        QFETCH(QByteArray, bytes);
        // Counts are taken before the file is written, so the comparison covers only what the
        // import does.
        const QStringList before = m_data->state();
        const QString path = m_data->write(QStringLiteral("damaged.VTP"), bytes);
        const CliResult r = m_data->run({QStringLiteral("person"), QStringLiteral("import"), path});
        QVERIFY(r.exitCode != 0);
        QVERIFY(!r.err.isEmpty());
        QCOMPARE(m_data->state(), before);
    }

    // Two files in one import: the second is damaged, so neither is taken.
    void importIsAllOrNothing()
    {
        const QStringList before = m_data->state();
        const QString good = m_data->write(QStringLiteral("one.VTP"), PersonFile().bytes());
        // chopped(1) drops the final byte, cutting the last record of the second file.
        const QString bad = m_data->write(QStringLiteral("two.VTP"), PersonFile().bytes().chopped(1));
        // The good file is listed first; the failure of the second must leave no trace of it
        // either.
        QVERIFY(m_data->run({QStringLiteral("person"), QStringLiteral("import"), good, bad}).exitCode != 0);
        QCOMPARE(m_data->state(), before);
    }

    // A copy has the same values and its own diary with the same days.
    void copyKeepsNameValuesAndDiary()
    {
        QVERIFY(m_person);
        // A copy reports the new person's Code and its new Diary, as import does.
        const QJsonObject c = m_data->json({QStringLiteral("person"), QStringLiteral("copy"), QString::number(m_person)}).toObject();
        const int copy = c.value(QStringLiteral("Code")).toInt();
        const int diary = c.value(QStringLiteral("Diary")).toInt();
        QVERIFY(copy != m_person && diary != m_diary && diary != 0);
        QJsonObject a = m_data->json({QStringLiteral("person"), QStringLiteral("show"), QString::number(m_person)}).toObject();
        QJsonObject b = m_data->json({QStringLiteral("person"), QStringLiteral("show"), QString::number(copy)}).toObject();
        // The same keys as in the export test differ by nature between two persons and are left
        // out.
        for (const char *k : {"Code", "Diary", "Mk_Date"}) {
            a.remove(QLatin1String(k));
            b.remove(QLatin1String(k));
        }
        QCOMPARE(b, a);
        const QJsonObject da = m_data->json({QStringLiteral("diary"), QStringLiteral("show"), QString::number(m_diary)}).toObject();
        const QJsonObject db = m_data->json({QStringLiteral("diary"), QStringLiteral("show"), QString::number(diary)}).toObject();
        // Days are compared as whole JSON values, so their dishes and lines must match as well.
        QCOMPARE(db.value(QStringLiteral("days")), da.value(QStringLiteral("days")));
        QCOMPARE(db.value(QStringLiteral("Name")), da.value(QStringLiteral("Name")));
        QCOMPARE(db.value(QStringLiteral("Type")).toInt(), 9);
    }
};

// Creates a QCoreApplication and runs the slots in declaration order, which the shared m_person
// and m_diary depend on.
QTEST_GUILESS_MAIN(TestCliPersonFile)
#include "tst_cli_personfile.moc"
