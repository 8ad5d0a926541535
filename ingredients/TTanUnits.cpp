/*
 * Checks, numbers and stores a food's units of measure in tan_m. Check tests the name, then the
 * weight. AddUnit runs Check on the weight as the dialog would show it. Then, in one transaction,
 * it looks up the food, asks NextCodeAndOrder for the next code and order value, and inserts the
 * row, filling the caller's record only after the commit. Failures log a fixed line through fail
 * and hand the caller the database's text, or that line when the text is empty.
 */
#include "ingredients/TTanUnits.h"

#include "core/VTConnection.h"
#include "core/VTErr.h"
#include "core/VTMessages.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace {

// A null pointer means the caller does not want the text.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Logs the fixed line and hands the detail to the caller.
bool fail(QString *error, const QString &logLine, const QString &detail)
{
    VTErr::log(logLine);
    setError(error, detail.isEmpty() ? logLine : detail);
    return false;
}

} // namespace

double TTanUnits::WeightOf(const QString &weightText)
{
    bool ok = false;
    const double v = weightText.trimmed().toDouble(&ok);
    // Infinity and NaN count as no number, so "inf" gives -1 and Check refuses it like any other
    // text.
    return ok && std::isfinite(v) ? v : -1;
}

QString TTanUnits::WeightText(double grams)
{
    return QString::number(grams, 'f', 2);
}

TTanUnits::Field TTanUnits::Check(const QString &name, const QString &weightText, QString *message)
{
    if (name.trimmed().isEmpty()) {
        setError(message, VTMessages::Msg25);
        return tfName;
    }
    if (name.size() > MaxNameLength) {
        setError(message, QStringLiteral("単位名称は%1文字以内で入力してください。").arg(MaxNameLength));
        return tfName;
    }
    // The dialog shows the weight with two decimals: what rounds to 0.00 is no weight.
    const double w = WeightOf(weightText);
    // "0.004" is above 0 but rounds to 0 hundredths and is refused. The text may be at most
    // MaxWeightLength digits plus a point and two decimals (10 characters), so "12345678.00" (11)
    // is refused.
    if (w <= 0 || std::round(w * 100) <= 0 || weightText.trimmed().size() > MaxWeightLength + 3) {
        setError(message, VTMessages::Msg26);
        return tfWeight;
    }
    return tfNone;
}

bool TTanUnits::NextCodeAndOrder(QSqlDatabase db, int pecNo, int *tanCd, int *jun, QString *error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT Max(tan_cd), Max(jun) FROM tan_m WHERE PecNo = ?"));
    q.addBindValue(pecNo);
    if (!q.exec() || !q.next())
        return fail(error, QStringLiteral("TTanEdit.GetNewCode-DBOpenErr!!"), q.lastError().text());
    *tanCd = qMax(FirstUserCode, q.value(0).toInt() + 1);
    *jun = q.value(1).toInt() + 1;
    return true;
}

bool TTanUnits::Units(QSqlDatabase db, int pecNo, QList<TTaniRec> *units, QString *error)
{
    units->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT Z_Code, PecNo, tan_cd, tan, jyuuryou, jun FROM tan_m WHERE PecNo = ? ORDER BY jun, tan_cd"));
    q.addBindValue(pecNo);
    if (!q.exec()) {
        setError(error, q.lastError().text());
        return false;
    }
    while (q.next())
        units->append({q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toString(),
                       q.value(4).toDouble(), q.value(5).toInt()});
    if (q.lastError().isValid()) {
        setError(error, q.lastError().text());
        return false;
    }
    return true;
}

bool TTanUnits::AddUnit(VTConnection &rw, TTaniRec *rec, QString *error)
{
    QString message;
    // The weight is checked as two-decimal text, so 0.004 g becomes "0.00" and is refused just as
    // in the dialog.
    if (Check(rec->tan, WeightText(rec->jyuuryou), &message) != tfNone) {
        setError(error, message);
        return false;
    }
    if (!rw.BeginTrans())
        return fail(error, QStringLiteral("TTanEdit.SaveTan-TableOpen-Error"), rw.db().lastError().text());
    auto rollback = [&rw](QString *err, const QString &line, const QString &detail) {
        rw.RollbackTrans();
        return fail(err, line, detail);
    };
    QSqlQuery q(rw.db());
    q.prepare(QStringLiteral("SELECT Code FROM Zmst WHERE PecNo = ?"));
    q.addBindValue(rec->PecNo);
    if (!q.exec())
        return rollback(error, QStringLiteral("TTanEdit.SaveTan-TableOpen-Error"), q.lastError().text());
    if (!q.next()) {
        rw.RollbackTrans();
        setError(error, QStringLiteral("材料が見つかりません（PecNo %1）。").arg(rec->PecNo));
        return false;
    }
    const QString code = q.value(0).toString();
    // Releases the lookup before the next statement runs on the same connection.
    q.finish();
    int cd = 0, jun = 0;
    // Reading the largest code inside the transaction keeps it together with the insert that uses
    // it.
    if (!NextCodeAndOrder(rw.db(), rec->PecNo, &cd, &jun, error)) {
        rw.RollbackTrans();
        return false;
    }
    const QString zCode = rec->syoku_cd.isEmpty() ? code : rec->syoku_cd;
    QSqlQuery ins(rw.db());
    ins.prepare(QStringLiteral("INSERT INTO tan_m (Z_Code, PecNo, tan_cd, tan, jun, jyuuryou) VALUES (?, ?, ?, ?, ?, ?)"));
    ins.addBindValue(zCode);
    ins.addBindValue(rec->PecNo);
    ins.addBindValue(cd);
    ins.addBindValue(rec->tan.trimmed());
    ins.addBindValue(jun);
    ins.addBindValue(rec->jyuuryou);
    if (!ins.exec())
        return rollback(error, QStringLiteral("TTanEdit.SaveTan-Write-Error"), ins.lastError().text());
    if (!rw.CommitTrans())
        return rollback(error, QStringLiteral("TTanEdit.SaveTan-Write-Error"), rw.db().lastError().text());
    // The record changes only after the commit, so on any failure the caller's record is as it
    // was.
    rec->cd = cd;
    rec->jun = jun;
    rec->syoku_cd = zCode;
    rec->tan = rec->tan.trimmed();
    return true;
}
