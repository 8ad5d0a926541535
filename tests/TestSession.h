#pragma once

// An opened data folder as the programs see it after start-up: a fresh folder from the templates,
// the error log, the application object with its own main and work databases, the read-write
// connection and the nutrient catalogue. Released in reverse order with the object.

#include "TestDataFolder.h"

#include "core/TNutritionPropertys.h"
#include "core/TVortana.h"
#include "core/VTConnection.h"
#include "core/VTErr.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <memory>

class TestSession
{
public:
    TestSession()
    {
        m_log = std::make_unique<VTErr>(m_folder.path() + u'/', false);
        m_app = std::make_unique<TVortana>(QString(), TVortana::MainProgram, m_folder.path(), m_folder.scratch());
        if (!m_app->constructed() || !m_app->ClearWorks() || !m_app->CreateConnection())
            qFatal("cannot open the test data folder: %s", qPrintable(m_app->lastError()));
        m_catalogue = std::make_unique<TNutritionPropertys>(m_app->RWCon()->db());
        TNutritionPropertys::setInstance(m_catalogue.get());
    }
    ~TestSession()
    {
        TNutritionPropertys::setInstance(nullptr);
        m_catalogue.reset();
        m_app.reset();
        m_log.reset();
    }
    TestSession(const TestSession &) = delete;
    TestSession &operator=(const TestSession &) = delete;

    TVortana *app() const { return m_app.get(); }
    VTConnection *con() const { return m_app->RWCon(); }
    QSqlDatabase db() const { return m_app->RWCon()->db(); }
    const TestDataFolder &folder() const { return m_folder; }

    // Runs a statement that must succeed.
    void exec(const QString &sql) const
    {
        QSqlQuery q(db());
        if (!q.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    }
    // The first column of the first row (an invalid QVariant when there is none).
    QVariant scalar(const QString &sql, const QVariantList &binds = {}) const
    {
        QSqlQuery q(db());
        q.prepare(sql);
        for (const QVariant &b : binds)
            q.addBindValue(b);
        if (!q.exec() || !q.next())
            return QVariant();
        return q.value(0);
    }
    // Every row of a query as text, for comparing table contents before and after an operation.
    QStringList rows(const QString &sql) const
    {
        QStringList out;
        QSqlQuery q(db());
        q.setForwardOnly(true);
        if (!q.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells.append(q.value(i).toString());
            out.append(cells.join(u'|'));
        }
        return out;
    }

private:
    TestDataFolder m_folder;
    std::unique_ptr<VTErr> m_log;
    std::unique_ptr<TVortana> m_app;
    std::unique_ptr<TNutritionPropertys> m_catalogue;
};
