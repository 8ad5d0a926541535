#pragma once

#include <QWidget>

class TKyoMainFrm;
class TplButton;

// The main menu: large two-line buttons for the libraries, the ingredient data, the backup window and
// exit. Buttons of features this edition does not offer stay hidden and disabled.
class TKyofrmMainMenu : public QWidget
{
    Q_OBJECT
public:
    explicit TKyofrmMainMenu(TKyoMainFrm *frame);

    TplButton *button(int number) const;

    // Idle and hover gradients, as the program stores colours.
    static constexpr int DefColor1 = 16315118;
    static constexpr int DefColor2 = 16303528;
    static constexpr int OMColor1 = 13693365;
    static constexpr int OMColor2 = 16303528;

private:
    TplButton *addButton(int number, const QString &line1, const QString &line2);

    TKyoMainFrm *m_frame;
    QList<TplButton *> m_buttons;
};
