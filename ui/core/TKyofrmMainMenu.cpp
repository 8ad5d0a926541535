/*
 * Builds the main menu inside the frame. addButton makes each large two-line button, names it by
 * its number, gives it the idle colours and switches it to the hover colours while the mouse is
 * over it. The visible buttons sit on a three-row grid and call the frame's slots directly, so the
 * menu holds no logic of its own. button() finds any of them again by number.
 */
#include "ui/core/TKyofrmMainMenu.h"

#include "controls/TplButton.h"
#include "ui/core/TKyoMainFrm.h"

#include <QGridLayout>

TKyofrmMainMenu::TKyofrmMainMenu(TKyoMainFrm *frame)
    : m_frame(frame)
{
    setObjectName(QStringLiteral("KyofrmMainMenu"));
    setWindowTitle(QStringLiteral("メインメニュー"));
    auto *grid = new QGridLayout(this);
    grid->setSpacing(14);
    grid->setContentsMargins(24, 24, 24, 24);

    // Hidden in this edition.
    addButton(1, QStringLiteral("ダイアリー"), QString());
    addButton(4, QStringLiteral("\u3000栄養分析"), QString());
    addButton(7, QStringLiteral("外部データ"), QStringLiteral("インポート"));
    addButton(9, QString(), QString());
    addButton(10, QString(), QString());
    // At this point only the five buttons added so far are in the list, so only those are hidden
    // and disabled; the buttons added below stay visible.
    for (TplButton *b : std::as_const(m_buttons)) {
        b->setVisible(false);
        b->setEnabled(false);
    }

    TplButton *setMenus = addButton(2, QStringLiteral("\u3000\u3000セットメニュー"), QStringLiteral("\u3000ライブラリ"));
    TplButton *foods = addButton(3, QStringLiteral("  \u3000 食品ライブラリ"), QString());
    TplButton *ingredients = addButton(5, QStringLiteral("材料データ"), QString());
    TplButton *backup = addButton(6, QStringLiteral("バックアップ"), QString());
    TplButton *exit = addButton(8, QStringLiteral("Vortana"), QStringLiteral("終 了"));
    grid->addWidget(setMenus, 0, 0);
    grid->addWidget(foods, 0, 1);
    grid->addWidget(ingredients, 1, 0);
    grid->addWidget(backup, 1, 1);
    grid->addWidget(exit, 2, 1);
    for (TplButton *b : {setMenus, foods, ingredients, backup, exit})
        b->setMinimumSize(230, 70);

    connect(setMenus, &QAbstractButton::clicked, frame, &TKyoMainFrm::ShowSetMenuLibrary);
    connect(foods, &QAbstractButton::clicked, frame, &TKyoMainFrm::ShowFoodLibrary);
    connect(ingredients, &QAbstractButton::clicked, frame, &TKyoMainFrm::ShowIngredientData);
    connect(backup, &QAbstractButton::clicked, frame, &TKyoMainFrm::ShowBackUpFromMenu);
    connect(exit, &QAbstractButton::clicked, frame, &QWidget::close);
    // The ingredient master window belongs to a later edition of this program: not offered yet.
    ingredients->setEnabled(frame->hasIngredientData());
    // The window keeps the size its grid asks for once all five visible buttons are in place.
    setFixedSize(sizeHint());
}

TplButton *TKyofrmMainMenu::addButton(int number, const QString &line1, const QString &line2)
{
    auto *b = new TplButton(this);
    b->setObjectName(QStringLiteral("plButton%1").arg(number));
    b->setCaptions(line1, line2);
    b->setColors(DefColor1, DefColor2);
    // Each button recolours itself, and the button is the lambdas' context object, so both
    // connections go away with it.
    connect(b, &TplButton::mouseEntered, b, [b]() { b->setColors(OMColor1, OMColor2); });
    connect(b, &TplButton::mouseLeft, b, [b]() { b->setColors(DefColor1, DefColor2); });
    m_buttons.append(b);
    return b;
}

TplButton *TKyofrmMainMenu::button(int number) const
{
    // The lookup is by object name, so hidden buttons are found too: button(6) returns the backup
    // button, and a number that was never added returns nullptr.
    return findChild<TplButton *>(QStringLiteral("plButton%1").arg(number));
}
