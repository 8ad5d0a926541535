#pragma once

// A running session on a fresh data folder with small classification tables and test foods whose
// values the tests know, so that every expected figure is computed in the test itself.

#include "TestDataFolder.h"

#include "core/TNutritionPropertys.h"
#include "core/TVortana.h"
#include "core/VTConnection.h"
#include "core/VTErr.h"
#include "ingredients/TTouList.h"
#include "ingredients/TZinList.h"

#include <QFile>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <memory>

// A test food: per-100 g values of the columns the tests read, and its classification.
struct TestFood
{
    int pecNo = 0;
    int syou = 0;
    int tou = 0;
    int zin = 0;
    QVariant ds = 1;
    QMap<QString, double> per100;
};

class CalcFixture
{
public:
    // groups: number of diabetes and kidney exchange groups in the classification tables.
    explicit CalcFixture(int touGroups = 9, int zinGroups = 12)
        : m_log(m_dir.path() + u'/', false)
        , m_app(QString(), TVortana::MainProgram, m_dir.path(), m_dir.scratch())
    {
        m_ok = m_app.constructed() && m_app.ClearWorks() && m_app.OpenDummy() && m_app.CreateConnection();
        if (!m_ok)
            return;
        m_app.CloseDummy();
        m_catalogue = std::make_unique<TNutritionPropertys>(db());
        TNutritionPropertys::setInstance(m_catalogue.get());
        setGroups(touGroups, zinGroups);
    }
    ~CalcFixture()
    {
        TTouList::setInstance(nullptr);
        TZinList::setInstance(nullptr);
        TNutritionPropertys::setInstance(nullptr);
    }

    bool ok() const { return m_ok; }
    QSqlDatabase db() const { return m_app.RWCon()->db(); }
    VTConnection *con() const { return m_app.RWCon(); }
    const TNutritionPropertys &catalogue() const { return *m_catalogue; }
    QString logText() const
    {
        QFile f(m_dir.file(QStringLiteral("VTErrLog.txt")));
        f.open(QIODevice::ReadOnly);
        return QString::fromLatin1(f.readAll());
    }

    // Runs one statement with positional values; a failure fails the test run loudly.
    void exec(const QString &sql, const QVariantList &values = {}) const
    {
        QSqlQuery q(db());
        if (!q.prepare(sql))
            qFatal("prepare failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            qFatal("exec failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    }
    QList<QVariantMap> rows(const QString &sql, const QVariantList &values = {}) const
    {
        QSqlQuery q(db());
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            qFatal("select failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        QList<QVariantMap> out;
        while (q.next()) {
            QVariantMap m;
            for (int i = 0; i < q.record().count(); ++i)
                m.insert(q.record().fieldName(i), q.value(i));
            out.append(m);
        }
        return out;
    }

    // Four food groups in two major groups; the exchange groups get codes that do not follow
    // their display order, so that a mapping by code instead of by position shows.
    void setGroups(int touGroups, int zinGroups)
    {
        exec(QStringLiteral("DELETE FROM bun_m"));
        exec(QStringLiteral("INSERT INTO bun_m (jun, dai_cd, dai_name, syou_cd, syou_name) VALUES "
                            "(1, 1, '穀類', 101, '米'), (2, 1, '穀類', 102, '小麦'), "
                            "(3, 6, '野菜類', 601, '緑黄色野菜'), (4, 6, '野菜類', 602, 'その他の野菜')"));
        exec(QStringLiteral("DELETE FROM tounyou_m"));
        for (int jun = 1; jun <= touGroups; ++jun)
            exec(QStringLiteral("INSERT INTO tounyou_m (jun, tou_cd, name, name2) VALUES (?, ?, ?, ?)"),
                 {jun, touCode(jun), QStringLiteral("表%1").arg(jun), QStringLiteral("糖%1").arg(jun)});
        exec(QStringLiteral("DELETE FROM zin_m"));
        for (int jun = 1; jun <= zinGroups; ++jun)
            exec(QStringLiteral("INSERT INTO zin_m (jun, zin_cd, name, name2, name3) VALUES (?, ?, ?, ?, ?)"),
                 {jun, zinCode(jun), QStringLiteral("表%1").arg(jun), QStringLiteral("長%1").arg(jun),
                  QStringLiteral("腎%1").arg(jun)});
        m_tou = std::make_unique<TTouList>(db());
        m_zin = std::make_unique<TZinList>(db());
        TTouList::setInstance(m_tou.get());
        TZinList::setInstance(m_zin.get());
    }
    static int touCode(int position) { return 100 - position; }
    static int zinCode(int position) { return 200 - position; }

    // A food with units g (1), kg (2) and a 50 g piece (3).
    void addFood(const TestFood &f) const
    {
        QString cols = QStringLiteral("PecNo, Code, Name, D_S, syou_cd, tou_cd, zin_cd, Ref, Wca");
        QString marks = QStringLiteral("?, ?, ?, ?, ?, ?, ?, 0, 0");
        QVariantList values = {f.pecNo, QStringLiteral("T%1").arg(f.pecNo), QStringLiteral("試験食品%1").arg(f.pecNo),
                               f.ds, f.syou, f.tou, f.zin};
        for (auto it = f.per100.cbegin(); it != f.per100.cend(); ++it) {
            cols += QStringLiteral(", ") + it.key();
            marks += QStringLiteral(", ?");
            values.append(it.value());
        }
        exec(QStringLiteral("INSERT INTO Zmst (%1) VALUES (%2)").arg(cols, marks), values);
        addUnit(f.pecNo, 1, 1);
        addUnit(f.pecNo, 2, 1000);
        addUnit(f.pecNo, 3, 50);
    }
    void addUnit(int pecNo, int tanCd, double grams) const
    {
        exec(QStringLiteral("INSERT INTO tan_m (Z_Code, PecNo, tan_cd, tan, jun, jyuuryou) VALUES (?, ?, ?, ?, ?, ?)"),
             {QStringLiteral("T%1").arg(pecNo), pecNo, tanCd, QStringLiteral("u%1").arg(tanCd), tanCd, grams});
    }

    // A food of the food library with its stored lines (pecNo, amount, unit code).
    struct Line
    {
        int pecNo;
        double amount;
        int tanni;
    };
    void addLibraryFood(int code, const QVariant &ninzu, const QList<Line> &lines) const
    {
        exec(QStringLiteral("INSERT INTO Ry_Lib (Code, Parent, Type, Name, Ninzu) VALUES (?, 0, 8, ?, ?)"),
             {code, QStringLiteral("食品%1").arg(code), ninzu});
        for (int i = 0; i < lines.size(); ++i)
            exec(QStringLiteral("INSERT INTO Ry_Lib_s (Ry, Z_code, PecNo, sort_no, Syoumi, Junbi, Tanni) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                 {code, QStringLiteral("T%1").arg(lines[i].pecNo), lines[i].pecNo, i, lines[i].amount, lines[i].amount,
                  lines[i].tanni});
    }

    // A food inside a set menu, in the work tables or the stored tables.
    void addMenuFood(bool work, int ko, int code, int sortNo, int meal, const QVariant &ninzu,
                     const QList<Line> &lines) const
    {
        const QString w = work ? QStringLiteral("w_Ko_Lib_Ry") : QStringLiteral("Ko_Lib_Ry");
        const QString s = work ? QStringLiteral("w_Ko_Lib_Ry_s") : QStringLiteral("Ko_Lib_Ry_s");
        exec(QStringLiteral("INSERT INTO %1 (Ko, sort_no, Code, Meal, Name, Ninzu) VALUES (?, ?, ?, ?, ?, ?)").arg(w),
             {ko, sortNo, code, meal, QStringLiteral("献立食品%1").arg(code), ninzu});
        for (int i = 0; i < lines.size(); ++i)
            exec(QStringLiteral("INSERT INTO %1 (Ko, Meal, Ry, sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                     .arg(s),
                 {ko, meal, code, i, QStringLiteral("T%1").arg(lines[i].pecNo), lines[i].pecNo, lines[i].amount,
                  lines[i].amount * 2, lines[i].tanni});
    }

    // Grams of an amount in one of the test units.
    static double grams(double amount, int tanni)
    {
        return amount * (tanni == 2 ? 1000.0 : tanni == 3 ? 50.0 : 1.0);
    }

private:
    TestDataFolder m_dir;
    VTErr m_log;
    TVortana m_app;
    bool m_ok = false;
    std::unique_ptr<TNutritionPropertys> m_catalogue;
    std::unique_ptr<TTouList> m_tou;
    std::unique_ptr<TZinList> m_zin;
};
