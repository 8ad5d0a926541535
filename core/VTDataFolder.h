#pragma once

#include <QString>
#include <QStringList>

// The data folder and the shipped templates it is made from.
class VTDataFolder
{
public:
    enum State {
        Missing,     // the folder does not exist
        Empty,       // no data database in it
        Partial,     // some data databases are there, others are missing
        Initialised  // every database file is there
    };

    struct Result
    {
        bool ok = false;
        bool changed = false;
        QString message;
    };

    // The data databases: what backup, restore and compaction handle, in their fixed order.
    static QStringList dataFiles();
    // Every file the templates folder ships.
    static QStringList templateFiles();
    static QString logFileName() { return QStringLiteral("VTErrLog.txt"); }

    // The folder holding the built templates: VORTANA_TEMPLATE_DIR, else "templates" beside the
    // program, else "../share/vortana/templates" from it. Empty when none holds the templates.
    static QString templateDir();

    static State state(const QString &dir, QStringList *missing = nullptr);

    // Creates a data folder from the templates (all database files, an empty log, links prepared).
    // An initialised folder is left as it is (changed = false). A partial one is refused. On any
    // failure the files this call added are removed again.
    static Result initialise(const QString &dir);
};
