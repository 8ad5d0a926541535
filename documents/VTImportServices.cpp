/*
 * Checks export headers and ingredient records, and moves a file's ingredients and units into the
 * master through the work tables inportZmst and inporttan_m. LoadZmst comes first: it clears and
 * fills the work tables and sets NewPecNo on their rows. inportZmst then drops the rows the master
 * already has and copies the rest into Zmst and tan_m. Each writing step opens a VTTransaction of
 * its own. Any failure logs a fixed line, keeps its detail for lastError() and returns false.
 */
#include "documents/VTImportServices.h"

#include "core/VTConnection.h"
#include "core/VTErr.h"
#include "core/VTMessages.h"
#include "core/VTSqlDialect.h"
#include "documents/VTCatalogue.h"
#include "documents/VTTransaction.h"

#include <QSqlError>
#include <QSet>
#include <QSqlQuery>

// newPecNo may be empty; LoadZmst then fails at the first ingredient that needs a fresh number.
VTImportServices::VTImportServices(VTConnection *con, std::function<int()> newPecNo)
    : m_con(con)
    , m_newPecNo(std::move(newPecNo))
{
}

// Logs the fixed line and keeps the detail for lastError(), returning false so that each step can
// fail in a single return.
bool VTImportServices::fail(const QString &logLine, const QString &detail)
{
    VTErr::log(logLine);
    m_lastError = detail;
    return false;
}

bool VTImportServices::ChkFileVersion(const VTExportHeader &header, QString *message)
{
    const int major = VTExportHeader::runningMajor();
    const int minor = VTExportHeader::runningMinor();
    // Equal major and minor numbers pass whatever the revision. Against a program at 3.4, a file
    // at 3.2 is older (message 49) and a file at 4.0 is newer (message 50).
    if (header.major == major && header.minor == minor)
        return true;
    const bool older = header.major < major || (header.major == major && header.minor < minor);
    if (message)
        *message = older ? VTMessages::Msg49 : VTMessages::Msg50;
    return false;
}

VTImportServices::HeaderCheck VTImportServices::CheckExportHeader(const QByteArray &bytes, VTExportHeader *header,
                                                                  QString *why)
{
    if (!VTExportHeader::parse(bytes, header)) {
        *why = QStringLiteral("shorter than an export file header");
        return hcNotOurs;
    }
    // A short input and a wrong program code are both reported as not ours; only the version
    // decides between older and newer.
    if (header->program != VTExportHeader::programCode()) {
        *why = QStringLiteral("not an export file of this program");
        return hcNotOurs;
    }
    QString message;
    if (!ChkFileVersion(*header, &message)) {
        *why = QStringLiteral("written by version %1.%2, this is %3.%4")
                   .arg(header->major)
                   .arg(header->minor)
                   .arg(VTExportHeader::runningMajor())
                   .arg(VTExportHeader::runningMinor());
        // Whether the file is older or newer is read back from the message ChkFileVersion chose.
        return message == VTMessages::Msg49 ? hcOlderVersion : hcNewerVersion;
    }
    return hcOk;
}

// Empties both work tables inside one transaction; the second DELETE runs only after the first
// succeeds.
bool VTImportServices::inportZstDelete()
{
    VTTransaction tx(m_con);
    if (!tx.ok())
        return fail(QStringLiteral("TBaseFileForm.inportZstDelete-DeleteQueryExeCute-ADOConnection ERR!"), tx.error());
    QString err;
    if (!m_con->exec(QStringLiteral("DELETE FROM inportZmst"), &err)
        || !m_con->exec(QStringLiteral("DELETE FROM inporttan_m"), &err))
        return fail(QStringLiteral("-TBaseFileForm.inportZstDeleteDeleteQueryExeCute-ADOCommandExecute ERR!"), err);
    if (!tx.commit())
        return fail(QStringLiteral("TBaseFileForm.inportZstDelete-DeleteQueryExeCute-ADOConnection ERR!"), tx.error());
    return true;
}

bool VTImportServices::LoadZmst(const QList<TZaiRecord> &zai, const QList<TtanRecord> &tan)
{
    // Duplicates are refused before anything is opened or written. The numbering UPDATE below
    // finds a row by the file's PecNo, so each number must name a single row.
    QSet<qint32> carried;
    for (const TZaiRecord &r : zai) {
        if (carried.contains(r.PecNo))
            return fail(QStringLiteral("ListBase.inportZmst-inportZmstAppendErr"),
                        QStringLiteral("ingredient %1 is carried twice").arg(r.PecNo));
        carried.insert(r.PecNo);
    }
    VTTransaction tx(m_con);
    if (!tx.ok())
        return fail(QStringLiteral("ListBase.inportZmst-inportZmstAppendErr"), tx.error());
    // Another program importing the same new ingredients at once must see them stored, not add them
    // a second time: the match below waits for its commit.
    QString lockErr;
    if (!VTSqlDialect::lockNumbers(m_con->db(), QStringLiteral("Zmst"), &lockErr))
        return fail(QStringLiteral("ListBase.inportZmst-inportZmstAppendErr"), lockErr);
    // Clears what an earlier import left behind; it opens its own VTTransaction while this one is
    // still open.
    if (!inportZstDelete())
        return false;

    // Ten fixed columns plus one for each catalogue column, and one placeholder for each: a
    // catalogue of 30 columns gives 40 question marks.
    const QStringList cols = VTCatalogue::columns();
    QStringList marks;
    for (qsizetype i = 0; i < 10 + cols.size(); ++i)
        marks.append(QStringLiteral("?"));
    QSqlQuery z(m_con->db());
    if (!z.prepare(QStringLiteral("INSERT INTO inportZmst (Z_Code, PecNo, Mancd, Name, D_S, tou_cd, zin_cd, syou_cd, ref, Wca, ")
                   + cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + marks.join(u',') + u')'))
        return fail(QStringLiteral("ListBase.inportZmst-inportZmstAppendErr"), z.lastError().text());
    for (const TZaiRecord &r : zai) {
        z.addBindValue(r.ZCode);
        z.addBindValue(r.PecNo);
        z.addBindValue(r.Mancd);
        z.addBindValue(r.Name);
        z.addBindValue(r.DS);
        z.addBindValue(r.tou_cd);
        z.addBindValue(r.zin_cd);
        z.addBindValue(r.syou_cd);
        z.addBindValue(r.ref);
        z.addBindValue(r.wca);
        for (qsizetype i = 0; i < cols.size(); ++i)
            z.addBindValue(i < TZaiRecord::NutritionCount ? r.Nutrition[size_t(i)] : 0.0);
        if (!z.exec())
            return fail(QStringLiteral("ListBase.inportZmst-inportZmstAppendErr"), z.lastError().text());
    }

    QSqlQuery t(m_con->db());
    if (!t.prepare(QStringLiteral("INSERT INTO inporttan_m (Z_Code, PecNo, tan_cd, tan, jun, jyuuryou) VALUES (?, ?, ?, ?, ?, ?)")))
        return fail(QStringLiteral("ListBase.inportZmst-inportTanAppendError"), t.lastError().text());
    // Unit rows are stored as the file carries them; their PecNo is still the number used in the
    // file.
    for (const TtanRecord &r : tan) {
        t.addBindValue(r.ZCode);
        t.addBindValue(r.PecNo);
        t.addBindValue(r.TanCd);
        t.addBindValue(r.Name);
        t.addBindValue(r.jun);
        t.addBindValue(r.jyuuryou);
        if (!t.exec())
            return fail(QStringLiteral("ListBase.inportZmst-inportTanAppendError"), t.lastError().text());
    }

    QString err;
    // Same food number and name as a food of the master: that food (the oldest, should there be two).
    if (!m_con->exec(QStringLiteral(
            "UPDATE inportZmst SET NewPecNo = (SELECT min(Zmst.PecNo) FROM Zmst "
            "WHERE Zmst.Code = inportZmst.Z_Code AND Zmst.Name = inportZmst.Name) "
            "WHERE EXISTS (SELECT 1 FROM Zmst WHERE Zmst.Code = inportZmst.Z_Code AND Zmst.Name = inportZmst.Name)"),
                     &err))
        return fail(QStringLiteral("ListBase.LoadZmst-SQL-setNewPecNoExecute-Error"), err);

    // The ingredients still without a number get fresh ones in the order the file carries them
    // (a file carries each record number once, so the number names the row).
    QSet<qint32> unnumbered;
    {
        QSqlQuery q(m_con->db());
        q.setForwardOnly(true);
        // Collects, by their number in the file, the rows the match left at NULL or at 0.
        if (!q.exec(QStringLiteral("SELECT PecNo FROM inportZmst WHERE NewPecNo IS NULL OR NewPecNo = 0")))
            return fail(QStringLiteral("ListBase.LoadZmst-Edit-NewPecNo.Execute-Error"), q.lastError().text());
        while (q.next())
            unnumbered.insert(q.value(0).toInt());
    }
    QSqlQuery number(m_con->db());
    number.prepare(QStringLiteral("UPDATE inportZmst SET NewPecNo = ? WHERE PecNo = ?"));
    // Walking zai rather than the query result keeps the file's order, and remove() makes sure
    // each row is numbered only once.
    for (const TZaiRecord &r : zai) {
        if (!unnumbered.remove(r.PecNo))
            continue;
        // Numbered inside this transaction, which holds the master's write lock until the commit.
        const int pecNo = m_newPecNo ? m_newPecNo() : 0;
        // A missing number source, or one that returns 0 or below, stops the whole load.
        if (pecNo <= 0)
            return fail(QStringLiteral("ListBase.LoadZmst-Edit-NewPecNo.Execute-Error"),
                        QStringLiteral("no record number for a new ingredient"));
        number.addBindValue(pecNo);
        number.addBindValue(r.PecNo);
        if (!number.exec())
            return fail(QStringLiteral("ListBase.LoadZmst-Edit-NewPecNo.Execute-Error"), number.lastError().text());
    }

    // Copies each ingredient's NewPecNo onto its unit rows, matched by the file's PecNo; units of
    // an ingredient the file does not carry are left as they are.
    if (!m_con->exec(QStringLiteral(
            "UPDATE inporttan_m SET NewPecNo = (SELECT inportZmst.NewPecNo FROM inportZmst "
            "WHERE inportZmst.PecNo = inporttan_m.PecNo) "
            "WHERE EXISTS (SELECT 1 FROM inportZmst WHERE inportZmst.PecNo = inporttan_m.PecNo)"),
                     &err))
        return fail(QStringLiteral("ListBase.LoadZmst-SQL inporttan_m NewPecNo UpdateError"), err);

    if (!tx.commit())
        return fail(QStringLiteral("ListBase.inportZmst-inportZmstAppendErr"), tx.error());
    return true;
}

bool VTImportServices::inportZmst()
{
    VTTransaction tx(m_con);
    if (!tx.ok())
        return fail(QStringLiteral("TBaseFileForm.inportZmst-DBConnection-Error"), tx.error());
    QString err;
    // Ingredients matched to the master are dropped first, so only new ones remain. Their units
    // are then deleted too, together with units whose NewPecNo matches no remaining ingredient.
    if (!m_con->exec(QStringLiteral("DELETE FROM inportZmst WHERE EXISTS "
                                    "(SELECT 1 FROM Zmst WHERE Zmst.PecNo = inportZmst.NewPecNo)"),
                     &err))
        return fail(QStringLiteral("TBaseFileForm.inportZmst-SQL-ExistingZaiDelete-ExecuteError"), err);
    if (!m_con->exec(QStringLiteral("DELETE FROM inporttan_m WHERE NOT EXISTS "
                                    "(SELECT 1 FROM inportZmst WHERE inportZmst.NewPecNo = inporttan_m.NewPecNo)"),
                     &err))
        return fail(QStringLiteral("TBaseFileForm.inportZmst-SQL-ExistingTanDelete-ExecuteError"), err);
    // The catalogue columns come from VTCatalogue::selectList on both sides, once with no table
    // name for Zmst and once with inportZmst for the SELECT.
    const QString sqlZmst = QStringLiteral("INSERT INTO Zmst (Code, ManCD, PecNo, Name, D_S, tou_cd, zin_cd, syou_cd, Ref, Wca, ")
                            + VTCatalogue::selectList(QString())
                            + QStringLiteral(") SELECT inportZmst.Z_Code, inportZmst.ManCD, inportZmst.NewPecNo, "
                                             "inportZmst.Name, inportZmst.D_S, inportZmst.tou_cd, "
                                             "inportZmst.zin_cd, inportZmst.syou_cd, inportZmst.Ref, inportZmst.Wca, ")
                            + VTCatalogue::selectList(QStringLiteral("inportZmst")) + QStringLiteral(" FROM inportZmst");
    if (!m_con->exec(sqlZmst, &err))
        return fail(QStringLiteral("TBaseFileForm.inportZmst-Zmst-inportExecuteError"), err);
    // Every food has the units gram (1) and kilogram (2); a file that lacks them must not leave a
    // food whose gram lines point at nothing.
    const QString sqlTan = QStringLiteral(
        "INSERT INTO tan_m (Z_Code, PecNo, tan_cd, tan, jun, jyuuryou) SELECT inporttan_m.Z_Code, "
        "inporttan_m.NewPecNo, inporttan_m.tan_cd, inporttan_m.tan, inporttan_m.jun, inporttan_m.jyuuryou FROM inporttan_m");
    // Run once for gram (tan_cd 1, tan 'g', jun 1, jyuuryou 1.0) and once for kilogram (2, 'kg',
    // 2, 1000.0). It runs after the file's units are inserted, so the NOT EXISTS keeps any of
    // these units the file already carried.
    const QString sqlGram = QStringLiteral(
        "INSERT INTO tan_m (Z_Code, PecNo, tan_cd, tan, jun, jyuuryou) "
        "SELECT inportZmst.Z_Code, inportZmst.NewPecNo, %1, '%2', %1, %3 FROM inportZmst WHERE NOT EXISTS "
        "(SELECT 1 FROM tan_m WHERE tan_m.PecNo = inportZmst.NewPecNo AND tan_m.tan_cd = %1)");
    if (!m_con->exec(sqlTan, &err) || !m_con->exec(sqlGram.arg(1).arg(QStringLiteral("g")).arg(1.0, 0, 'f', 1), &err)
        || !m_con->exec(sqlGram.arg(2).arg(QStringLiteral("kg")).arg(1000.0, 0, 'f', 1), &err))
        return fail(QStringLiteral("TBaseFileForm.inportZmst-Tan_m-inportExecuteError"), err);
    if (!tx.commit())
        return fail(QStringLiteral("TBaseFileForm.inportZmst-DBConnection-Error"), tx.error());
    return true;
}

bool VTImportServices::CheckIngredientRecords(const QList<TZaiRecord> &zai, const QList<TtanRecord> &tan, QSet<qint32> *ingredients,
                                              QString *why)
{
    // Fills *ingredients as it goes, so numbers the caller already put in the set count as
    // duplicates too.
    for (const TZaiRecord &z : zai) {
        if (ingredients->contains(z.PecNo)) {
            *why = QStringLiteral("ingredient %1 is carried twice").arg(z.PecNo);
            return false;
        }
        ingredients->insert(z.PecNo);
    }
    QSet<QPair<qint32, qint32>> units;
    // A unit is keyed by ingredient and unit code together, and only the first problem found is
    // reported.
    for (const TtanRecord &t : tan) {
        if (units.contains({t.PecNo, t.TanCd})) {
            *why = QStringLiteral("unit %1 of ingredient %2 is carried twice").arg(t.TanCd).arg(t.PecNo);
            return false;
        }
        units.insert({t.PecNo, t.TanCd});
        // The negated weight test refuses NaN, 0 and negative weights.
        if (!(t.jyuuryou > 0)) {
            *why = QStringLiteral("unit %1 of ingredient %2 weighs nothing").arg(t.TanCd).arg(t.PecNo);
            return false;
        }
    }
    return true;
}
