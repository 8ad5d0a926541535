/*
 * Builds the dish finder, a browse-only library list. It adds an action and a button placed first
 * in the button bar, and the action is enabled after each selection change according to
 * listIsCurrent. The chosen dishes' codes go to the owner editor as a drop onto its root folder.
 */
#include "ui/dishes/TRyFinder.h"

#include "documents/TVTFile.h"
#include "documents/TVTFiles.h"
#include "ui/documents/TVTFileView.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>

TRyFinder::TRyFinder(TRyouriFiles *dishes, QWidget *owner)
    : TListRy(dishes, nullptr)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("RyFinder"));
    // The finder is deleted when closed, and the owner's destruction closes it (below), so it
    // never outlives its editor.
    setAttribute(Qt::WA_DeleteOnClose);
    setBrowseOnly();
    hidePrint();

    AddRy = new QAction(QStringLiteral("追加"), this);
    AddRy->setObjectName(QStringLiteral("AddRy"));
    AddRy->setEnabled(false);
    connect(AddRy, &QAction::triggered, this, &TRyFinder::AddRyExecute);
    addAction(AddRy);
    BitBtn12 = new QPushButton(QStringLiteral("追 加"), m_buttonBar);
    BitBtn12->setObjectName(QStringLiteral("BitBtn12"));
    BitBtn12->setFocusPolicy(Qt::NoFocus);
    BitBtn12->setEnabled(false);
    connect(BitBtn12, &QPushButton::clicked, AddRy, &QAction::trigger);
    // The button mirrors the action's enabled state, so SelectionChanged need only set the action.
    connect(AddRy, &QAction::changed, BitBtn12, [this]() { BitBtn12->setEnabled(AddRy->isEnabled()); });
    static_cast<QHBoxLayout *>(m_buttonBar->layout())->insertWidget(0, BitBtn12);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this]() { AddRyExecute(); });

    if (owner)
        connect(owner, &QObject::destroyed, this, &QWidget::close);
}

void TRyFinder::SelectionChanged()
{
    TListRy::SelectionChanged();
    AddRy->setEnabled(listIsCurrent());
}

void TRyFinder::AddRyExecute()
{
    auto *editor = qobject_cast<TBaseFileForm *>(m_owner.data());
    const QList<TVTFile *> chosen = SelectedFiles();
    if (!editor || !editor->GetFiles() || chosen.isEmpty())
        return;
    TCustomDragObject::Payload p;
    p.form = formId();
    p.fromTree = false;
    for (const TVTFile *f : chosen)
        p.codes.append(f->FileCode());
    // The payload is marked as coming from this list, not its tree, and is dropped on the root
    // folder of the editor's library.
    editor->DropDocuments(p, editor->GetFiles()->Root());
    emit dishesAdded(int(p.codes.size()));
}

void TRyFinder::closeEvent(QCloseEvent *event)
{
    // Emitted before the base close handling, while the finder is still whole.
    emit RyFinderClose();
    TListRy::closeEvent(event);
}
