#pragma once

#include "documents/TVTFileType.h"
#include "ui/documents/TCustomDragObject.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAction;
class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QLineEdit;
class QMdiSubWindow;
class QMenu;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class TProgres;
class TVTFile;
class TVTFileView;
class TVTFiles;

// The library window: the folder tree of one collection on the left with a search box above it, the
// documents of the selected folder (or the search results) on the right. From here documents and
// folders are created, renamed, deleted, copied, cut, pasted, dragged between folders and windows,
// exported, and export files dropped from the file manager are imported (by the windows that take
// a kind of file, through LoadFile).
//
// The window refers to documents by their codes and looks them up in the collection when it needs
// them, so a document deleted elsewhere never leaves it holding a dead object. It rebuilds itself
// whenever the collection asks its windows to refresh, except during its own changes, which it
// marks by being the collection's ActiveForm for their duration. The collection must outlive the
// window; when it goes first, the window closes.
class TBaseFileForm : public QWidget
{
    Q_OBJECT
public:
    enum ListAction {
        acOpen,
        acCut,
        acVTCopy,
        acPast,
        acFileDelete,
        acReName,
        acAllSelect,
        acFileCreate,
        acFolderCreate,
        acExpFile,
        acCount
    };
    enum ViewStyle { vsIcon, vsList, vsReport };
    // Hidden: the window shows the collection's root folder as one flat list; the folder pane (search
    // row, scope and tree) is not shown and is built only when something asks for it.
    enum class FolderPane { Shown, Hidden };

    explicit TBaseFileForm(TVTFiles *files, QWidget *parent = nullptr, FolderPane pane = FolderPane::Shown);
    ~TBaseFileForm() override;

    // Rebuilds the tree and reselects the previously selected folder (the collection's refresh).
    virtual void DataChange(TVTFile *chgRoot);
    // The collection was read again (another program changed it): the window shows it anew with the
    // same folder, open branches, search, and the list's selection of what is still there.
    void LibraryReloaded();
    // The current entry: a folder is selected in the tree; a document is opened in its editor.
    virtual void OpenSelected();
    virtual void InitList();
    virtual void MakeTree();
    virtual void MakeList(int rootCode);
    virtual void SetFiles(TVTFiles *files);
    virtual TVTFiles *GetFiles() const;
    // Imports one export file dropped onto the list into the selected folder. The base window takes
    // no files; false when nothing was imported.
    virtual bool LoadFile(const QString &path);
    // How many steps LoadFile reports through importStep() for one file.
    virtual int LoadFileSteps() const { return 1; }
    // Advances the progress window of the import that is running (nothing outside one).
    std::function<void()> importStep();
    // Imports dropped or opened export files one after the other (LoadFile) under the progress window,
    // which holds the program meanwhile, then says how many were read and into which folder; refused
    // files have had their own message.
    void importFiles(const QStringList &paths);

    // Puts the window into the frame's window area and window list (a plain top-level window when
    // there is no frame). Returns the frame's window, or nullptr.
    QMdiSubWindow *WindowCreate(const QString &caption);

    // The documents dragged (payload) come into target: moved within the same collection, pasted as
    // copies from another one. Targets that are not folders take nothing.
    void DropDocuments(const TCustomDragObject::Payload &payload, TVTFile *target);

    // The folder of the selected tree node (nullptr when none is selected).
    TVTFile *SelectedNode() const;
    // The selected documents of the list, top to bottom.
    QList<TVTFile *> SelectedFiles() const;
    // Selects the tree node of the folder with this code; false when the tree has none.
    bool SelectNode(int code);
    QTreeWidgetItem *TreeItem(int code) const;
    QTreeWidgetItem *ListItem(int code) const;
    // The search of the "検 索" button with the current text and scope.
    void Search();
    ViewStyle viewStyle() const { return m_viewStyle; }
    void setViewStyle(ViewStyle style);

    QAction *action(ListAction a) const { return m_actions[a]; }
    QTreeWidget *treeView() const;
    QTreeWidget *listView() const;
    QLineEdit *filterEdit() const;
    QPushButton *findButton() const;
    QRadioButton *findAllButton() const;
    QRadioButton *findFolderButton() const;
    // The context menus of the entries and of the list's free space (made on first use).
    QMenu *filesMenu() const;
    QMenu *listMenu() const;
    QTimer *dragTimer() const { return Timer1; }

    quint64 formId() const { return m_id; }
    // The live library window with this id, or nullptr.
    static TBaseFileForm *formById(quint64 id);

    // The document type this window lists and accepts from the clipboard.
    TVTFileType UsingVTFileType = ftRoot;
    // The list shows search results (from a search until the next tree selection).
    bool Filtering = false;
    bool IsUpperSort = true;
    // The column the list was last sorted by (-1: the collection's order).
    int SortedCol = -1;

public slots:
    void OpenExecute();
    void CutExecute();
    void VTCopyExecute();
    void PastExecute();
    void FileDeleteExecute();
    void ReNameExecute();
    void AllSelectExecute();
    void FileCreateExecute();
    void FolderCreateExecute();
    void ExpFileExecute();
    // The window became the active one: the paste action follows the clipboard's contents.
    void FormActivate();

protected:
    friend class TVTFileView;

    // Whether documents of this window can be opened in an editor (the library windows get their
    // editors with the editor windows).
    virtual bool CanOpenDocuments() const { return false; }
    virtual void OpenDocument(TVTFile *doc) { Q_UNUSED(doc); }
    // Names can be edited in place.
    virtual bool NamesEditable() const { return !m_browseOnly; }
    // Documents and folders may be dropped onto the tree and list.
    virtual bool AcceptsDrops() const { return !m_browseOnly; }
    // Export files dragged from the file manager may be dropped onto the list (LoadFile).
    virtual bool AcceptsFileDrops() const { return false; }
    // Whether these dragged documents may come in at all (before the per-document rules of the list
    // window); windows with narrower rules refuse here.
    virtual bool AcceptsDraggedDocuments(const TCustomDragObject::Payload &payload) const
    {
        Q_UNUSED(payload);
        return true;
    }
    enum FailedOperation { foPaste, foExport };
    // A paste (or a dropped copy) or an export of the document named failed; detail says why. The
    // library windows leave it to the log; editors tell the user.
    virtual void OperationFailed(FailedOperation op, const QString &name, const QString &detail);
    // Called whenever the current entry (the list's selection or the tree's node) changes.
    virtual void SelectionChanged();

    using ColumnTexts = std::function<QStringList(const TVTFile *)>;
    // Whether the list shows f for the folder rootCode (or the search with it).
    bool listShows(const TVTFile *f, int rootCode) const;
    // Fills the list: a row per entry listShows() accepts, with the texts of columns between the
    // name and the date; sorted by name, or left in the collection's order.
    void fillList(int rootCode, const ColumnTexts &columns, bool byName);
    // The list's columns: width 0 hides a column. A heading's tooltip, when given, goes into the
    // heading before the view sees it (each later change makes the header measure itself again).
    void setListColumns(const QStringList &captions, const QList<int> &widths, const QList<bool> &rightAligned,
                        const QStringList &toolTips = {});
    // Whether the list's column was given width 0 by setListColumns: it is never shown.
    bool listColumnHidden(int column) const { return m_hiddenColumns.value(column); }
    // A list row for doc: name, the extra column texts, the date; not selected.
    QTreeWidgetItem *newListItem(const TVTFile *doc, const QStringList &columns) const;
    QString dateText(const TVTFile *doc) const;
    // A document on the clipboard as cut is shown dimmed until it is pasted or the clipboard changes.
    void markCut(QTreeWidgetItem *item, const TVTFile *doc) const;
    void updateCutMarks();
    // The document an entry of the tree or list names (nullptr once it is gone).
    TVTFile *docOf(const QTreeWidgetItem *item) const;
    // The entry the actions apply to: the list's selection when the list is the current side and
    // has one, otherwise the tree's node.
    bool listIsCurrent() const;
    void updateActions();
    // Hides and disables every action that changes the library (finders browse only).
    void setBrowseOnly();
    bool browseOnly() const { return m_browseOnly; }
    // Back to how a new window shows its list: no rows, no sort, the detailed view, no search, no
    // scrolling, the context menus closed (a kept window made over for another collection).
    void resetView();
    // Sorts the list by column, ascending or descending, as a header click does.
    void sortList(int column, bool ascending);

    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Drag and drop, called by the tree and list.
    void StartDrag(TVTFileView *view, Qt::DropActions actions);
    void ViewDragEnter(TVTFileView *view, QDragEnterEvent *event);
    void ViewDragMove(TVTFileView *view, QDragMoveEvent *event);
    void ViewDragLeave(TVTFileView *view, QDragLeaveEvent *event);
    void ViewDrop(TVTFileView *view, QDropEvent *event);

    QPointer<TVTFiles> VTFs;

    // The folder pane's widgets are nullptr until it is built (see FolderPane).
    TVTFileView *TreeView1 = nullptr;
    TVTFileView *ListView1;
    QLineEdit *EditFilter = nullptr;
    QPushButton *FindBtn = nullptr;
    QRadioButton *FindAll = nullptr;
    QRadioButton *FindFolder = nullptr;
    QTimer *Timer1;
    QMenu *FilesMenu = nullptr;
    QMenu *ListMenu = nullptr;
    QSplitter *Splitter5;
    // Layout hooks for the windows built on this one.
    QVBoxLayout *m_mainLayout;
    QVBoxLayout *m_rightLayout;
    QMenu *m_newMenu = nullptr;

private:
    void buildFolderPane();
    // The folder tree, its pane built first when it was not yet.
    TVTFileView *tree() const;
    void setUpDragging(TVTFileView *view);
    void applyBrowseOnly();
    // The collection's root folder; the code of the folder the list shows.
    TVTFile *rootFolder() const;
    int shownFolderCode() const;
    void createActions();
    void createMenus();
    void buildTree();
    void treeNodeChanged();
    void listSelectionChanged();
    void itemRenamed(TVTFileView *view, QTreeWidgetItem *item, int column);
    void listContextMenu(const QPoint &pos);
    void treeContextMenu(const QPoint &pos);
    void headerClicked(int column);
    bool isActiveHere() const;
    void bringToFront();
    // What a drop at pos would do; nullptr target when it is refused.
    TVTFile *documentDropTarget(TVTFileView *view, const QPoint &pos, const TCustomDragObject::Payload &p,
                                Qt::DropAction *action) const;
    QStringList droppedFiles(TVTFileView *view, const QMimeData *data) const;
    void updatePaste();
    // Deletes doc through its collection with the progress window the collection asks for; documents
    // that refuse (open in an editor) leave their message for showRefusals().
    void deleteThrough(TVTFiles *files, TVTFile *doc);
    void showRefusals();
    static QString cutName(const QString &name);

    QWidget *m_folderPane = nullptr;
    QAction *m_actions[acCount] = {};
    QList<bool> m_hiddenColumns;
    QIcon m_folderIcon;
    QIcon m_fileIcon;
    ViewStyle m_viewStyle = vsReport;
    quint64 m_id = 0;
    int m_filling = 0;
    bool m_renaming = false;
    bool m_listActive = false;
    bool m_browseOnly = false;
    // The user sorted by a column header: the sort stays when the list is filled again.
    bool m_sortChosen = false;
    QStringList m_refusals;
    QPointer<TProgres> m_importProgress;
};
