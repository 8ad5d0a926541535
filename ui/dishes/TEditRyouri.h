#pragma once

#include "dishes/TTanniList.h"
#include "documents/TVTFiles.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QBoxLayout;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TComboZmst;
class TFindZaiLite;
class TRyData;
class TRyLineGrid;
class TRyLineTable;
class TRyouriFile;
class TZaiFinder;

// The dish editor: name, servings, memo and the ingredient lines of one dish document, with the
// lookup pop-up under the food-number cell and the unit drop-down over the unit cell. The lines and
// their rules live in a TRyLineTable; this window shows them and forwards what the person does.
//
// The document is not owned; while the editor exists the document is open in it (Open/Close) and its
// EditData are the editor's lines. Saving goes through the document; a failed save keeps the changes
// marked unsaved and says so.
class TEditRyouri : public QWidget
{
    Q_OBJECT
public:
    TEditRyouri(TRyouriFile *file, QWidget *parent = nullptr);
    ~TEditRyouri() override;

    // Shows the document's fields and the lines its Load put into the editor's lines.
    virtual void LoadFileData();
    // Puts a food into the row being worked on (the pop-up and the finder call this).
    void AddZai(int pecNo);
    // Puts the foods chosen in the finder into the lines: the first into the current row, each further
    // one right after the previous one; then the new row is current.
    void AddZaiList(const QList<int> &pecNos);
    // The finder closed.
    void ZaiFinderClose();
    TZaiFinder *zaiFinder() const;
    TRyData &DataRecord();
    bool Edited() const { return Edit; }
    TRyouriFile *document() const { return RyFile; }
    // The document is being destroyed (called from its destructor, before it asks the editor to
    // close): it is let go unread, and the close that follows neither asks nor touches it.
    Q_INVOKABLE virtual void documentDestroyed();

    // Validates the fields (an information box and the focus on the field at the first failure).
    virtual bool Validate();
    // "保存" / "食品登録": asks, validates, stores.
    bool SaveExecute();
    // Validates and stores without asking; false (changes still marked) when the store failed. When
    // another program changed the stored document after it was opened here, it asks first
    // (changedByOthersQuestion): No stores nothing and keeps the other's version.
    bool SaveWithoutAsking();
    static QString changedByOthersQuestion(const QString &name);

    TRyLineTable *lineTable() const { return m_lines; }
    TRyLineGrid *grid() const { return ZaiGrid; }
    TFindZaiLite *lookUp() const { return ZaiLookUp; }
    QComboBox *unitBox();
    QLineEdit *nameEdit() const { return RyNameEdit; }
    QLineEdit *servingsEdit() const { return NinzuEdit; }
    QPlainTextEdit *memoEdit();
    QString memoText() const;
    QTabWidget *pages() const { return PageControl; }
    QPushButton *saveButton() const { return SaveBtn; }
    QPushButton *closeButton() const { return CloseBtn; }
    QPushButton *deleteButton() const { return DeleteBtn; }
    QPushButton *upButton() const { return UpBtn; }
    QPushButton *downButton() const { return DownBtn; }
    QPushButton *finderButton() const { return FinderBtn; }

    // The line commands.
    void DeleteLine();
    void MoveLineUp();
    void MoveLineDown();

protected:
    // The question before a save and the one on closing with unsaved changes, by document kind.
    virtual QString saveQuestion() const;
    virtual QString closeQuestion() const;
    // Writes the fields into the document and saves it; false when the document refused.
    virtual bool storeDocument();
    virtual void linesChanged();
    // The ingredient finder (F3, "材料検索") and the unit dialog behind "新規追加" (true and the new
    // unit's code when one was stored for the food).
    virtual void openIngredientFinder();
    virtual bool addNewUnit(int pecNo, int *tanCd);
    // Labels and edits laid out in a row above the pages; subclasses add theirs.
    QBoxLayout *fieldRow() const { return m_fieldRow; }
    QBoxLayout *buttonColumn() const { return m_buttons; }
    QBoxLayout *totalsRow() const { return m_totalsRow; }
    QPushButton *addButton(const QString &caption, const char *objectName);
    void setEdited() { Edit = true; }
    void showFailure(const QString &text);
    // Shows text (information), puts the focus on focus and returns false.
    bool refuse(const QString &text, QWidget *focus);
    // The message for an empty name.
    virtual QString nameMissingText() const { return QStringLiteral("ファイル名を入力してください。"); }
    // Checks of the fields a subclass adds, between the servings and the lines; true when they pass.
    virtual bool ValidateMore() { return true; }
    // The rules a stored document obeys however it arrives (entry, import, the command line), checked
    // before a save; true when they pass, otherwise the person has been told.
    virtual bool CheckDocumentRules() { return true; }
    // The window's caption (and its frame's, in the window menu) from the document's name.
    void updateCaption();
    // Makes a closed editor as a new one for file, before the document loads its lines into it: no
    // lines, fields, memo editor, unit or finder state, deferred work or library of the last document
    // are left; the first page, the grid scrolled home with its first column widths.
    void resetFor(TRyouriFile *file);
    // The library of the document the editor was opened on (kept after closing).
    TVTFiles *library() const { return m_library.data(); }
    // The window was made on the lookup list the editors use now (the list is read again when the
    // master's foods change).
    bool onCurrentLookupList() const;
    // The close was accepted and the document let go; documentGone when the document was being
    // destroyed. Deleted on close unless an override keeps the window.
    virtual void closeAccepted(bool documentGone) { Q_UNUSED(documentGone); }

    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    TRyouriFile *RyFile;
    QString BCode;
    int SctPecNo = 0;
    TTanniList TanList;
    bool Edit = false;
    QPointer<TZaiFinder> ZaiFinder;

    QLineEdit *RyNameEdit;
    QLineEdit *NinzuEdit;
    QTabWidget *PageControl;
    QPlainTextEdit *MemoEdit = nullptr;
    TRyLineGrid *ZaiGrid;
    QComboBox *TanniBox = nullptr;
    TFindZaiLite *ZaiLookUp;
    QPushButton *SaveBtn;
    QPushButton *CloseBtn;
    QPushButton *DeleteBtn;
    QPushButton *FinderBtn;
    QPushButton *UpBtn;
    QPushButton *DownBtn;

private:
    void currentCellChanged(const QModelIndex &current, const QModelIndex &previous);
    void codeCommitted(int row, const QString &text);
    void enterPressed();
    void escapePressed();
    void rowDragged(int from, int to);
    void showUnitBox(int row);
    void unitChosen(int index);
    void loadUnits(int row);
    void placeLookUp();
    void memoChanged();
    void setMemoTabText(bool empty);
    void selectCell(int row, int column);
    void followDocumentName();
    void watchLibrary();
    void setDefaultColumnWidths();

    std::shared_ptr<TComboZmst> m_foods;
    QWidget *m_memoPage;
    QString m_memo;
    QString m_shownName; // the document's name when the fields were last filled or saved
    TRyLineTable *m_lines;
    QBoxLayout *m_fieldRow;
    QBoxLayout *m_buttons;
    QBoxLayout *m_totalsRow;
    bool m_unitFilling = false;
    bool m_closing = false;
    bool m_documentGone = false;
    QPointer<TVTFiles> m_library;
    QMetaObject::Connection m_followName;
    // Counts the documents the window was made for: work deferred for one is dropped for the next.
    quint64 m_generation = 0;
};
