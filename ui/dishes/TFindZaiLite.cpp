#include "ui/dishes/TFindZaiLite.h"

#include "ingredients/TComboZmst.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>
#include <QWheelEvent>

TFindZaiLite::TFindZaiLite(TComboZmst *foods, QSqlDatabase db, QWidget *useForm)
    : QFrame(useForm), m_foods(foods), m_db(db)
{
    setObjectName(QStringLiteral("FindZaiLite"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("ZaiSearch"));
    m_search->setPlaceholderText(QStringLiteral("材料名検索"));
    m_search->setAccessibleName(QStringLiteral("材料名検索"));
    layout->addWidget(m_search);

    // The list shows the foods themselves; a filtering model comes between only while a name is
    // searched for, so that opening an editor does not map every food.
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("ZaiList"));
    m_list->setModel(foods);
    m_list->setUniformItemSizes(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setToolTip(QStringLiteral("ダブルクリックで決定"));
    m_list->setAccessibleName(QStringLiteral("材料一覧"));
    layout->addWidget(m_list);
    resize(360, 220);
    hide();

    connect(m_search, &QLineEdit::textChanged, this, &TFindZaiLite::nameFilter);
    connect(m_search, &QLineEdit::returnPressed, this, [this]() { nameFilter(m_search->text()); });
    connect(m_list, &QListView::doubleClicked, this, [this]() { choose(); });
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    m_search->installEventFilter(this);
}

void TFindZaiLite::MoveLookUp(const QRect &cell)
{
    QWidget *form = parentWidget();
    int y = cell.bottom() + 1;
    if (form && y + height() > form->height())
        y = qMax(0, cell.top() - height());
    move(cell.left(), y);
    raise();
}

void TFindZaiLite::ShowLookUp(int pecNo, const QRect &cell)
{
    MoveLookUp(cell);
    PecNoZaiFilter(pecNo);
    show();
    raise();
}

void TFindZaiLite::select(int pecNo)
{
    const int row = m_foods->rowOfPecNo(pecNo);
    if (row < 0)
        return;
    const QModelIndex source = m_foods->index(row, 0);
    const QModelIndex idx = filtering() ? m_proxy->mapFromSource(source) : source;
    if (!idx.isValid())
        return;
    m_list->setCurrentIndex(idx);
    m_list->scrollTo(idx, QAbstractItemView::PositionAtTop);
}

int TFindZaiLite::CodeZaiFilter(const QString &text, int pecNo)
{
    // The list in memory when it could be read, the database otherwise.
    const int k = m_foods->rowCount() > 0 ? m_foods->CodeZaiFilter(text, pecNo, currentPecNo())
                                          : TComboZmst::CodeZaiFilter(m_db, text, pecNo, currentPecNo());
    if (!m_search->text().isEmpty()) {
        const QSignalBlocker block(m_search);
        m_search->clear();
    }
    showAllFoods();
    select(k);
    return k;
}

void TFindZaiLite::PecNoZaiFilter(int pecNo)
{
    if (!m_search->text().isEmpty()) {
        const QSignalBlocker block(m_search);
        m_search->clear();
    }
    showAllFoods();
    select(pecNo);
    BCode = pecNo;
}

int TFindZaiLite::currentPecNo() const
{
    const QModelIndex idx = m_list->currentIndex();
    return idx.isValid() ? idx.data(TComboZmst::PecNoRole).toInt() : 0;
}

bool TFindZaiLite::filtering() const
{
    return m_proxy && m_list->model() == m_proxy;
}

void TFindZaiLite::showAllFoods()
{
    if (filtering())
        setListModel(m_foods);
}

void TFindZaiLite::setListModel(QAbstractItemModel *model)
{
    // The view makes a selection model per model and leaves the old one to its owner.
    QItemSelectionModel *old = m_list->selectionModel();
    m_list->setModel(model);
    delete old;
}

void TFindZaiLite::nameFilter(const QString &text)
{
    if (text.isEmpty()) {
        showAllFoods();
        select(BCode);
        return;
    }
    if (!m_proxy) {
        m_proxy = new QSortFilterProxyModel(this);
        m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
        m_proxy->setSourceModel(m_foods);
    }
    m_proxy->setFilterFixedString(text);
    if (!filtering()) {
        const int current = currentPecNo();
        setListModel(m_proxy);
        select(current);
    }
    if (!m_list->currentIndex().isValid() && m_proxy->rowCount() > 0)
        m_list->setCurrentIndex(m_proxy->index(0, 0));
}

void TFindZaiLite::choose()
{
    const int pecNo = currentPecNo();
    if (pecNo <= 0)
        return;
    BCode = pecNo;
    emit foodChosen(pecNo);
}

bool TFindZaiLite::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (watched == m_list || (watched == m_search && m_list->currentIndex().isValid())) {
                choose();
                return true;
            }
        } else if (k->key() == Qt::Key_Escape) {
            if (BCode > 0)
                PecNoZaiFilter(BCode);
            emit escaped();
            return true;
        } else if (watched == m_search && (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up)) {
            QCoreApplication::sendEvent(m_list, event);
            return true;
        }
    } else if (event->type() == QEvent::Wheel && watched == m_list->viewport()) {
        // One line per wheel step, as the list of the pop-up moves its selection.
        auto *w = static_cast<QWheelEvent *>(event);
        const int step = w->angleDelta().y() > 0 ? -1 : 1;
        QAbstractItemModel *model = m_list->model();
        const int row = qBound(0, m_list->currentIndex().row() + step, model->rowCount() - 1);
        m_list->setCurrentIndex(model->index(row, 0));
        return true;
    }
    return QFrame::eventFilter(watched, event);
}
