/*
 * Runs the library window: a folder tree beside a list showing the documents of the chosen folder,
 * or the results of a search. It offers open, cut, copy, paste, delete, rename, create and export
 * as actions and context menus, and takes drags from other windows and local files from outside.
 * Each window registers under a numeric id so a drag's payload can find the window it came from.
 * It attaches to a TVTFiles collection, whose refresh and reload signals rebuild the tree and
 * list. A counter, m_filling, is raised around changes the code makes itself, so the views' change
 * signals do not refill the list or start a rename. Work that runs later looks documents up again
 * by code.
 */
#include "ui/documents/TBaseFileForm.h"

#include "core/VTCommon.h"
#include "core/VTErr.h"
#include "core/VTMessages.h"
#include "documents/ClipRecord.h"
#include "documents/TVTClipBord.h"
#include "documents/TVTFile.h"
#include "documents/TVTFiles.h"
#include "documents/VTListScope.h"
#include "ui/core/TKyoMainFrm.h"
#include "ui/core/TProgres.h"
#include "ui/core/VTApplication.h"
#include "ui/core/VTFileDialog.h"
#include "ui/core/VTMessageBox.h"
#include "ui/documents/TVTFileItem.h"
#include "ui/documents/TVTFileView.h"
#include "ui/documents/TVTNameDelegate.h"
#include "ui/documents/VTNameKeyFilter.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <memory>

namespace {

// Longest name a rename keeps, counted in UTF-16 units; cutName trims longer names to this.
const int kNameLength = 20;
// Odd rows of the detailed list (a stored colour, 0x00BBGGRR).
const int kOddRowColour = 16772057;

// Ids start at 1 and only grow, so a closed window's id is never handed to a new one. A drag
// payload that names a closed window therefore finds nothing.
quint64 g_nextFormId = 1;

// Every window alive, by id. A constructor adds the window and its destructor removes it; formById
// reads it.
QHash<quint64, TBaseFileForm *> &liveForms()
{
    static QHash<quint64, TBaseFileForm *> forms;
    return forms;
}

// Marks the window as the one making the current change, so that the collection does not ask it to
// rebuild itself in the middle of it.
class ActiveScope
{
public:
    // Saves the collection's current ActiveForm and puts form in its place for the lifetime of the
    // scope; a null collection makes the scope do nothing.
    ActiveScope(TVTFiles *files, QObject *form)
        : m_files(files)
    {
        if (m_files) {
            m_previous = m_files->ActiveForm;
            m_files->ActiveForm = form;
        }
    }
    // Puts back whatever was active before, so scopes nest. If the collection was destroyed
    // meanwhile, the QPointer is null and nothing is written.
    ~ActiveScope()
    {
        if (m_files)
            m_files->ActiveForm = m_previous;
    }
    ActiveScope(const ActiveScope &) = delete;
    ActiveScope &operator=(const ActiveScope &) = delete;

private:
    // Guarded pointers: the collection or the previous form may be destroyed while the scope is
    // open.
    QPointer<TVTFiles> m_files;
    QPointer<QObject> m_previous;
};

// Shows the wait cursor for as long as the object lives, and restores it on every exit path, early
// returns included.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// The folder and the document icon of the lists, drawn once for every window: the style paints them
// anew on each call, which costs more than filling a list.
const QIcon &listIcon(bool folder)
{
    // Index 0 is the document icon, index 1 the folder icon. Both are shared by every window.
    static QIcon icons[2];
    static bool made = false;
    if (!made) {
        QStyle *st = QApplication::style();
        // The folder icon carries a closed-folder pixmap for the Normal mode and an open-folder
        // one for Selected, so a selected folder row shows it open.
        icons[1].addPixmap(st->standardIcon(QStyle::SP_DirClosedIcon).pixmap(32), QIcon::Normal);
        icons[1].addPixmap(st->standardIcon(QStyle::SP_DirOpenIcon).pixmap(32), QIcon::Selected);
        icons[0] = st->standardIcon(QStyle::SP_FileIcon);
        made = true;
        // Pixmaps go before the application does.
        qAddPostRoutine([] {
            // Releases the pixmaps before the application is torn down, and clears the flag so a
            // later call would build them again.
            icons[0] = icons[1] = QIcon();
            made = false;
        });
    }
    return icons[folder ? 1 : 0];
}

// Starts the export dialog on the removable drive that VTCommon::RemovableDrive reports. When it
// leaves the string empty, the dialog starts in the home folder.
QString exportStartFolder()
{
    QString root;
    VTCommon::RemovableDrive(root);
    return root.isEmpty() ? QDir::homePath() : root;
}

} // namespace

// Builds the window's widgets, registers it by id and, when a collection is given, attaches to it.
// With FolderPane::Hidden the tree and search row are not built until tree() first asks for them.
TBaseFileForm::TBaseFileForm(TVTFiles *files, QWidget *parent, FolderPane pane)
    : QWidget(parent)
{
    // Registered before anything else, so formById already finds the window while SetFiles below
    // runs.
    m_id = g_nextFormId++;
    liveForms().insert(m_id, this);
    setObjectName(QStringLiteral("BaseFileForm"));
    setFocusPolicy(Qt::NoFocus);

    // Each window keeps its own copies of the shared icons; markCut and buildTree read them from
    // here.
    m_folderIcon = listIcon(true);
    m_fileIcon = listIcon(false);

    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setContentsMargins(6, 6, 6, 6);
    m_mainLayout->setSpacing(6);

    Splitter5 = new QSplitter(Qt::Horizontal, this);
    Splitter5->setObjectName(QStringLiteral("Splitter5"));
    Splitter5->setChildrenCollapsible(false);

    // The folder pane: the search row, its scope and the folder tree. A window that shows one flat
    // folder leaves it hidden and builds it only when something asks for it.
    m_folderPane = new QWidget(Splitter5);
    // A hidden pane is still added to the splitter below, so building it later needs no change to
    // the layout.
    if (pane == FolderPane::Shown)
        buildFolderPane();
    else
        m_folderPane->hide();

    auto *right = new QWidget(Splitter5);
    m_rightLayout = new QVBoxLayout(right);
    m_rightLayout->setContentsMargins(0, 0, 0, 0);
    m_rightLayout->setSpacing(6);
    // The list is a tree widget with one level of items, shown as a table; TVTFileView forwards
    // drag events back to this form.
    ListView1 = new TVTFileView(TVTFileView::List, this, right);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // No edit triggers: renaming starts only through ReNameExecute, which calls editItem itself.
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setItemDelegate(new TVTNameDelegate(ListView1));
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    ListView1->setAlternatingRowColors(true);
    QPalette pal = ListView1->palette();
    const int c = kOddRowColour;
    // The stored value holds red in its low byte. For 0x00332211 this gives red 0x11, green 0x22
    // and blue 0x33.
    pal.setColor(QPalette::AlternateBase, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    ListView1->setPalette(pal);
    ListView1->header()->setSectionsClickable(true);
    ListView1->header()->setSortIndicatorShown(false);
    ListView1->header()->setStretchLastSection(false);
    // The filter watches focus: focus entering the list makes the list, rather than the tree, the
    // source of the selected entries.
    ListView1->installEventFilter(this);
    m_rightLayout->addWidget(ListView1, 1);

    setUpDragging(ListView1);

    Splitter5->addWidget(m_folderPane);
    Splitter5->addWidget(right);
    Splitter5->setStretchFactor(0, 0);
    Splitter5->setStretchFactor(1, 1);
    Splitter5->setSizes({240, 760});
    m_mainLayout->addWidget(Splitter5, 1);

    // Started by a drag held over a window that is not active. The timeout stops the timer first,
    // so each start brings the window forward at most once.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(800);
    Timer1->setSingleShot(false);
    connect(Timer1, &QTimer::timeout, this, [this]() {
        Timer1->stop();
        bringToFront();
    });

    // Actions must exist before the signals below can fire, since the double-click handler reads
    // m_actions.
    createActions();
    // The context menus are made when first opened.

    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this]() { listSelectionChanged(); });
    // A double-click opens only what the Open action currently allows, for example nothing in
    // browse-only mode.
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this]() {
        if (m_actions[acOpen]->isEnabled())
            OpenSelected();
    });
    // itemChanged also fires when the code sets text; itemRenamed ignores it while m_filling or
    // m_renaming is set.
    connect(ListView1, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem *item, int column) { itemRenamed(ListView1, item, column); });
    connect(ListView1, &QWidget::customContextMenuRequested, this, &TBaseFileForm::listContextMenu);
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, &TBaseFileForm::headerClicked);

    // Attached last, after every widget and action exists, because SetFiles connects signals that
    // refill the views.
    if (files)
        SetFiles(files);
    VTErr::log(QStringLiteral("TBaseFileForm-FormCreate"));
}

// Drags start and drops land on both views. The drop indicator is hidden: the target is always a
// whole folder, never a gap between rows.
void TBaseFileForm::setUpDragging(TVTFileView *v)
{
    v->setDragEnabled(true);
    v->setAcceptDrops(true);
    v->viewport()->setAcceptDrops(true);
    v->setDragDropMode(QAbstractItemView::DragDrop);
    v->setDropIndicatorShown(false);
}

// Builds the search row, the scope buttons and the folder tree into the pane. The early return
// makes repeated calls harmless.
void TBaseFileForm::buildFolderPane()
{
    if (TreeView1)
        return;
    QWidget *left = m_folderPane;
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(4);
    auto *searchRow = new QHBoxLayout;
    EditFilter = new QLineEdit(left);
    EditFilter->setObjectName(QStringLiteral("EditFilter"));
    // Two filters on the same field: VTNameKeyFilter handles keys, and this form watches focus so
    // that Delete is disabled while the field has focus.
    EditFilter->installEventFilter(new VTNameKeyFilter(EditFilter));
    EditFilter->installEventFilter(this);
    FindBtn = new QPushButton(QStringLiteral("検 索"), left);
    FindBtn->setObjectName(QStringLiteral("FindBtn"));
    FindBtn->setFocusPolicy(Qt::NoFocus);
    searchRow->addWidget(EditFilter, 1);
    searchRow->addWidget(FindBtn);
    leftLayout->addLayout(searchRow);
    FindFolder = new QRadioButton(QStringLiteral("選択フォルダ内のみ検索"), left);
    FindFolder->setObjectName(QStringLiteral("FindFolder"));
    FindFolder->setChecked(true);
    FindAll = new QRadioButton(QStringLiteral("全てのフォルダを検索"), left);
    FindAll->setObjectName(QStringLiteral("FindAll"));
    leftLayout->addWidget(FindFolder);
    leftLayout->addWidget(FindAll);

    TreeView1 = new TVTFileView(TVTFileView::Tree, this, left);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setItemDelegate(new TVTNameDelegate(TreeView1));
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    TreeView1->setMinimumWidth(180);
    TreeView1->installEventFilter(this);
    leftLayout->addWidget(TreeView1, 1);

    setUpDragging(TreeView1);

    connect(FindBtn, &QPushButton::clicked, this, &TBaseFileForm::Search);
    connect(EditFilter, &QLineEdit::returnPressed, this, &TBaseFileForm::Search);
    // Search results follow a change of scope at once (one of the two buttons toggles either way).
    connect(FindFolder, &QRadioButton::toggled, this, [this]() {
        if (Filtering)
            Search();
    });
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this]() { treeNodeChanged(); });
    // Choosing the folder that is already chosen shows it again, ending a search.
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        if (Filtering && item == TreeView1->currentItem())
            treeNodeChanged();
    });
    connect(TreeView1, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem *item, int column) { itemRenamed(TreeView1, item, column); });
    connect(TreeView1, &QWidget::customContextMenuRequested, this, &TBaseFileForm::treeContextMenu);
}

// Returns the folder tree, building it on first use. The const_cast lets read-only accessors
// create the pane lazily.
TVTFileView *TBaseFileForm::tree() const
{
    if (!TreeView1) {
        // Built late (a window that shows one folder): the tree shows the collection with its root
        // chosen, as if it had been there from the start, and the list stays as it is.
        auto *self = const_cast<TBaseFileForm *>(this);
        self->buildFolderPane();
        // A window already set to browse-only gets the same drag and edit limits on the new tree.
        if (m_browseOnly)
            self->applyBrowseOnly();
        self->buildTree();
        if (QTreeWidgetItem *root = TreeView1->topLevelItem(0)) {
            // Raising m_filling keeps treeNodeChanged from refilling the list when the root
            // becomes current.
            ++self->m_filling;
            TreeView1->setCurrentItem(root);
            --self->m_filling;
        }
    }
    return TreeView1;
}

// Detaches from the views, from the registry and from the collection before the widgets are
// destroyed.
TBaseFileForm::~TBaseFileForm()
{
    // FormDestroy: the collection forgets the window before it goes. An edit still open would be
    // committed while the views go down: nothing of this window may answer it any more.
    if (TreeView1)
        TreeView1->disconnect(this);
    ListView1->disconnect(this);
    ListView1->header()->disconnect(this);
    // From here on, a drag payload naming this window's id finds nothing.
    liveForms().remove(m_id);
    if (VTFs) {
        disconnect(VTFs, nullptr, this, nullptr);
        VTFs->FormDelete(this);
    }
}

// Null for an id that was never issued or whose window has closed.
TBaseFileForm *TBaseFileForm::formById(quint64 id)
{
    return liveForms().value(id, nullptr);
}

QTreeWidget *TBaseFileForm::treeView() const
{
    return tree();
}

// The accessors for the search widgets build the folder pane first, so they never return null.
QLineEdit *TBaseFileForm::filterEdit() const
{
    tree();
    return EditFilter;
}

QPushButton *TBaseFileForm::findButton() const
{
    tree();
    return FindBtn;
}

QRadioButton *TBaseFileForm::findAllButton() const
{
    tree();
    return FindAll;
}

QRadioButton *TBaseFileForm::findFolderButton() const
{
    tree();
    return FindFolder;
}

// Looks the root up again by its code, so callers get the collection's entry and not the object
// Root() returned.
TVTFile *TBaseFileForm::rootFolder() const
{
    return VTFs && VTFs->Root() ? VTFs->GetItem(VTFs->Root()->FileCode()) : nullptr;
}

// The code of the folder whose contents the list shows. Without a tree this is the root's code, or
// 0 when there is no root; with a tree it is the current node's stored code, or 0 when there is no
// current node.
int TBaseFileForm::shownFolderCode() const
{
    if (!TreeView1) {
        const TVTFile *root = rootFolder();
        return root ? root->FileCode() : 0;
    }
    const QTreeWidgetItem *node = TreeView1->currentItem();
    // Every tree and list item stores its document's file code under Qt::UserRole at column 0;
    // docOf and all lookups by code depend on this.
    return node ? node->data(0, Qt::UserRole).toInt() : 0;
}

QTreeWidget *TBaseFileForm::listView() const
{
    return ListView1;
}

// Makes the window's actions from one table: text, shortcut and handler, stored in m_actions by
// their id.
void TBaseFileForm::createActions()
{
    struct Def
    {
        ListAction id;
        const char *name;
        QString text;
        QKeySequence key;
        void (TBaseFileForm::*slot)();
    };
    const Def defs[] = {
        {acOpen, "Open", QStringLiteral("開く"), QKeySequence(), &TBaseFileForm::OpenExecute},
        {acCut, "Cut", QStringLiteral("切り取り"), QKeySequence(Qt::CTRL | Qt::Key_X), &TBaseFileForm::CutExecute},
        {acVTCopy, "VTCopy", QStringLiteral("コピー"), QKeySequence(Qt::CTRL | Qt::Key_C), &TBaseFileForm::VTCopyExecute},
        {acPast, "Past", QStringLiteral("貼り付け"), QKeySequence(Qt::CTRL | Qt::Key_V), &TBaseFileForm::PastExecute},
        {acFileDelete, "FileDelete", QStringLiteral("削除"), QKeySequence(Qt::Key_Delete), &TBaseFileForm::FileDeleteExecute},
        {acReName, "ReName", QStringLiteral("名前の変更"), QKeySequence(Qt::Key_F2), &TBaseFileForm::ReNameExecute},
        {acAllSelect, "AllSelect", QStringLiteral("全て選択"), QKeySequence(Qt::CTRL | Qt::Key_A), &TBaseFileForm::AllSelectExecute},
        {acFileCreate, "FileCreate", QStringLiteral("ファイル"), QKeySequence(), &TBaseFileForm::FileCreateExecute},
        {acFolderCreate, "FolderCreate", QStringLiteral("フォルダ"), QKeySequence(), &TBaseFileForm::FolderCreateExecute},
        {acExpFile, "ExpFile", QStringLiteral("エクスポート"), QKeySequence(Qt::Key_E), &TBaseFileForm::ExpFileExecute},
    };
    for (const Def &d : defs) {
        auto *a = new QAction(d.text, this);
        a->setObjectName(QString::fromLatin1(d.name));
        a->setShortcut(d.key);
        // Each library window has its own actions: the keys work in the window that has the focus.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, d.slot);
        addAction(a);
        m_actions[d.id] = a;
    }
    // Paste stays off until updatePaste finds entries of the right kind on the clipboard.
    m_actions[acPast]->setEnabled(false);
    m_actions[acFileCreate]->setEnabled(CanOpenDocuments());
}

// Menus are built on first request; the const_cast lets the const accessors create them.
QMenu *TBaseFileForm::filesMenu() const
{
    const_cast<TBaseFileForm *>(this)->createMenus();
    return FilesMenu;
}

QMenu *TBaseFileForm::listMenu() const
{
    const_cast<TBaseFileForm *>(this)->createMenus();
    return ListMenu;
}

// Builds both context menus once. FilesMenu acts on the chosen entries; ListMenu offers create,
// view style, arrange and paste.
void TBaseFileForm::createMenus()
{
    if (FilesMenu)
        return;
    FilesMenu = new QMenu(this);
    FilesMenu->setObjectName(QStringLiteral("FilesMenu"));
    for (ListAction a : {acOpen, acCut, acVTCopy, acFileDelete, acReName, acExpFile})
        FilesMenu->addAction(m_actions[a]);

    ListMenu = new QMenu(this);
    ListMenu->setObjectName(QStringLiteral("ListMenu"));
    m_newMenu = ListMenu->addMenu(QStringLiteral("新規作成"));
    m_newMenu->addAction(m_actions[acFileCreate]);
    m_newMenu->addAction(m_actions[acFolderCreate]);
    QMenu *view = ListMenu->addMenu(QStringLiteral("表示"));
    auto *styles = new QActionGroup(ListMenu);
    const std::pair<QString, ViewStyle> styleDefs[] = {
        {QStringLiteral("アイコン"), vsIcon}, {QStringLiteral("一覧"), vsList}, {QStringLiteral("詳細"), vsReport}};
    // The three view styles form an exclusive group. The one checked at build time is m_viewStyle,
    // which is why resetView discards the menus.
    for (const auto &[text, style] : styleDefs) {
        QAction *a = view->addAction(text);
        a->setCheckable(true);
        a->setChecked(style == m_viewStyle);
        styles->addAction(a);
        const ViewStyle s = style;
        connect(a, &QAction::triggered, this, [this, s]() { setViewStyle(s); });
    }
    // Kept for the familiar menu; the list is sorted by its column headers.
    QMenu *arrange = ListMenu->addMenu(QStringLiteral("アイコンの整列"));
    // These arrange actions are connected to nothing; choosing one does not change the order of
    // the list.
    arrange->addAction(QStringLiteral("名前順"));
    arrange->addAction(QStringLiteral("更新日時"));
    ListMenu->addAction(m_actions[acPast]);
    // A browse-only window hides the create submenu. setBrowseOnly also hides it if the menu
    // already exists.
    if (m_browseOnly)
        m_newMenu->menuAction()->setVisible(false);
}

// Returns the window to its starting state: report view, no search, no sort chosen, headings back
// in their places and both scrollbars at the start.
void TBaseFileForm::resetView()
{
    Timer1->stop();
    // The context menus carry the chosen view style: they are made again on first use.
    delete FilesMenu;
    delete ListMenu;
    FilesMenu = ListMenu = m_newMenu = nullptr;
    m_viewStyle = vsReport;
    Filtering = false;
    IsUpperSort = true;
    SortedCol = -1;
    m_sortChosen = false;
    m_listActive = false;
    m_refusals.clear();
    if (EditFilter) {
        EditFilter->clear();
        FindFolder->setChecked(true);
    }
    ListView1->clear();
    QHeaderView *header = ListView1->header();
    header->setSortIndicatorShown(false);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    // Headings dragged to another place go back to their own.
    for (int logical = 0; logical < header->count(); ++logical)
        if (header->visualIndex(logical) != logical)
            header->moveSection(header->visualIndex(logical), logical);
    ListView1->horizontalScrollBar()->setValue(0);
    ListView1->verticalScrollBar()->setValue(0);
}

// Switches the window to another collection. It detaches from the old one, registers with the new
// one and listens for refreshes, reloads and its destruction. Passing the current collection does
// nothing; passing null only detaches.
void TBaseFileForm::SetFiles(TVTFiles *files)
{
    if (VTFs == files)
        return;
    if (VTFs) {
        disconnect(VTFs, nullptr, this, nullptr);
        VTFs->FormDelete(this);
    }
    VTFs = files;
    if (!VTFs)
        return;
    VTFs->FormAdd(this);
    // A refresh names the window making the change; that window skips it and updates its views
    // itself.
    connect(VTFs, &TVTFiles::refreshRequested, this, [this](TVTFile *chgRoot, QObject *skip) {
        if (skip != this)
            DataChange(chgRoot);
    });
    connect(VTFs, &TVTFiles::reloaded, this, &TBaseFileForm::LibraryReloaded);
    // Nothing is shown from a collection that is gone (restore, shutdown).
    connect(VTFs, &QObject::destroyed, this, [this]() {
        if (TreeView1)
            TreeView1->clear();
        ListView1->clear();
        close();
    });
}

TVTFiles *TBaseFileForm::GetFiles() const
{
    return VTFs;
}

// This window reads no file and reports false. importFiles counts only the files for which it
// returns true.
bool TBaseFileForm::LoadFile(const QString &path)
{
    Q_UNUSED(path);
    return false;
}

// Returns the sub-window made by the main frame, or null when there is no main frame; the title is
// set either way.
QMdiSubWindow *TBaseFileForm::WindowCreate(const QString &caption)
{
    setWindowTitle(caption);
    if (TKyoMainFrm *frame = TKyoMainFrm::instance())
        return frame->addChildWindow(this, caption);
    return nullptr;
}

// ---- tree and list ----------------------------------------------------------------------------

TVTFile *TBaseFileForm::docOf(const QTreeWidgetItem *item) const
{
    if (!item || !VTFs)
        return nullptr;
    return VTFs->GetItem(item->data(0, Qt::UserRole).toInt());
}

// The folder the window is working in: the tree's current node, or the root folder when there is
// no tree.
TVTFile *TBaseFileForm::SelectedNode() const
{
    // Without its folder pane the window shows the root folder.
    if (!TreeView1)
        return rootFolder();
    return docOf(TreeView1->currentItem());
}

// Selected list entries in the list's order. Rows whose code no longer resolves are skipped, so
// the result can be shorter than the selection.
QList<TVTFile *> TBaseFileForm::SelectedFiles() const
{
    QList<TVTFile *> out;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = ListView1->topLevelItem(i);
        if (item->isSelected())
            if (TVTFile *f = docOf(item))
                out.append(f);
    }
    return out;
}

// Linear search over the whole tree. Calling tree() means this builds the folder pane if it has
// not been built yet.
QTreeWidgetItem *TBaseFileForm::TreeItem(int code) const
{
    for (QTreeWidgetItemIterator it(tree()); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == code)
            return *it;
    return nullptr;
}

QTreeWidgetItem *TBaseFileForm::ListItem(int code) const
{
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        if (ListView1->topLevelItem(i)->data(0, Qt::UserRole).toInt() == code)
            return ListView1->topLevelItem(i);
    return nullptr;
}

// Makes the folder with this code current in the tree, building the tree if needed. Returns false
// when no node has the code.
bool TBaseFileForm::SelectNode(int code)
{
    QTreeWidgetItem *item = TreeItem(code);
    if (!item)
        return false;
    if (TreeView1->currentItem() == item) {
        // Selecting the node that is already selected still shows its folder again.
        treeNodeChanged();
    } else {
        // Becoming current fires currentItemChanged, which refills the list through
        // treeNodeChanged.
        TreeView1->setCurrentItem(item);
    }
    return true;
}

// The basic columns: name and modified date, neither hidden nor right-aligned.
void TBaseFileForm::InitList()
{
    setListColumns({QStringLiteral("ﾌｧｲﾙ名"), QStringLiteral("更新日")}, {300, 140}, {false, false});
}

// Replaces the list's columns. A missing width counts as 100 and a width of 0 or less hides the
// column. Missing alignment means left, and a missing or empty tooltip sets none. For example,
// widths {300, 0, 140} keep column 1 hidden in every view style.
void TBaseFileForm::setListColumns(const QStringList &captions, const QList<int> &widths, const QList<bool> &rightAligned,
                                   const QStringList &toolTips)
{
    ListView1->clear();
    ListView1->setColumnCount(int(captions.size()));
    auto *header = new QTreeWidgetItem;
    for (qsizetype i = 0; i < captions.size(); ++i) {
        header->setText(int(i), captions[i]);
        header->setTextAlignment(int(i), (rightAligned.value(i) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        if (!toolTips.value(i).isEmpty())
            header->setToolTip(int(i), toolTips.at(i));
    }
    ListView1->setHeaderItem(header);
    // m_hiddenColumns keeps one flag per column; setViewStyle and listColumnHidden read it.
    m_hiddenColumns.clear();
    for (qsizetype i = 0; i < captions.size(); ++i) {
        const int w = widths.value(i, 100);
        m_hiddenColumns.append(w <= 0);
        if (w > 0)
            ListView1->setColumnWidth(int(i), w);
    }
    // Applies the current view style again, because the columns have just been rebuilt.
    setViewStyle(m_viewStyle);
}

// Report shows the header and every column not marked hidden. The icon and list styles show only
// column 0; icon uses 32-pixel icons, the others 16.
void TBaseFileForm::setViewStyle(ViewStyle style)
{
    m_viewStyle = style;
    const bool report = style == vsReport;
    // Only what changes is touched: showing the header again measures every heading.
    if (ListView1->isHeaderHidden() != !report)
        ListView1->setHeaderHidden(!report);
    ListView1->setAlternatingRowColors(report);
    ListView1->setIconSize(style == vsIcon ? QSize(32, 32) : QSize(16, 16));
    // Column 0 (the name) is never hidden, so the loop starts at 1.
    for (int c = 1; c < ListView1->columnCount(); ++c) {
        const bool hide = !report || m_hiddenColumns.value(c);
        if (ListView1->isColumnHidden(c) != hide)
            ListView1->setColumnHidden(c, hide);
    }
}

// An invalid date gives an empty cell rather than a placeholder.
QString TBaseFileForm::dateText(const TVTFile *doc) const
{
    const QDateTime d = doc->FileDate();
    return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")) : QString();
}

// Makes one list row. The name goes in column 0 and the given texts in columns 1, 2 and so on,
// right-aligned. The last column always receives the date, replacing any text placed there. With
// three columns and texts {"a", "b"}, column 1 shows "a" and column 2 shows the date.
QTreeWidgetItem *TBaseFileForm::newListItem(const TVTFile *doc, const QStringList &columns) const
{
    auto *item = new TVTFileItem(doc->FileCode());
    item->setText(0, doc->FileName());
    int c = 1;
    for (const QString &text : columns) {
        // A column that is never shown and has nothing to show is left as it is.
        if (!text.isEmpty() || !listColumnHidden(c)) {
            item->setText(c, text);
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        }
        ++c;
    }
    const int last = ListView1->columnCount() - 1;
    if (last >= 1) {
        item->setText(last, dateText(doc));
        if (ListView1->headerItem()->textAlignment(last) & Qt::AlignRight)
            item->setTextAlignment(last, Qt::AlignRight | Qt::AlignVCenter);
    }
    const int t = doc->FileType();
    // Types below ftCallender, and ftKrnfolder, show the folder icon; every other type shows the
    // document icon.
    item->setIcon(0, (t == ftKrnfolder || t < ftCallender) ? m_folderIcon : m_fileIcon);
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
    // Only then can ReNameExecute's editItem open an editor on the row.
    if (NamesEditable())
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    markCut(item, doc);
    return item;
}

// Dims a row whose document is marked as cut on the clipboard, and restores one that was dimmed
// before. A foreground colour set on column 0 is taken as the mark of an earlier dimming.
void TBaseFileForm::markCut(QTreeWidgetItem *item, const TVTFile *doc) const
{
    const TVTClipBord *clip = TVTClipBord::instance();
    const bool cut = clip && clip->IsCut(doc);
    // A row that is not cut keeps the view's own colours; only one dimmed before is set back.
    const bool dimmed = item->data(0, Qt::ForegroundRole).isValid();
    if (!cut && !dimmed)
        return;
    const QBrush dim = ListView1->palette().brush(QPalette::Disabled, QPalette::Text);
    for (int c = 0; c < ListView1->columnCount(); ++c)
        item->setData(c, Qt::ForegroundRole, cut ? QVariant(dim) : QVariant());
    const int t = doc->FileType();
    const QIcon &icon = (t == ftKrnfolder || t < ftCallender) ? m_folderIcon : m_fileIcon;
    // The dimmed icon is a disabled-mode pixmap at the view's current icon size.
    item->setIcon(0, cut ? QIcon(icon.pixmap(ListView1->iconSize(), QIcon::Disabled)) : icon);
}

// Called after copy, cut and activation, since the clipboard is shared by every window.
void TBaseFileForm::updateCutMarks()
{
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        if (const TVTFile *doc = docOf(ListView1->topLevelItem(i)))
            markCut(ListView1->topLevelItem(i), doc);
}

// Rebuilds the folder tree from the collection. The root folder goes at the top, then every
// folder-type entry under its parent, breadth first, then the whole tree is sorted by name and the
// root expanded. Does nothing when the tree was never built.
void TBaseFileForm::buildTree()
{
    if (!TreeView1)
        return;
    // Clearing the tree changes its current item; m_filling keeps that from refilling the list.
    ++m_filling;
    TreeView1->clear();
    if (!VTFs || !VTFs->Root()) {
        --m_filling;
        return;
    }
    auto makeNode = [this](const TVTFile *f) {
        auto *item = new TVTFileItem(f->FileCode());
        item->setText(0, f->FileName());
        item->setIcon(0, m_folderIcon);
        const int t = f->FileType();
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        // The root (code 0) and ftKrnfolder nodes cannot be dragged; ftMeal nodes can be dragged
        // but not renamed.
        if (f->FileCode() != 0 && t != ftKrnfolder)
            flags |= Qt::ItemIsDragEnabled;
        if (NamesEditable() && f->FileCode() != 0 && t != ftMeal && t != ftKrnfolder)
            flags |= Qt::ItemIsEditable;
        item->setFlags(flags);
        return item;
    };
    QTreeWidgetItem *root = makeNode(VTFs->Root());
    TreeView1->addTopLevelItem(root);
    // Breadth first over the folders; every entry is placed once, so stored data that names a folder
    // cycle cannot make the walk endless.
    QSet<int> placed{0};
    QList<QTreeWidgetItem *> queue{root};
    // The folders under each folder code, in the collection's order, gathered in one pass: a library
    // of many folders and thousands of documents is not walked once per folder.
    QHash<int, QList<const TVTFile *>> subfolders;
    const TVTFileList *items = VTFs->Items();
    // Entries are scanned from index 1 on; the root is added separately above.
    for (int i = 1; i < items->Count(); ++i) {
        const TVTFile *f = items->Get(i);
        if (f && (f->FileType() == ftFolder || f->FileType() == ftKrnfolder))
            subfolders[f->FolderCode()].append(f);
    }
    // Runs parallel to queue: the folder at position q of this list is the one shown by the node
    // at position q of queue.
    QList<const TVTFile *> queuedFolders{VTFs->Root()};
    for (qsizetype q = 0; q < queue.size(); ++q) {
        QTreeWidgetItem *node = queue[q];
        const TVTFile *folder = queuedFolders[q];
        // Entries that are not folder-like get no children, even if some folder names them as its
        // parent.
        if (!folder || !folder->isFolderLike())
            continue;
        for (const TVTFile *f : subfolders.value(folder->FileCode())) {
            if (placed.contains(f->FileCode()))
                continue;
            QTreeWidgetItem *child = makeNode(f);
            node->addChild(child);
            placed.insert(f->FileCode());
            queue.append(child);
            queuedFolders.append(f);
        }
    }
    // The whole tree is sorted after building, so a folder's children end up in name order, not in
    // the collection's order.
    TreeView1->sortItems(0, Qt::AscendingOrder);
    root->setExpanded(true);
    --m_filling;
}

// Builds the tree and shows the root folder with no search active. Without a tree it fills the
// list from the root folder directly.
void TBaseFileForm::MakeTree()
{
    if (!TreeView1) {
        // The root folder alone, as the tree's first choice would show it.
        Filtering = false;
        m_listActive = false;
        if (rootFolder())
            MakeList(shownFolderCode());
        else
            ListView1->clear();
        SelectionChanged();
        return;
    }
    buildTree();
    if (QTreeWidgetItem *root = TreeView1->topLevelItem(0)) {
        // The list is filled once, below, not also by the change of the current node.
        ++m_filling;
        TreeView1->setCurrentItem(root);
        --m_filling;
        treeNodeChanged();
    } else {
        ListView1->clear();
        SelectionChanged();
    }
}

// Brings the views up to date with the collection while keeping the shown folder, the expanded
// branches and any search. The changed folder passed in is not used: the whole tree is rebuilt.
void TBaseFileForm::DataChange(TVTFile *chgRoot)
{
    Q_UNUSED(chgRoot);
    if (!VTFs)
        return;
    if (!TreeView1) {
        MakeList(shownFolderCode());
        SelectionChanged();
        return;
    }
    // The folder shown, the open branches and a search in progress all stay as they were.
    const QTreeWidgetItem *current = TreeView1->currentItem();
    const int selected = current ? current->data(0, Qt::UserRole).toInt() : 0;
    QSet<int> expanded;
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        if ((*it)->isExpanded())
            expanded.insert((*it)->data(0, Qt::UserRole).toInt());
    // Kept across the rebuild, so the list filled below still applies the search that was running.
    const bool filtering = Filtering;
    buildTree();
    ++m_filling;
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        if (expanded.contains((*it)->data(0, Qt::UserRole).toInt()))
            (*it)->setExpanded(true);
    QTreeWidgetItem *node = TreeItem(selected);
    // When the folder that was shown has gone, the root becomes current instead.
    if (!node)
        node = TreeView1->topLevelItem(0);
    TreeView1->setCurrentItem(node);
    --m_filling;
    Filtering = filtering;
    const QTreeWidgetItem *now = TreeView1->currentItem();
    MakeList(now ? now->data(0, Qt::UserRole).toInt() : 0);
    SelectionChanged();
}

// Answers the collection's reload: rebuilds the views, then restores the selected entries, the
// current entry and the list's focus by file code. Entries that have gone are simply not selected
// again.
void TBaseFileForm::LibraryReloaded()
{
    // An entry being renamed in place would lose what was typed: that window waits for its next refresh.
    if (m_renaming)
        return;
    QList<int> selected;
    for (const TVTFile *f : SelectedFiles())
        selected.append(f->FileCode());
    const QTreeWidgetItem *current = ListView1->currentItem();
    const int currentCode = current ? current->data(0, Qt::UserRole).toInt() : -1;
    const bool listHadFocus = ListView1->hasFocus();
    DataChange(nullptr);
    ++m_filling;
    for (int code : std::as_const(selected))
        if (QTreeWidgetItem *item = ListItem(code))
            item->setSelected(true);
    if (QTreeWidgetItem *item = ListItem(currentCode))
        ListView1->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    --m_filling;
    if (listHadFocus)
        ListView1->setFocus();
    SelectionChanged();
}

// Fills the list with the folder's documents (or the search results), sorted by name unless the
// user chose another sort.
void TBaseFileForm::MakeList(int rootCode)
{
    fillList(rootCode, {}, true);
}

// Asks VTListScope whether the entry falls within the current scope: the shown folder, or the
// search text in one folder or in all folders. Only documents of this window's UsingVTFileType are
// listed; folders never are.
bool TBaseFileForm::listShows(const TVTFile *f, int rootCode) const
{
    const VTListScope scope{Filtering, FindAll && FindAll->isChecked(), EditFilter ? EditFilter->text() : QString()};
    const bool shown = scope.Shows(f->FolderCode(), f->FileName(), rootCode);
    return shown && f->FileType() != ftFolder && f->FileType() != ftKrnfolder && f->FileType() == UsingVTFileType;
}

// Refills the list. columns, when given, yields each document's extra column texts; byName chooses
// name order over the collection's order when no sort has been chosen.
void TBaseFileForm::fillList(int rootCode, const ColumnTexts &columns, bool byName)
{
    WaitCursor wait;
    ++m_filling;
    ListView1->clear();
    // Rows are collected first and added in one call, rather than one insertion per document.
    QList<QTreeWidgetItem *> rows;
    if (VTFs) {
        const TVTFileList *items = VTFs->Items();
        for (int i = 1; i < items->Count(); ++i) {
            const TVTFile *f = items->Get(i);
            if (f && listShows(f, rootCode))
                rows.append(newListItem(f, columns ? columns(f) : QStringList()));
        }
    }
    ListView1->addTopLevelItems(rows);
    // A sort the user chose stays with the window from folder to folder.
    if (m_sortChosen)
        sortList(SortedCol, IsUpperSort);
    else
        sortList(byName ? 0 : -1, true);
    --m_filling;
}

// Sorts the list and shows the indicator. A negative column removes the indicator and leaves the
// rows in the order they were added, the collection's order.
void TBaseFileForm::sortList(int column, bool ascending)
{
    SortedCol = column;
    IsUpperSort = ascending;
    ListView1->header()->setSortIndicatorShown(column >= 0);
    if (column < 0) {
        ListView1->header()->setSortIndicator(-1, Qt::AscendingOrder);
        return;
    }
    ListView1->sortItems(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// Clicking the sorted column again reverses the order; clicking another column sorts it ascending.
// For example, clicking column 1 twice gives ascending, then descending.
void TBaseFileForm::headerClicked(int column)
{
    m_sortChosen = true;
    sortList(column, column == SortedCol ? !IsUpperSort : true);
}

// Builds the folder pane if needed, since the search reads its filter text and scope buttons.
void TBaseFileForm::Search()
{
    tree();
    Filtering = true;
    MakeList(shownFolderCode());
    SelectionChanged();
}

// A newly chosen folder ends any search and makes the tree the source of the selection. Changes
// the code makes under m_filling are ignored.
void TBaseFileForm::treeNodeChanged()
{
    if (m_filling)
        return;
    Filtering = false;
    m_listActive = false;
    MakeList(shownFolderCode());
    SelectionChanged();
}

// A non-empty list selection makes the list the source of the chosen entries; an emptied one
// leaves that flag as it was.
void TBaseFileForm::listSelectionChanged()
{
    if (m_filling)
        return;
    if (!ListView1->selectedItems().isEmpty())
        m_listActive = true;
    SelectionChanged();
}

// ---- actions ----------------------------------------------------------------------------------

bool TBaseFileForm::listIsCurrent() const
{
    return m_listActive && !ListView1->selectedItems().isEmpty();
}

void TBaseFileForm::SelectionChanged()
{
    updateActions();
}

// Enables the actions for what is chosen. For list entries: open and rename need exactly one
// entry, while delete, copy, cut and export need at least one. For a tree node: the root and
// ftKrnfolder nodes allow only open, an ftFolder node allows open, rename and delete, and other
// types allow nothing.
void TBaseFileForm::updateActions()
{
    bool open = false, rename = false, remove = false, copy = false;
    if (listIsCurrent()) {
        const QList<TVTFile *> sel = SelectedFiles();
        const bool one = sel.size() == 1;
        // A single document opens only where the window can open documents; a single folder always
        // opens, by showing it.
        open = one && (sel.first()->isFolderLike() || CanOpenDocuments());
        rename = one;
        remove = !sel.isEmpty();
        copy = !sel.isEmpty();
    } else if (const TVTFile *node = SelectedNode()) {
        const int t = node->FileType();
        if (node->FileCode() == 0 || t == ftKrnfolder) {
            open = true;
        } else if (t == ftFolder) {
            open = true;
            rename = true;
            remove = true;
        }
    }
    if (m_browseOnly) {
        open = rename = remove = copy = false;
    }
    m_actions[acOpen]->setEnabled(open);
    m_actions[acReName]->setEnabled(rename && NamesEditable());
    // While the search field has focus, Delete stays disabled so the key edits the text instead.
    m_actions[acFileDelete]->setEnabled(remove && !(EditFilter && EditFilter->hasFocus()));
    m_actions[acVTCopy]->setEnabled(copy);
    m_actions[acCut]->setEnabled(copy);
    m_actions[acExpFile]->setEnabled(copy);
    m_actions[acFileCreate]->setEnabled(!m_browseOnly && CanOpenDocuments());
    m_actions[acFolderCreate]->setEnabled(!m_browseOnly && VTFs);
}

// Makes the window read-only: every action is disabled and hidden and loses its key, the create
// submenu is hidden, and drops and renames in the views are turned off.
void TBaseFileForm::setBrowseOnly()
{
    m_browseOnly = true;
    for (ListAction a : {acCut, acVTCopy, acPast, acFileDelete, acReName, acOpen, acFileCreate, acFolderCreate, acExpFile}) {
        m_actions[a]->setEnabled(false);
        m_actions[a]->setVisible(false);
        m_actions[a]->setShortcut(QKeySequence());
    }
    if (m_newMenu)
        m_newMenu->menuAction()->setVisible(false);
    applyBrowseOnly();
}

// Drags may still start from either view, but neither view accepts drops; tree nodes lose their
// editable flag.
void TBaseFileForm::applyBrowseOnly()
{
    for (TVTFileView *v : {TreeView1, ListView1}) {
        if (!v)
            continue;
        v->setAcceptDrops(false);
        v->viewport()->setAcceptDrops(false);
        v->setDragDropMode(QAbstractItemView::DragOnly);
    }
    if (TreeView1)
        for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
            (*it)->setFlags((*it)->flags() & ~Qt::ItemIsEditable);
}

// Paste needs entries on the clipboard of the kind this window holds, and is never enabled in
// browse-only mode.
void TBaseFileForm::updatePaste()
{
    const TVTClipBord *clip = TVTClipBord::instance();
    m_actions[acPast]->setEnabled(!m_browseOnly && clip && clip->Count() > 0 && clip->FileType() == UsingVTFileType);
}

// Runs when the window is shown or activated, since the clipboard and the other windows may have
// changed meanwhile.
void TBaseFileForm::FormActivate()
{
    updatePaste();
    updateActions();
    updateCutMarks();
}

void TBaseFileForm::OpenExecute()
{
    if (m_actions[acOpen]->isEnabled())
        OpenSelected();
}

// An opened folder in the list becomes the shown folder in the tree; an opened document goes to
// OpenDocument. In the tree, the current folder is expanded and shown again, which also ends any
// search.
void TBaseFileForm::OpenSelected()
{
    if (listIsCurrent()) {
        const QList<TVTFile *> sel = SelectedFiles();
        if (sel.size() != 1)
            return;
        TVTFile *doc = sel.first();
        if (doc->isFolderLike())
            SelectNode(doc->FileCode());
        else if (CanOpenDocuments())
            OpenDocument(doc);
        return;
    }
    // A folder of the tree: show it, with its subfolders.
    if (QTreeWidgetItem *node = tree()->currentItem()) {
        node->setExpanded(true);
        SelectNode(node->data(0, Qt::UserRole).toInt());
    }
}

// The list becomes active only if it has rows; selecting all in an empty list leaves the tree as
// the source.
void TBaseFileForm::AllSelectExecute()
{
    ListView1->selectAll();
    m_listActive = ListView1->topLevelItemCount() > 0;
    SelectionChanged();
}

// Creates the document in the current folder, or in the root when no folder is chosen, and opens
// it.
void TBaseFileForm::FileCreateExecute()
{
    if (!VTFs || !CanOpenDocuments())
        return;
    TVTFile *folder = SelectedNode();
    if (!folder || !folder->isFolderLike())
        folder = VTFs->Root();
    if (TVTFile *doc = VTFs->CreateNewItem(folder))
        OpenDocument(doc);
}

// Cuts a name to kNameLength units. For a 25-unit name the result is its first 20 units; if the
// 20th is a high surrogate, only 19 are kept.
QString TBaseFileForm::cutName(const QString &name)
{
    if (name.size() <= kNameLength)
        return name;
    // Never half a character: a pair of surrogates stays whole or goes together.
    int n = kNameLength;
    if (name.at(n - 1).isHighSurrogate())
        --n;
    return name.left(n);
}

void TBaseFileForm::ReNameExecute()
{
    if (!m_actions[acReName]->isEnabled())
        return;
    if (listIsCurrent()) {
        const QList<QTreeWidgetItem *> sel = ListView1->selectedItems();
        if (sel.size() != 1)
            return;
        // Moves the current item onto the entry without changing the selection, then opens the
        // editor in the name column.
        ListView1->setCurrentItem(sel.first(), 0, QItemSelectionModel::NoUpdate);
        ListView1->editItem(sel.first(), 0);
        return;
    }
    QTreeWidgetItem *node = tree()->currentItem();
    if (node && (node->flags() & Qt::ItemIsEditable))
        TreeView1->editItem(node, 0);
}

// Applies a name typed in place to the document. An empty name, or one the document refuses, puts
// the old name back. m_renaming also keeps the setText calls below from re-entering this handler
// through itemChanged.
void TBaseFileForm::itemRenamed(TVTFileView *view, QTreeWidgetItem *item, int column)
{
    if (m_filling || m_renaming || column != 0)
        return;
    TVTFile *doc = docOf(item);
    if (!doc)
        return;
    m_renaming = true;
    const QString edited = item->text(0);
    QString name = doc->FileName();
    if (!edited.isEmpty()) {
        const QString wanted = cutName(edited);
        ActiveScope scope(VTFs, this);
        // An unchanged name is kept without writing; otherwise the new name is used only if
        // setFileName reports success.
        if (wanted == doc->FileName() || doc->setFileName(wanted))
            name = wanted;
    }
    item->setText(0, name);
    // The same folder may show in the other view too.
    QTreeWidgetItem *twin = view == TreeView1 ? ListItem(doc->FileCode()) : TreeView1 ? TreeItem(doc->FileCode()) : nullptr;
    if (twin)
        twin->setText(0, name);
    m_renaming = false;
    // A renamed folder may belong in another place in the tree's name order.
    if (TreeView1)
        TreeView1->sortItems(0, Qt::AscendingOrder);
    SelectionChanged();
}

// Deletes one entry through its collection and captures what the collection reports while doing
// so: progress of a long delete in a window, and refusal messages, gathered without duplicates for
// showRefusals.
void TBaseFileForm::deleteThrough(TVTFiles *files, TVTFile *doc)
{
    if (!files || !doc)
        return;
    std::unique_ptr<TProgres> progress;
    // The handlers capture the local progress by reference; they are disconnected before this
    // function returns, so none of them outlives it.
    const QList<QMetaObject::Connection> links = {
        connect(files, &TVTFiles::progressStarted, this,
                [this, &progress](const QString &title, int maximum, const QString &label) {
                    progress = std::make_unique<TProgres>(this);
                    progress->SetFormCaption(title);
                    progress->SetMaxValue(maximum);
                    progress->show();
                    progress->SetLabelCaption(label);
                }),
        connect(files, &TVTFiles::progressStep, this,
                [&progress](int, const QString &label) {
                    if (progress) {
                        progress->IncValue();
                        progress->SetLabelCaption(label);
                    }
                }),
        connect(files, &TVTFiles::progressFinished, this, [&progress]() { progress.reset(); }),
        connect(files, &TVTFiles::operationRefused, this, [this](const QString &message) {
            if (!m_refusals.contains(message))
                m_refusals.append(message);
        }),
    };
    files->Delete(doc);
    for (const QMetaObject::Connection &c : links)
        disconnect(c);
}

// The list is copied and cleared before any box is shown, so a refusal recorded while a box is
// open is shown next time.
void TBaseFileForm::showRefusals()
{
    const QStringList messages = m_refusals;
    m_refusals.clear();
    for (const QString &m : messages)
        VTMessageBox::warning(m, VTMessageBox::OK, VTCommon::mrOK, this);
}

// Deletes the selected list entries or the current tree folder after confirmation, then refreshes
// every window on the folder that held them. The root and ftKrnfolder nodes are never deleted, and
// nothing is deleted while a name is being edited.
void TBaseFileForm::FileDeleteExecute()
{
    if (!m_actions[acFileDelete]->isEnabled() || !VTFs)
        return;
    if (listIsCurrent()) {
        if (ListView1->isEditing())
            return;
        const QList<TVTFile *> sel = SelectedFiles();
        if (sel.isEmpty())
            return;
        const QString text = sel.size() == 1 ? u'「' + sel.first()->FileName() + u'」' + VTMessages::Msg14
                                             : QString::number(sel.size()) + QStringLiteral("個のファイル ") + VTMessages::Msg14;
        if (VTMessageBox::confirmation(text, VTMessageBox::YesNo, VTCommon::mrNo, this) != VTCommon::mrYes)
            return;
        // Codes are taken before anything is deleted; each document is looked up again by code,
        // since deleting one entry may also remove others.
        QList<int> codes;
        for (const TVTFile *f : sel)
            codes.append(f->FileCode());
        const int folderCode = sel.first()->FolderCode();
        {
            ActiveScope scope(VTFs, this);
            std::unique_ptr<TProgres> progress;
            // A progress window is shown only when more than one entry is deleted.
            if (codes.size() > 1) {
                progress = std::make_unique<TProgres>(this);
                progress->SetFormCaption(QStringLiteral("ファイル削除中"));
                progress->SetMaxValue(int(codes.size()));
                progress->show();
            }
            for (int code : std::as_const(codes)) {
                if (TVTFile *doc = VTFs ? VTFs->GetItem(code) : nullptr)
                    deleteThrough(VTFs, doc);
                if (progress)
                    progress->IncValue();
            }
        }
        // The refresh runs after the scope has closed, so no window is marked as the one making
        // the change and this window is refreshed too.
        if (VTFs)
            VTFs->RefreshAllForms(VTFs->GetItem(folderCode));
        showRefusals();
        return;
    }
    if (TreeView1 && TreeView1->isEditing())
        return;
    TVTFile *node = SelectedNode();
    if (!node || node->FileCode() == 0 || node->FileType() == ftKrnfolder)
        return;
    // A folder and a document are confirmed with different messages.
    const QString text = node->FileType() == ftFolder
                             ? QStringLiteral("フォルダ「") + node->FileName() + u'」' + VTMessages::Msg15
                             : u'「' + node->FileName() + u'」' + VTMessages::Msg14;
    if (VTMessageBox::confirmation(text, VTMessageBox::YesNo, VTCommon::mrNo, this) != VTCommon::mrYes)
        return;
    const int folderCode = node->FolderCode();
    {
        ActiveScope scope(VTFs, this);
        if (TVTFile *doc = VTFs ? VTFs->GetItem(node->FileCode()) : nullptr)
            deleteThrough(VTFs, doc);
    }
    if (VTFs)
        VTFs->RefreshAllForms(VTFs->GetItem(folderCode));
    showRefusals();
}

// Creates a folder under the current folder (or the root), shows it selected in the tree and opens
// its name for editing.
void TBaseFileForm::FolderCreateExecute()
{
    if (!VTFs || m_browseOnly)
        return;
    TVTFile *parent = SelectedNode();
    if (!parent || !parent->isFolderLike())
        parent = VTFs->Root();
    TVTFile *folder = nullptr;
    {
        ActiveScope scope(VTFs, this);
        folder = VTFs->CreateNewFolder(parent);
    }
    if (!folder)
        return;
    const int code = folder->FileCode();
    // Rebuilds the tree so the new folder has a node, which is looked up by its code.
    DataChange(parent);
    QTreeWidgetItem *node = TreeItem(code);
    if (!node)
        return;
    if (node->parent())
        node->parent()->setExpanded(true);
    SelectNode(code);
    TreeView1->setFocus();
    TreeView1->scrollToItem(node);
    TreeView1->editItem(node, 0);
}

// Replaces the clipboard with the selected list entries, marked as copies. The clipboard's file
// type is set from each entry in turn, so the last entry's type is kept.
void TBaseFileForm::VTCopyExecute()
{
    TVTClipBord *clip = TVTClipBord::instance();
    if (!clip || !m_actions[acVTCopy]->isEnabled())
        return;
    clip->Clear();
    const QList<TVTFile *> sel = SelectedFiles();
    if (!sel.isEmpty()) {
        clip->setCCFlag(ccCopy);
        for (const TVTFile *f : sel) {
            clip->setFileType(f->FileType());
            clip->AddItem(f->SendData());
        }
    }
    updatePaste();
    updateCutMarks();
}

// As VTCopyExecute, but the entries are marked as cut; updateCutMarks then dims them in the list.
void TBaseFileForm::CutExecute()
{
    TVTClipBord *clip = TVTClipBord::instance();
    if (!clip || !m_actions[acCut]->isEnabled())
        return;
    clip->Clear();
    const QList<TVTFile *> sel = SelectedFiles();
    if (!sel.isEmpty()) {
        clip->setCCFlag(ccCut);
        for (const TVTFile *f : sel) {
            clip->setFileType(f->FileType());
            clip->AddItem(f->SendData());
        }
    }
    updatePaste();
    updateCutMarks();
}

// Pastes every clipboard entry into the current folder (or the root). Each entry is received into
// the collection; after a cut, the source is deleted once its copy is made. A progress window
// counts the entries, and every window on the target folder is refreshed at the end.
void TBaseFileForm::PastExecute()
{
    TVTClipBord *clip = TVTClipBord::instance();
    if (!clip || !VTFs || !m_actions[acPast]->isEnabled() || clip->Count() == 0)
        return;
    TVTFile *target = SelectedNode();
    if (!target || !target->isFolderLike())
        target = VTFs->Root();
    const int targetCode = target->FileCode();
    const bool cut = clip->CCFlag() == ccCut;
    const int n = clip->Count();
    const QString prefix = cut ? QStringLiteral("ファイル移動中 ") : QStringLiteral("ファイルコピー中 ");
    // For a single entry too: a set menu with many foods takes a while to copy.
    auto progress = std::make_unique<TProgres>(this);
    progress->SetFormCaption(cut ? QStringLiteral("ファイル移動中") : QStringLiteral("ファイルコピー中"));
    progress->SetMaxValue(n);
    progress->show();
    progress->SetLabelCaption(prefix + QStringLiteral("0/") + QString::number(n));
    {
        ActiveScope scope(VTFs, this);
        int i = 0;
        int done = 0;
        while (VTFs && i < clip->Count()) {
            ClipRecord *rec = clip->Get(i);
            // The target is looked up again for each entry, since an earlier entry's work may have
            // changed the collection.
            TVTFile *into = VTFs->GetItem(targetCode);
            if (!rec || !into) {
                ++i;
                continue;
            }
            // Only the kind this library holds can be pasted into it.
            TVTFile *made = rec->FileType == UsingVTFileType ? VTFs->Receive(into, *rec) : nullptr;
            if (!made && rec->FileType == UsingVTFileType && VTFs)
                OperationFailed(foPaste, rec->VTFile ? rec->VTFile->FileName() : QString(), VTFs->lastError());
            bool consumed = false;
            if (made && cut && rec->VTFile) {
                TVTFile *source = rec->VTFile;
                QPointer<TVTFiles> sourceFiles = source->FileSystem();
                TVTFile *sourceFolder = source->Folder();
                const int before = clip->Count();
                deleteThrough(sourceFiles, source);
                // A deleted source took its clipboard entry with it: the next entry moved up.
                consumed = clip->Count() < before;
                if (consumed && sourceFiles)
                    sourceFiles->RefreshForm(sourceFolder);
            }
            ++done;
            if (progress) {
                progress->IncValue();
                progress->SetLabelCaption(prefix + QString::number(done) + QStringLiteral(" / ") + QString::number(n));
            }
            // The index moves on only when the entry at i is still there.
            if (!consumed)
                ++i;
        }
    }
    // After a cut the clipboard is emptied and paste turned off: the sources have been moved.
    if (cut) {
        clip->Clear();
        m_actions[acPast]->setEnabled(false);
    }
    progress->close();
    progress.reset();
    if (VTFs)
        VTFs->RefreshAllForms(VTFs->GetItem(targetCode));
    showRefusals();
}

// Writes each selected document into a folder the user picks, then reports in one message how many
// were written and, if any failed, the first failure with its reason.
void TBaseFileForm::ExpFileExecute()
{
    if (!m_actions[acExpFile]->isEnabled())
        return;
    // Codes are taken before the dialog, and each document is looked up again afterwards.
    QList<int> codes;
    for (const TVTFile *f : SelectedFiles())
        codes.append(f->FileCode());
    if (codes.isEmpty())
        return;
    const QString dir = VTFileDialog::getExistingDirectory(this, QStringLiteral("ファイルエクスポート"), exportStartFolder());
    if (dir.isEmpty())
        return;
    int written = 0;
    QStringList failures;
    {
        WaitCursor wait;
        // A file that cannot be written is reported; the other documents are still written.
        for (int code : std::as_const(codes)) {
            TVTFile *doc = VTFs ? VTFs->GetItem(code) : nullptr;
            if (!doc)
                continue;
            if (doc->FileExport(dir)) {
                ++written;
            } else {
                OperationFailed(foExport, doc->FileName(), doc->lastError());
                failures.append(doc->FileName() + QStringLiteral("をエクスポートできませんでした。\r") + doc->lastError());
            }
        }
    }
    QString text = QString::number(written) + QStringLiteral("個のファイルをエクスポートしました。\r保存先：")
                   + QDir::toNativeSeparators(dir);
    if (failures.isEmpty()) {
        VTMessageBox::information(text, VTMessageBox::OK, VTCommon::mrOK, this);
        return;
    }
    // One message: the first failure with its reason, then what was written.
    text = failures.first() + u'\r' + QString::number(failures.size())
           + QStringLiteral("個のファイルはエクスポートできませんでした。\r") + text;
    VTMessageBox::warning(text, VTMessageBox::OK, VTCommon::mrOK, this);
}

// Handles a failure reported during an operation. Export failures are only logged here; a paste
// failure is queued as a message, without duplicates, for showRefusals.
void TBaseFileForm::OperationFailed(FailedOperation op, const QString &name, const QString &detail)
{
    // Export failures are told in the export's summary and logged here; a failed paste (logged by the
    // document already) is shown with its reason once the operation is over.
    if (op == foExport)
        VTApplication::logException(detail, this);
    else if (op == foPaste) {
        const QString text = u'「' + name + QStringLiteral("」を貼り付けできませんでした。\r") + detail;
        if (!m_refusals.contains(text))
            m_refusals.append(text);
    }
}

// ---- menus, focus, activation -------------------------------------------------------------------

void TBaseFileForm::treeContextMenu(const QPoint &pos)
{
    // A right-click on empty tree space opens no menu.
    QTreeWidgetItem *item = TreeView1->itemAt(pos);
    if (!item)
        return;
    TreeView1->setFocus(Qt::PopupFocusReason);
    // Making the clicked folder current also refills the list with it, through treeNodeChanged.
    if (TreeView1->currentItem() != item)
        TreeView1->setCurrentItem(item);
    m_listActive = false;
    SelectionChanged();
    filesMenu()->popup(TreeView1->viewport()->mapToGlobal(pos));
}

// Empty list space opens the list menu with paste brought up to date. A row opens the entry menu:
// an unselected row replaces the selection, while a selected row keeps a multiple selection
// intact.
void TBaseFileForm::listContextMenu(const QPoint &pos)
{
    QTreeWidgetItem *item = ListView1->itemAt(pos);
    ListView1->setFocus(Qt::PopupFocusReason);
    if (!item) {
        updatePaste();
        listMenu()->popup(ListView1->viewport()->mapToGlobal(pos));
        return;
    }
    if (!item->isSelected()) {
        ListView1->clearSelection();
        item->setSelected(true);
    }
    m_listActive = true;
    SelectionChanged();
    filesMenu()->popup(ListView1->viewport()->mapToGlobal(pos));
}

// Follows focus between the tree and the list to decide which one the actions apply to. Focus
// entering or leaving the search field updates the Delete action; the event is never consumed.
bool TBaseFileForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        if (event->type() == QEvent::FocusIn && watched == TreeView1) {
            m_listActive = false;
            SelectionChanged();
        } else if (event->type() == QEvent::FocusIn && watched == ListView1) {
            m_listActive = true;
            SelectionChanged();
        } else if (watched == EditFilter) {
            SelectionChanged();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Inside an MDI sub-window, activation of the sub-window also calls FormActivate. UniqueConnection
// keeps repeated shows from connecting it more than once.
void TBaseFileForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        connect(sub, &QMdiSubWindow::aboutToActivate, this, &TBaseFileForm::FormActivate, Qt::UniqueConnection);
    }
    FormActivate();
}

void TBaseFileForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

// Inside an MDI area, the window counts as active when its sub-window is the area's active one;
// otherwise the top-level window's activation is used.
bool TBaseFileForm::isActiveHere() const
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        return sub->mdiArea() && sub->mdiArea()->activeSubWindow() == sub;
    return isActiveWindow();
}

void TBaseFileForm::bringToFront()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        if (QMdiArea *area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        sub->raise();
    } else {
        raise();
        activateWindow();
    }
    // Focus goes to the list, which then becomes the source of the chosen entries through the
    // event filter.
    ListView1->setFocus();
}

// ---- drag and drop ----------------------------------------------------------------------------

void TBaseFileForm::StartDrag(TVTFileView *view, Qt::DropActions actions)
{
    Q_UNUSED(actions);
    if (!VTFs)
        return;
    QList<int> codes;
    const bool fromTree = view == TreeView1;
    if (fromTree) {
        const TVTFile *doc = SelectedNode();
        if (!doc || doc->FileCode() == 0 || doc->FileType() == ftKrnfolder)
            return;
        codes.append(doc->FileCode());
    } else {
        for (const TVTFile *f : SelectedFiles())
            codes.append(f->FileCode());
    }
    if (codes.isEmpty())
        return;
    auto *drag = new QDrag(view);
    drag->setMimeData(new TCustomDragObject(m_id, fromTree, codes));
    drag->setPixmap((fromTree ? m_folderIcon : m_fileIcon).pixmap(32));
    // exec runs until the drop is over; the requested default is a move.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

// Decides whether a drag may land at pos, and how. The target must be a folder: the tree node
// under the point, or the list row under it, or the shown folder when the point is over empty list
// space. It returns null unless at least one dragged entry could go there. Within the same
// collection the action is a move, and only entries with CanMoveTo count; from another collection
// it is a copy, and only UsingVTFileType documents count.
TVTFile *TBaseFileForm::documentDropTarget(TVTFileView *view, const QPoint &pos, const TCustomDragObject::Payload &p,
                                           Qt::DropAction *action) const
{
    if (!AcceptsDrops() || !VTFs || p.codes.isEmpty() || !AcceptsDraggedDocuments(p))
        return nullptr;
    const TBaseFileForm *source = formById(p.form);
    TVTFiles *sourceFiles = source ? source->VTFs.data() : nullptr;
    if (!sourceFiles)
        return nullptr;
    TVTFile *target = nullptr;
    if (view == TreeView1) {
        target = docOf(TreeView1->itemAt(pos));
    } else {
        QTreeWidgetItem *entry = ListView1->itemAt(pos);
        target = entry ? docOf(entry) : SelectedNode();
    }
    if (!target || !target->isFolderLike())
        return nullptr;
    // The root folder with this particular name takes no drops.
    if (target->FileCode() == 0 && target->FileName() == QStringLiteral("食事"))
        return nullptr;
    const bool same = sourceFiles == VTFs;
    bool any = false;
    // A drag from the tree counts only its first code, matching what StartDrag puts in.
    const QList<int> codes = p.fromTree ? p.codes.mid(0, 1) : p.codes;
    for (int code : codes) {
        const TVTFile *doc = sourceFiles->GetItem(code);
        if (!doc || doc->FileCode() == 0 || doc->FileType() == ftKrnfolder)
            continue;
        if (same ? doc->CanMoveTo(target) : doc->FileType() == UsingVTFileType)
            any = true;
    }
    if (!any)
        return nullptr;
    *action = same ? Qt::MoveAction : Qt::CopyAction;
    return target;
}

// Outside files are taken only by the list, only where the window accepts file drops, and only for
// local paths; anything else gives an empty list.
QStringList TBaseFileForm::droppedFiles(TVTFileView *view, const QMimeData *data) const
{
    QStringList paths;
    if (view != ListView1 || !AcceptsFileDrops() || !data || !data->hasUrls())
        return paths;
    for (const QUrl &u : data->urls())
        if (u.isLocalFile())
            paths.append(u.toLocalFile());
    return paths;
}

// Accepts the drag if it carries this program's payload or local files and the window takes drops.
// Whether a given point can take the drop is decided later, in ViewDragMove.
void TBaseFileForm::ViewDragEnter(TVTFileView *view, QDragEnterEvent *event)
{
    TCustomDragObject::Payload p;
    const bool ours = TCustomDragObject::read(event->mimeData(), &p);
    if (!ours && droppedFiles(view, event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    if (!AcceptsDrops()) {
        event->ignore();
        return;
    }
    // Held over a window behind the others, the drag brings it to the front after a moment.
    if (!isActiveHere())
        Timer1->start();
    event->acceptProposedAction();
}

// Each move asks documentDropTarget again, so the cursor shows move, copy or no-drop for the
// folder under it. Outside files are always a copy.
void TBaseFileForm::ViewDragMove(TVTFileView *view, QDragMoveEvent *event)
{
    const QPoint pos = event->position().toPoint();
    TCustomDragObject::Payload p;
    if (TCustomDragObject::read(event->mimeData(), &p)) {
        Qt::DropAction action = Qt::IgnoreAction;
        if (documentDropTarget(view, pos, p, &action)) {
            event->setDropAction(action);
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    if (!droppedFiles(view, event->mimeData()).isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

void TBaseFileForm::ViewDragLeave(TVTFileView *view, QDragLeaveEvent *event)
{
    Q_UNUSED(view);
    Q_UNUSED(event);
    Timer1->stop();
}

// Checks the drop once more at its point, accepts it, then queues the actual work to run after
// this handler returns.
void TBaseFileForm::ViewDrop(TVTFileView *view, QDropEvent *event)
{
    Timer1->stop();
    const QPoint pos = event->position().toPoint();
    TCustomDragObject::Payload p;
    // The work is done once the drop has returned: the drag source (another window, or the file
    // manager) is not kept waiting while messages are answered.
    if (TCustomDragObject::read(event->mimeData(), &p)) {
        Qt::DropAction action = Qt::IgnoreAction;
        TVTFile *target = documentDropTarget(view, pos, p, &action);
        if (!target) {
            event->ignore();
            return;
        }
        event->setDropAction(action);
        event->accept();
        const int targetCode = target->FileCode();
        // Only the target's code is captured, and the document is looked up again when the queued
        // work runs, in case the collection changed in between.
        QTimer::singleShot(0, this, [this, p, targetCode]() {
            if (VTFs)
                DropDocuments(p, VTFs->GetItem(targetCode));
        });
        return;
    }
    const QStringList paths = droppedFiles(view, event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    QTimer::singleShot(0, this, [this, paths]() { importFiles(paths); });
}

// Reads each dropped file through LoadFile, with a progress window of LoadFileSteps steps per
// file, then reports how many were read and into which folder.
void TBaseFileForm::importFiles(const QStringList &paths)
{
    // The folder the files go into (LoadFile takes the selected folder, or the library's root).
    QStringList where;
    // Bounded: stored data that names a folder cycle cannot make the walk endless.
    for (const TVTFile *f = SelectedNode(); f && where.size() < 64; f = f->FileCode() == 0 ? nullptr : f->Folder())
        where.prepend(f->FileName());
    if (where.isEmpty() && VTFs && VTFs->Root())
        where.append(VTFs->Root()->FileName());
    // One file may bring many foods: even a single import shows its steps, and the progress window
    // keeps the user from closing this window under it.
    const int n = int(paths.size());
    const int steps = qMax(1, LoadFileSteps());
    const QString prefix = QStringLiteral("ファイル読み込み中 ");
    auto progress = std::make_unique<TProgres>(this);
    progress->SetFormCaption(QStringLiteral("ファイル読み込み中"));
    // For 3 files and 4 steps each the maximum is 12; after the first file the bar stands at 4 at
    // least.
    progress->SetMaxValue(n * steps);
    progress->show();
    progress->SetLabelCaption(prefix + QStringLiteral("0 / ") + QString::number(n));
    // Lets importStep advance this bar while LoadFile runs.
    m_importProgress = progress.get();
    int read = 0;
    for (int i = 0; i < n; ++i) {
        if (LoadFile(paths.at(i)))
            ++read;
        if (!progress)
            break;
        // A refused file stops short of its last step.
        if (progress->GetValue() < (i + 1) * steps)
            progress->SetValue((i + 1) * steps);
        progress->SetLabelCaption(prefix + QString::number(i + 1) + QStringLiteral(" / ") + QString::number(n));
    }
    m_importProgress = nullptr;
    if (progress)
        progress->close();
    progress.reset();
    // Refused files have had their own message.
    if (read > 0)
        VTMessageBox::information(QString::number(read) + QStringLiteral("個のファイルを読み込みました。\r読み込み先：")
                                      + where.join(QStringLiteral(" > ")),
                                  VTMessageBox::OK, VTCommon::mrOK, this);
}

// Gives LoadFile a callable that advances the import's progress by one step; outside an import it
// does nothing.
std::function<void()> TBaseFileForm::importStep()
{
    return [this]() {
        if (m_importProgress)
            m_importProgress->IncValue();
    };
}

// Carries out a drop queued by ViewDrop. All checks are repeated because state may have changed
// since the drop. Within one collection each entry is moved into the target unless it is already
// there. From another collection, documents of this window's type are copied in, and failures are
// queued as messages.
void TBaseFileForm::DropDocuments(const TCustomDragObject::Payload &payload, TVTFile *target)
{
    if (!VTFs || !target || !target->isFolderLike() || payload.codes.isEmpty() || !AcceptsDraggedDocuments(payload))
        return;
    if (target->FileCode() == 0 && target->FileName() == QStringLiteral("食事"))
        return;
    const TBaseFileForm *source = formById(payload.form);
    TVTFiles *sourceFiles = source ? source->VTFs.data() : nullptr;
    if (!sourceFiles)
        return;
    const bool same = sourceFiles == VTFs;
    const int targetCode = target->FileCode();
    {
        ActiveScope scope(VTFs, this);
        const QList<int> codes = payload.fromTree ? payload.codes.mid(0, 1) : payload.codes;
        for (int code : codes) {
            TVTFile *doc = sourceFiles->GetItem(code);
            TVTFile *into = VTFs ? VTFs->GetItem(targetCode) : nullptr;
            if (!doc || !into || doc->FileCode() == 0 || doc->FileType() == ftKrnfolder)
                continue;
            if (same) {
                if (doc->FolderCode() != targetCode)
                    doc->setFolder(into);
            } else if (doc->FileType() == UsingVTFileType) {
                const std::unique_ptr<ClipRecord> rec = doc->SendData();
                if (rec && !VTFs->Receive(into, *rec) && VTFs)
                    OperationFailed(foPaste, doc->FileName(), VTFs->lastError());
            }
        }
    }
    // The views are rebuilt from the collection, keeping the shown folder, so the moved or copied
    // entries appear.
    if (VTFs)
        DataChange(VTFs->GetItem(targetCode));
    // Shown after the drop has returned, as the other messages of a drop.
    if (!m_refusals.isEmpty())
        QTimer::singleShot(0, this, [this]() { showRefusals(); });
}
