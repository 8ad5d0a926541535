#pragma once

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QListWidget;
class QRadioButton;
class TNutritionPropertys;
class TVortana;

// "設定": the nutrients shown in the ingredient lists, and whether reports print the date. The
// calculation-basis group exists but stays hidden. Closing the window stores the choices.
class TConfigForm : public QDialog
{
    Q_OBJECT
public:
    TConfigForm(TVortana *app, TNutritionPropertys *catalogue, QWidget *parent = nullptr);

    QListWidget *nutrientList() const { return m_list; }
    QRadioButton *printDateYes() const { return m_printYes; }
    QRadioButton *printDateNo() const { return m_printNo; }
    QGroupBox *basisGroup() const { return m_basis; }

    // Stores the check marks, the print date and the basis. False when the catalogue could not be written.
    bool Save();

signals:
    void closedAndSaved(bool ok);

public slots:
    // Esc and the window's buttons end here; the window manager's close and close() go through
    // closeEvent. Both store the choices, once.
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void saveOnce();

    TVortana *m_app;
    TNutritionPropertys *m_catalogue;
    QListWidget *m_list;
    QRadioButton *m_printYes, *m_printNo;
    QGroupBox *m_basis;
    QRadioButton *m_basisNet, *m_basisPrepare;
    bool m_saved = false;
};
