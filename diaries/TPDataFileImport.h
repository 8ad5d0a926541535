#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class TDiFiles;
class TPDataFile;
class TPDataFiles;
class TVTFile;

// Import of a person export file (".VTP"): the file is checked completely first (TPDataExportFile);
// then, as one unit of work, its ingredients go into the master (matched by food number and name,
// or added under new record numbers), its diary becomes a new personal diary with every day, dish and
// line (in grams), and the person a new person linked to it. A refused or failed import leaves no
// person, diary, ingredient or work row behind.
class TPDataFileImport
{
public:
    TPDataFileImport(TPDataFiles *persons, TDiFiles *diaries, std::function<int()> newPecNo);
    TPDataFile *LoadFile(const QString &path, TVTFile *folder);
    TPDataFile *ImportBytes(const QByteArray &bytes, TVTFile *folder);
    QString lastError() const { return m_error; }
    QString lastMessage() const { return m_message; }

private:
    TPDataFiles *m_persons;
    TDiFiles *m_diaries;
    std::function<int()> m_newPecNo;
    QString m_error;
    QString m_message;
};
