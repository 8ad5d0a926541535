#include "ui/dishes/TRyLineGrid.h"

#include "dishes/TRyLineTable.h"

#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QStyle>

namespace {

// Measures headings as a standard header does, for the grids' headers, which take the sizes from
// their model.
class HeadingMeasurer : public QHeaderView
{
public:
    using QHeaderView::QHeaderView;
    QSize measure(int section) const { return sectionSizeFromContents(section); }
};

const QValidator *sharedValidator(QPointer<QRegularExpressionValidator> &slot, const QString &pattern)
{
    // Owned by the application; made again should a test make a new one.
    if (!slot)
        slot = new QRegularExpressionValidator(QRegularExpression(pattern), QCoreApplication::instance());
    return slot;
}

} // namespace

const QValidator *wholeNumberValidator()
{
    static QPointer<QRegularExpressionValidator> v;
    return sharedValidator(v, QStringLiteral("[0-9]*"));
}

const QValidator *amountValidator()
{
    static QPointer<QRegularExpressionValidator> v;
    return sharedValidator(v, QStringLiteral("[0-9]*\\.?[0-9]*"));
}

TRyLineDelegate::TRyLineDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QWidget *TRyLineDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    auto *e = new QLineEdit(parent);
    e->setFrame(false);
    if (index.column() == TRyLineTable::ColCode) {
        e->setObjectName(QStringLiteral("CodeEditor"));
        e->setMaxLength(10);
        e->setValidator(wholeNumberValidator());
        connect(e, &QLineEdit::textEdited, this, &TRyLineDelegate::codeTyped);
    } else {
        e->setObjectName(QStringLiteral("AmountEditor"));
        e->setMaxLength(6);
        e->setAlignment(Qt::AlignRight);
        e->setValidator(amountValidator());
    }
    return e;
}

void TRyLineDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const QString text = static_cast<QLineEdit *>(editor)->text();
    if (index.column() == TRyLineTable::ColCode) {
        if (codeCommitted)
            codeCommitted(index.row(), text);
        return;
    }
    // Text that is not an amount is refused by the table and the cell shows the stored amount again.
    model->setData(index, text);
}

bool TRyLineDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        auto *editor = qobject_cast<QWidget *>(object);
        if (editor && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            emit enterPressed();
            return true;
        }
        if (editor && k->key() == Qt::Key_Escape && editor->objectName() == QStringLiteral("CodeEditor")) {
            emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
            emit escapePressed();
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

TRyLineGrid::TRyLineGrid(QWidget *parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("ZaiGrid"));
    setAccessibleName(QStringLiteral("材料"));
    m_delegate = new TRyLineDelegate(this);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // The header QTableView makes is kept: the headings are measured once for the program instead
    // (giveHeadingSizes), every grid shows the same ones.
    horizontalHeader()->installEventFilter(this);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setHighlightSections(false);
    setTabKeyNavigation(false);
    connect(m_delegate, &TRyLineDelegate::enterPressed, this, &TRyLineGrid::enterPressed);
    connect(m_delegate, &TRyLineDelegate::escapePressed, this, &TRyLineGrid::escapePressed);
}

void TRyLineGrid::setModel(QAbstractItemModel *model)
{
    if (auto *lines = qobject_cast<TRyLineTable *>(model))
        giveHeadingSizes(lines);
    QTableView::setModel(model);
}

void TRyLineGrid::giveHeadingSizes(TRyLineTable *lines)
{
    // Measured once per font, style and sort arrow for the whole program: measuring shapes the text
    // of every heading, several times while a window opens.
    struct Look
    {
        QFont font;
        const QStyle *style;
        QString styleName;
        bool arrow;
        QList<QSize> sizes;
    };
    static QList<Look> looks;
    const QHeaderView *h = horizontalHeader();
    const QFont font = h->font();
    QStyle *style = h->style();
    const QString styleName = style->name();
    const bool arrow = h->isSortIndicatorShown();
    for (const Look &l : std::as_const(looks)) {
        if (l.style == style && l.arrow == arrow && l.styleName == styleName && l.font == font) {
            lines->setHeadingSizes(l.sizes);
            return;
        }
    }
    // The table's own headings, measured as a plain header measures them in this look.
    lines->setHeadingSizes({});
    HeadingMeasurer m(Qt::Horizontal);
    if (style != QApplication::style())
        m.setStyle(style);
    m.setFont(font);
    m.setSortIndicatorShown(arrow);
    m.setModel(lines);
    QList<QSize> sizes;
    for (int c = 0; c < TRyLineTable::ColCount; ++c)
        sizes.append(m.measure(c));
    if (looks.size() >= 16)
        looks.clear();
    looks.append({font, style, styleName, arrow, sizes});
    lines->setHeadingSizes(sizes);
}

bool TRyLineGrid::eventFilter(QObject *watched, QEvent *event)
{
    // Before the header measures again for a new font or style.
    if (watched == horizontalHeader() && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)) {
        if (auto *lines = qobject_cast<TRyLineTable *>(model()))
            giveHeadingSizes(lines);
    }
    return QTableView::eventFilter(watched, event);
}

void TRyLineGrid::commitPending()
{
    if (!isEditing())
        return;
    if (QWidget *editor = indexWidget(currentIndex())) {
        emit m_delegate->commitData(editor);
        emit m_delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        return;
    }
    // The editor of the current cell (QTableView keeps it out of indexWidget).
    for (QLineEdit *e : viewport()->findChildren<QLineEdit *>()) {
        if (e->isVisible()) {
            emit m_delegate->commitData(e);
            emit m_delegate->closeEditor(e, QAbstractItemDelegate::NoHint);
            return;
        }
    }
}

QRect TRyLineGrid::cellRect(const QModelIndex &index, QWidget *w) const
{
    const QRect r = visualRect(index);
    return QRect(viewport()->mapTo(w, r.topLeft()), r.size());
}

void TRyLineGrid::keyPressEvent(QKeyEvent *event)
{
    const bool alt = event->modifiers() & Qt::AltModifier;
    if (alt && event->key() == Qt::Key_Up) {
        emit moveUpRequested();
        return;
    }
    if (alt && event->key() == Qt::Key_Down) {
        emit moveDownRequested();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit enterPressed();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        emit escapePressed();
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        emit deleteRequested();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TRyLineGrid::mousePressEvent(QMouseEvent *event)
{
    m_dragging = false;
    m_pressRow = -1;
    if (event->button() == Qt::LeftButton) {
        const QModelIndex idx = indexAt(event->position().toPoint());
        auto *lines = qobject_cast<TRyLineTable *>(model());
        if (idx.isValid() && lines && idx.row() < lines->lineCount()) {
            m_pressRow = idx.row();
            m_pressPos = event->position().toPoint();
        }
    }
    QTableView::mousePressEvent(event);
}

void TRyLineGrid::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressRow >= 0 && (event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        m_dragging = true;
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void TRyLineGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging) {
        m_dragging = false;
        const int from = m_pressRow;
        m_pressRow = -1;
        int to = rowAt(event->position().toPoint().y());
        if (to < 0)
            to = model() ? model()->rowCount() - 1 : from;
        if (to != from)
            emit rowDragged(from, to);
        return;
    }
    m_pressRow = -1;
    QTableView::mouseReleaseEvent(event);
}
