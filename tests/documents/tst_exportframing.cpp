// Export framing: the header, the ingredient and unit records and the tagged record reader, checked
// against the published byte layout with readers written here.

#include "core/Cp932Codec.h"
#include "documents/TZaiRecord.h"
#include "documents/TtanRecord.h"
#include "documents/VTExportFileReader.h"
#include "documents/VTExportHeader.h"
#include "documents/VTRecordReader.h"
#include "documents/VTRecordWriter.h"

#include <QTest>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Reads a little-endian int32 at a byte offset. Callers keep offset plus 4 within the array.
qint32 i32(const QByteArray &b, int off) { return qFromLittleEndian<qint32>(b.constData() + off); }

// Reassembles a double from its little-endian bit pattern through memcpy, so the byte order is
// fixed whatever the host is.
double f64(const QByteArray &b, int off)
{
    const quint64 bits = qFromLittleEndian<quint64>(b.constData() + off);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

// The inverse of f64. It overwrites eight bytes of an existing array, and the tests use it to
// plant NaN and infinite weights.
void setF64(QByteArray &b, int off, double d)
{
    quint64 bits;
    std::memcpy(&bits, &d, 8);
    qToLittleEndian<quint64>(bits, b.data() + off);
}

// The field's bytes up to the first NUL; fails the test when the field has no NUL.
QByteArray fieldBytes(const QByteArray &b, int off, int size)
{
    const QByteArray field = b.mid(off, size);
    const qsizetype nul = field.indexOf('\0');
    if (nul < 0) {
        qWarning("field at %d has no terminator", off);
        // A marker string, so that the QCOMPARE in the caller shows the bad field instead of a
        // silent match.
        return QByteArray("<no terminator>");
    }
    // Everything after the terminator is zero.
    if (field.mid(nul).count('\0') != field.size() - nul)
        return QByteArray("<garbage after terminator>");
    // Only the bytes before the terminator are returned, ready to compare with encoded text.
    return field.left(nul);
}

// Expected text bytes come from the same codec the writers use, so layout is tested and the
// encoding is not.
QByteArray sjis(const QString &s) { return Cp932Codec::encode(s); }

} // namespace

class TestExportFraming : public QObject
{
    Q_OBJECT
private slots:
    void headerBytes();
    void zaiRecordLayout();
    void tanRecordLayout();
    void textFieldsAreCutAtCharacterBoundary_data();
    void textFieldsAreCutAtCharacterBoundary();
    void textWithoutTerminatorStaysInItsField();
    void recordsReadOnlyWithinTheirBytes_data();
    void recordsReadOnlyWithinTheirBytes();
    void taggedRecords_data();
    void taggedRecords();
};

void TestExportFraming::headerBytes()
{
    // Seven bytes: "VTB", the version bytes 3, 1 and 1, then the type passed to current (8 here).
    const QByteArray h = VTExportHeader::current(8).toBytes();
    QCOMPARE(h.size(), 7);
    QCOMPARE(h.left(3), QByteArray("VTB"));
    QCOMPARE(int(quint8(h[3])), 3);
    QCOMPARE(int(quint8(h[4])), 1);
    QCOMPARE(int(quint8(h[5])), 1);
    QCOMPARE(int(quint8(h[6])), 8);
    VTExportHeader back;
    // Six bytes are one short of a header, so parse must refuse them.
    QVERIFY(!VTExportHeader::parse(h.left(6), &back));
    QVERIFY(VTExportHeader::parse(h, &back));
    QCOMPARE(back.type, quint8(8));
}

// An ingredient record is 824 bytes: a 12-byte code, PecNo as an int32 at 12, a 256-byte name at
// 16, four doubles at 272–296, nutrient doubles from 304, then ref, wca and Mancd as doubles at
// 800, 808 and 816.
void TestExportFraming::zaiRecordLayout()
{
    TZaiRecord z;
    z.ZCode = QStringLiteral("01001");
    z.PecNo = 123456;
    z.Name = QStringLiteral("アマランサス　玄穀");
    z.DS = 2;
    z.tou_cd = 3;
    z.zin_cd = 4;
    z.syou_cd = 5;
    // Nutrient i holds i*1.5. Slot 60 therefore reads 90.0 at 304+480, and slot 61 reads 91.5 at
    // 304+488, which ends at 800 where ref begins.
    for (int i = 0; i < TZaiRecord::NutritionCount; ++i)
        z.Nutrition[size_t(i)] = i * 1.5;
    z.ref = 10;
    z.wca = 200;
    z.Mancd = 7;
    const QByteArray b = z.toBytes();
    QCOMPARE(b.size(), 824);
    QCOMPARE(fieldBytes(b, 0, 12), QByteArray("01001"));
    QCOMPARE(i32(b, 12), 123456);
    QCOMPARE(fieldBytes(b, 16, 256), sjis(z.Name));
    QCOMPARE(f64(b, 272), 2.0);
    QCOMPARE(f64(b, 280), 3.0);
    QCOMPARE(f64(b, 288), 4.0);
    QCOMPARE(f64(b, 296), 5.0);
    QCOMPARE(f64(b, 304), 0.0);
    QCOMPARE(f64(b, 304 + 8 * 60), 90.0);
    QCOMPARE(f64(b, 304 + 8 * 61), 91.5);
    QCOMPARE(f64(b, 800), 10.0);
    QCOMPARE(f64(b, 808), 200.0);
    // Mancd is set as 7 and must be stored as the double 7.0.
    QCOMPARE(f64(b, 816), 7.0);

    bool ok = false;
    // Reading the bytes back must give the same name and every nutrient value.
    const TZaiRecord back = TZaiRecord::fromBytes(b, &ok);
    QVERIFY(ok);
    QCOMPARE(back.Name, z.Name);
    QCOMPARE(back.Nutrition, z.Nutrition);
}

// A unit record is 56 bytes: a 12-byte code, three int32s at 12, 16 and 20, a 24-byte name at 24,
// and the weight as a double at 48.
void TestExportFraming::tanRecordLayout()
{
    TtanRecord t;
    t.ZCode = QStringLiteral("01002");
    t.PecNo = 2;
    t.TanCd = 3;
    t.jun = 4;
    t.Name = QStringLiteral("カップ");
    t.jyuuryou = 165.5;
    const QByteArray b = t.toBytes();
    QCOMPARE(b.size(), 56);
    QCOMPARE(fieldBytes(b, 0, 12), QByteArray("01002"));
    QCOMPARE(i32(b, 12), 2);
    QCOMPARE(i32(b, 16), 3);
    QCOMPARE(i32(b, 20), 4);
    QCOMPARE(fieldBytes(b, 24, 24), sjis(QStringLiteral("カップ")));
    QCOMPARE(f64(b, 48), 165.5);
}

// The field size includes the terminator, so the room for text is size−1. For example, "aあい" in 5
// keeps a(1)+あ(2)=3 bytes, because い would make 5 and exceed the room of 4. "あいう" in 6 keeps 4
// bytes and leaves one byte unused rather than splitting う.
void TestExportFraming::textFieldsAreCutAtCharacterBoundary_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("field");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("fits with its terminator") << QStringLiteral("abcd") << 5 << QByteArray("abcd");
    QTest::newRow("one byte too long") << QStringLiteral("abcde") << 5 << QByteArray("abcd");
    QTest::newRow("double-byte fits") << QStringLiteral("あい") << 5 << sjis(QStringLiteral("あい"));
    QTest::newRow("double-byte would straddle") << QStringLiteral("aあい") << 5 << sjis(QStringLiteral("aあ"));
    QTest::newRow("odd room after double-byte") << QStringLiteral("あいう") << 6 << sjis(QStringLiteral("あい"));
    QTest::newRow("half-width kana are single bytes") << QStringLiteral("ｱｲｳｴｵ") << 5 << sjis(QStringLiteral("ｱｲｳｴ"));
    QTest::newRow("embedded NUL ends the text") << QStringLiteral("ab") + QChar(0) + QStringLiteral("cd") << 8 << QByteArray("ab");
}

void TestExportFraming::textFieldsAreCutAtCharacterBoundary()
{
    QFETCH(QString, text);
    QFETCH(int, field);
    QFETCH(QByteArray, stored);
    // The writer is sized so that an int32 follows the text field; the -1 planted there exposes
    // any write past the field.
    VTRecordWriter w(field + 4);
    w.putInt32(field, -1); // the next field must stay untouched
    w.putText(0, field, text);
    QCOMPARE(fieldBytes(w.bytes(), 0, field), stored);
    QCOMPARE(i32(w.bytes(), field), -1);
    // What was stored decodes to whole characters.
    QVERIFY(!Cp932Codec::decode(stored).contains(QChar(0xFFFD)));
}

void TestExportFraming::textWithoutTerminatorStaysInItsField()
{
    // All 56 bytes are 'A', so there is no NUL anywhere. The code must still stop at 12 characters
    // and the name at 24, and PecNo at offset 12 must not be swallowed into the code.
    QByteArray b(56, 'A');
    qToLittleEndian<qint32>(7, b.data() + 12);
    setF64(b, 48, 2.5);
    bool ok = false;
    const TtanRecord t = TtanRecord::fromBytes(b, &ok);
    QVERIFY(ok);
    QCOMPARE(t.ZCode, QStringLiteral("AAAAAAAAAAAA"));
    QCOMPARE(t.Name.size(), 24);
    QCOMPARE(t.PecNo, 7);
}

void TestExportFraming::recordsReadOnlyWithinTheirBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    // A 56-byte record with a finite weight, used as the base for the broken variants.
    const QByteArray good = TtanRecord{QStringLiteral("1"), 1, 1, 1, QStringLiteral("g"), 1.0}.toBytes();
    QByteArray nan = good;
    setF64(nan, 48, std::numeric_limits<double>::quiet_NaN());
    QByteArray inf = good;
    setF64(inf, 48, std::numeric_limits<double>::infinity());
    QTest::newRow("whole record") << good << true;
    // One byte short of the 56 the record needs.
    QTest::newRow("short record") << good.left(55) << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("NaN weight") << nan << false;
    QTest::newRow("infinite weight") << inf << false;
}

void TestExportFraming::recordsReadOnlyWithinTheirBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    // The flag starts opposite to the expected result, so the test proves fromBytes actually
    // writes it.
    bool read = !ok;
    TtanRecord::fromBytes(bytes, &read);
    QCOMPARE(read, ok);
    VTRecordReader r(bytes);
    // A double read at size−4 needs 4 bytes past the end: for a 56-byte record it reads offset 52
    // through 59. The reader must therefore mark itself failed. Arrays shorter than 4 bytes are
    // excused by the check below.
    r.float64(qMax(0, int(bytes.size()) - 4));
    QVERIFY(r.failed() || bytes.size() < 4);
}

// A record is one tag byte followed by the fixed length given to the reader: tag 2 takes 4 bytes
// and tag 5 takes 2.
void TestExportFraming::taggedRecords_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QList<int>>("tags");
    const QByteArray rec2(4, 'x');
    const QByteArray rec5(2, 'y');
    QTest::newRow("no records") << QByteArray() << true << QList<int>();
    QTest::newRow("two kinds") << QByteArray(1, 2) + rec2 + QByteArray(1, 5) + rec5 << true << QList<int>{2, 5};
    // 0x09 and 0x07 are not known tags and are each skipped as one byte, and so is the trailing
    // 0xFF, so only the tag-5 record is listed.
    QTest::newRow("unknown tags are skipped one byte each")
        << QByteArray("\x09\x07") + QByteArray(1, 5) + rec5 + QByteArray(1, char(0xFF)) << true << QList<int>{5};
    // The second tag-2 record has 3 of its 4 bytes. The parse fails and lists no records at all,
    // not even the complete first one.
    QTest::newRow("last record cut short") << QByteArray(1, 2) + rec2 + QByteArray(1, 2) + rec2.left(3) << false << QList<int>();
    // A known tag with none of its bytes after it also fails the parse.
    QTest::newRow("tag at the very end") << QByteArray(1, 5) + rec5 + QByteArray(1, 2) << false << QList<int>();
}

void TestExportFraming::taggedRecords()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    QFETCH(QList<int>, tags);
    // Each pair maps a tag to its record length. Tags not given here are skipped.
    VTExportFileReader reader({{2, 4}, {5, 2}});
    QCOMPARE(reader.parse(VTExportHeader::current(8).toBytes() + body), ok);
    QList<int> seen;
    for (const auto &r : reader.records()) {
        seen.append(r.tag);
        // Record offsets count from the start of the file, including the 7-byte header, so 7 is
        // subtracted to index the body.
        QCOMPARE(r.bytes, body.mid(r.offset - 7, r.bytes.size()));
    }
    QCOMPARE(seen, tags);
    if (!ok)
        QVERIFY(!reader.error().isEmpty());
    // Four bytes are shorter than the header, so the parse must fail.
    QVERIFY(!reader.parse(QByteArray("VTB\x03")));
}

QTEST_GUILESS_MAIN(TestExportFraming)
#include "tst_exportframing.moc"
