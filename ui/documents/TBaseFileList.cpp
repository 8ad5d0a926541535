/*
 * Builds the library window's button bar and information panel around the layouts the base window
 * made. The bar goes above everything in the main layout, and the panel goes at the bottom of the
 * right-hand side. Most buttons mirror one of the base window's list actions through actionButton:
 * they trigger it and follow its enabled and visible state, so whatever the base window does to
 * its actions also reaches these buttons. On each change of the current entry, SelectionChanged
 * runs the base handling and then refills the panel's three value labels.
 */
#include "ui/documents/TBaseFileList.h"

#include "documents/TVTFile.h"
#include "documents/TVTFiles.h"
#include "ui/core/VTCaption.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// A value of the information panel, which the mouse can select. Qt measures a selectable label by
// laying out a text document, several times dearer than measuring the same text plainly (and the
// same size): the label becomes selectable when the mouse first comes over it, before it can select.
class InfoValueLabel : public QLabel
{
public:
    explicit InfoValueLabel(QWidget *parent) : QLabel(parent) {}

protected:
    bool event(QEvent *event) override
    {
        // The flag makes the switch happen once; later Enter events pass straight to QLabel.
        // Because the flags are set on entering, before any press, the first drag of the mouse can
        // already select.
        if (event->type() == QEvent::Enter && !m_selectable) {
            m_selectable = true;
            setTextInteractionFlags(Qt::TextSelectableByMouse);
        }
        return QLabel::event(event);
    }

private:
    bool m_selectable = false;
};

} // namespace

TBaseFileList::TBaseFileList(TVTFiles *files, QWidget *parent, FolderPane pane)
    : TBaseFileForm(files, parent, pane)
{
    setObjectName(QStringLiteral("BaseFileList"));

    m_buttonBar = new QWidget(this);
    m_buttonBar->setObjectName(QStringLiteral("ButtonBar"));
    auto *bar = new QHBoxLayout(m_buttonBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(6);
    // Each of these buttons is bound to its action for good, so updateActions and setBrowseOnly in
    // the base window enable, disable or hide them with no code here.
    FileCreateBtn = actionButton(QStringLiteral("作成"), acFileCreate, m_buttonBar, QStringLiteral("FileCreateBtn"));
    FolderCreateBtn = actionButton(QStringLiteral("フォルダ作成"), acFolderCreate, m_buttonBar, QStringLiteral("FolderCreateBtn"));
    CopyBtn = actionButton(QStringLiteral("コピー"), acVTCopy, m_buttonBar, QStringLiteral("CopyBtn"));
    CutBtn = actionButton(QStringLiteral("切り取り"), acCut, m_buttonBar, QStringLiteral("CutBtn"));
    PastBtn = actionButton(QStringLiteral("貼り付け"), acPast, m_buttonBar, QStringLiteral("PastBtn"));
    // Print and Close are plain buttons rather than action mirrors, so no action state enables or
    // hides them; hidePrint is the only way this class takes Print away.
    PrintBtn = new VTCommandButton(QStringLiteral("印刷"), m_buttonBar);
    PrintBtn->setObjectName(QStringLiteral("PrintBtn"));
    PrintBtn->setFocusPolicy(Qt::NoFocus);
    CloseBtn = new VTCommandButton(QStringLiteral("閉じる"), m_buttonBar);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setFocusPolicy(Qt::NoFocus);
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
    // The order of addWidget is the left-to-right order on screen; the stretch after Print pushes
    // Close to the far right.
    for (QPushButton *b : {FileCreateBtn, FolderCreateBtn, CopyBtn, CutBtn, PastBtn, PrintBtn})
        bar->addWidget(b);
    bar->addStretch(1);
    bar->addWidget(CloseBtn);
    // Index 0 puts the bar above whatever the base window already placed in its main layout.
    m_mainLayout->insertWidget(0, m_buttonBar);

    auto *panel = new QFrame(this);
    m_infoPanel = panel;
    panel->setObjectName(QStringLiteral("InfoPanel"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(10, 6, 10, 6);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(2);
    // Captions go right-aligned into column 0 and values into column 1, which takes all spare
    // width through the stretch set below.
    auto addRow = [&](int row, const QString &caption, const QString &name) {
        grid->addWidget(new VTCaptionLabel(caption, panel), row, 0, Qt::AlignRight);
        auto *value = new InfoValueLabel(panel);
        value->setObjectName(name);
        grid->addWidget(value, row, 1);
        return value;
    };
    InfFileName = addRow(0, QStringLiteral("ファイル名："), QStringLiteral("InfFileName"));
    infCategory = addRow(1, QStringLiteral("種類："), QStringLiteral("infCategory"));
    infEditDate = addRow(2, QStringLiteral("更新日時："), QStringLiteral("infEditDate"));
    grid->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    OpenBtn = actionButton(QStringLiteral("開く"), acOpen, panel, QStringLiteral("OpenBtn"));
    ReNameBtn = actionButton(QStringLiteral("名前の変更"), acReName, panel, QStringLiteral("ReNameBtn"));
    DeleteBtn = actionButton(QStringLiteral("削除"), acFileDelete, panel, QStringLiteral("DeleteBtn"));
    for (QPushButton *b : {OpenBtn, ReNameBtn, DeleteBtn})
        buttons->addWidget(b);
    // The three buttons span rows 0 to 2 of column 2, so they sit in the panel's bottom-right
    // corner beside all three rows.
    grid->addLayout(buttons, 0, 2, 3, 1, Qt::AlignRight | Qt::AlignBottom);
    m_rightLayout->addWidget(panel);
}

QPushButton *TBaseFileList::actionButton(const QString &caption, ListAction a, QWidget *parent, const QString &name)
{
    auto *b = new VTCommandButton(caption, parent);
    b->setObjectName(name);
    // The buttons leave the focus where it was, so that they act on the entry the user chose there.
    b->setFocusPolicy(Qt::NoFocus);
    QAction *act = action(a);
    // A click triggers the action itself, so the button runs exactly what the menu entry and the
    // shortcut run.
    connect(b, &QPushButton::clicked, act, &QAction::trigger);
    auto follow = [b, act]() {
        b->setEnabled(act->isEnabled());
        b->setVisible(act->isVisible());
    };
    // Using the button as the context object drops this connection when the button is destroyed.
    // Calling follow once right away copies the action's current state, because changed fires only
    // on later changes.
    connect(act, &QAction::changed, b, follow);
    follow();
    return b;
}

void TBaseFileList::setFileCreateCaption(const QString &caption)
{
    FileCreateBtn->setText(caption);
}

void TBaseFileList::hidePrint()
{
    // Hiding alone would still leave the button enabled, so it is also disabled.
    PrintBtn->setVisible(false);
    PrintBtn->setEnabled(false);
}

void TBaseFileList::SelectionChanged()
{
    // The base handling runs first, so the panel is filled after the base window has updated its
    // own state for the new entry.
    TBaseFileForm::SelectionChanged();
    ShowFileInfo();
}

void TBaseFileList::ShowFileInfo()
{
    // A label is measured again whenever its text is set, even to the same text: each is set only
    // when what it shows changed.
    QString name, category, date;
    // The list's selection wins when the list is the current side. Three selected documents give
    // "3個のファイル" with the kind and date left blank. An empty selection leaves all three texts
    // empty, which clears the labels.
    if (listIsCurrent()) {
        const QList<TVTFile *> sel = SelectedFiles();
        if (sel.size() > 1) {
            name = QString::number(sel.size()) + QStringLiteral("個のファイル");
        } else if (sel.size() == 1) {
            name = sel.first()->FileName();
            category = sel.first()->TypeName();
            date = dateText(sel.first());
        }
    } else if (const TVTFile *node = SelectedNode()) {
        name = node->FileName();
        // The library itself and group folders have a name only.
        if (node->FileCode() != 0 && node->FileType() != ftKrnfolder) {
            category = node->TypeName();
            date = dateText(node);
        }
    }
    // Each pair holds a pointer to its string, so the loop compares the label's text with the
    // value just computed and skips labels whose text did not change.
    for (auto [label, text] : {std::pair{InfFileName, &name}, std::pair{infCategory, &category}, std::pair{infEditDate, &date}})
        if (label->text() != *text)
            label->setText(*text);
}
