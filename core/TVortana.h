#pragma once

#include "core/VTConnection.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// The application object: where the data folder is, which database files exist, the version and
// program code, the shared read-write connection RWCon, new ingredient record numbers, and the two
// small settings (print date, calculation basis). One object per program run (instance()).
//
// Database failures are written to the error log with the fixed failure lines and reported through
// the return values; nothing here throws or shows a window.
class TVortana
{
public:
    enum Kind {
        MainProgram, // fills the list of data databases (backup, restore, compaction)
        Companion    // the maintenance programs: the list stays empty
    };

    // Progress of the title window while links are made; all three do nothing by default.
    struct Progress
    {
        std::function<void(int)> extendMax;
        std::function<void()> step;
    };

    // dataDir empty: the data folder of the settings (VORTANA_DATA_DIR, system DB, per-user default).
    // scratchDir empty: the main and work databases live in the data folder, as for the window
    // program; the command-line tool passes a private folder so that it never shares them.
    TVortana(const QString &selfPath, Kind kind = MainProgram, const QString &dataDir = QString(),
             const QString &scratchDir = QString());
    virtual ~TVortana();

    TVortana(const TVortana &) = delete;
    TVortana &operator=(const TVortana &) = delete;

    static TVortana *instance();

    // False when the constructor could not read the ingredient master's highest record number.
    bool constructed() const { return m_constructError.isEmpty(); }
    QString constructError() const { return m_constructError; }
    // The detail of the last failure of an operation (for the caller to show; the log has the fixed line).
    QString lastError() const { return m_lastError; }

    // Paths and identity.
    QString AppPath() const { return ExePath; }
    QString DBName() const { return DBPath; }
    QString DBName2() const { return DBPath2; }
    QString DBDirectry() const { return DBDir; }
    QString DBPass() const { return DBPwd; }
    QString DefaultConnectionStr() const { return DefConStr; }
    QString WorksPath() const { return m_scratchDir + QStringLiteral("VTWorks.mdb"); }
    QString WorksTemplatePath() const { return DBDir + QStringLiteral("VTWorks2.mdb"); }
    QString CatalogPath() const { return DBDir + QStringLiteral("VTTables.mdb"); }
    int Maj() const { return lMaj; }
    int Min() const { return lMin; }
    int Rev() const { return lRev; }
    int Build() const { return lBui; }
    QString VersinString() const { return lVerString; }
    QString ProgramCode() const { return lPgCode; }
    // The data databases handled by backup, restore and compaction, in their fixed order.
    QStringList DataBases() const { return m_dataBases; }

    // The server holding the data (a libpq connection string; empty: the SQLite files of the data
    // folder). VTSettings::activeServer() when the object is made; the data folder still keeps the log.
    QString Server() const { return m_server; }
    bool isServer() const { return !m_server.isEmpty(); }
    // Opens a connection on the data (a server session, or the ingredient master's file); no
    // session tables or views. nullptr with *error on failure.
    std::unique_ptr<VTConnection> OpenDataConnection(bool readOnly, QString *error) const;

    // Resets the main and work databases from their templates. False when a copy failed.
    // On a server each session has its own, so there is nothing to reset.
    bool ClearWorks();
    // Opens RWCon on the main database (links attached, views created). ROCon is the same object.
    bool CreateConnection();
    void CloseConnection();
    VTConnection *RWCon() const { return m_rwCon.get(); }
    VTConnection *ROCon() const { return m_rwCon.get(); }
    // A connection of its own on the main database (built as DefaultConnectionStr says), for
    // operations that need one; the caller owns it. nullptr on failure (*error set).
    std::unique_ptr<VTConnection> OpenConnection(bool readOnly, QString *error = nullptr) const;

    // Links (recorded in the file's VT_Links table and attached when a connection opens).
    bool Linkedchk(bool ShowProgress);
    bool Linkedchk2(bool ShowProgress);
    bool LinkDummy2(bool ShowProgress);
    // Keep-open connections: one per distinct data database, each checked to hold "Dummy".
    bool OpenDummy();
    void CloseDummy();
    int LinkDBCnt() const { return m_linkDBCnt; }
    int OpenDummyCount() const { return int(m_dummyCon.size()); }

    // The record number for one new ingredient: above the highest number in the ingredient master and
    // above every number this transaction handed out already (an import numbers all its new ingredients
    // before it inserts them). Call it inside the writing transaction that inserts the ingredient, on
    // RWCon: the transaction holds the master's write lock, so no other program can take the same
    // number before the commit. Outside one the number is only a guess. On a server the number comes
    // from its sequence and is nobody else's wherever it is asked for. 0 when the master cannot be read.
    int NewPecNo();
    // The highest record number when the object was made (the start's check that the master reads).
    int MaxPecNo() const { return FMaxPecNo; }

    bool PrintDate() const;
    bool setPrintDate(bool value);

    void LoadCalcBaseSeting();
    bool CalcSyoumi() const { return lSyoumiBase; }
    void setCalcSyoumi(bool value);

    void setProgress(const Progress &p) { m_progress = p; }
    // Receives the text of a link that could not be made (the window shows it in a warning box);
    // the default writes it to the error log.
    void setWarningSink(std::function<void(const QString &)> sink) { m_warn = std::move(sink); }

protected:
    // LinkTable: records one link in the database behind RWCon unless a table or link of that
    // name exists there already.
    bool LinkTable(const QString &fileName, const QString &linkName, const QString &remoteName);
    bool openLinkTarget(const QString &path, const char *who);
    bool linkCatalog(const QString &target, bool reopenMain, bool ShowProgress);
    // The distinct data database files the catalogue names (failure lines of the keep-open links).
    bool readCatalogFiles(QStringList *files);
    bool checkServerSchemas();
    // A connection for reading or writing the two settings.
    std::unique_ptr<VTConnection> settingsConnection(bool readOnly, QString *error) const;
    void warn(const QString &text);
    // NewPecNo on a server: the next number of its sequence.
    int serverPecNo(VTConnection &con);

    QString ExePath;
    QString DBPath;
    QString DBPath2;
    QString DBDir;
    QString DBPwd;
    QString DefConStr;
    QString DefConStr2;
    int FMaxPecNo = 0;
    bool lSyoumiBase = true;
    int lMaj = 0, lMin = 0, lRev = 0, lBui = 0;
    QString lVerString;
    QString lPgCode;

private:
    QString m_server;
    QString m_scratchDir;
    QString m_constructError;
    QString m_lastError;
    QStringList m_dataBases;
    std::unique_ptr<VTConnection> m_rwCon;
    std::vector<std::unique_ptr<VTConnection>> m_dummyCon;
    // On a server: the constructor's connection, kept for the check of the data schemas (OpenDummy).
    std::unique_ptr<VTConnection> m_serverCheck;
    int m_linkDBCnt = 0;
    // The last number NewPecNo handed out and the transaction it belongs to.
    int m_lastPecNo = 0;
    quint64 m_lastPecNoTransaction = 0;
    Progress m_progress;
    std::function<void(const QString &)> m_warn;
    TVortana *m_previous = nullptr;
};
