#pragma once

#include <QHash>
#include <QList>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TZaiUnitPage;
struct TZaiFood;

// "材料編集": one food of the ingredient master, new or stored: number, name, groups and class, the
// nutrient values per 100 g (one input per catalogue entry), refuse and weight change ratios, and its
// units. Several may be open at once; each owns its inputs. Storing goes through TZaiStore in one
// transaction; the window shows what went wrong and stays edited.
class TFrmZaiEdit : public QWidget
{
    Q_OBJECT
public:
    // pecNo 0: a new food. The window puts itself into the frame when there is one and is freed when
    // it closes.
    explicit TFrmZaiEdit(int pecNo, QWidget *parent = nullptr);

    int PecNo() const { return m_pecNo; }
    QString ZaiCode() const { return m_zaiCode; }
    bool Edited() const { return m_edited; }

    // Validates and stores the food and its units; true when stored (messages shown otherwise).
    bool Save();
    // "初期値に戻す" without the question.
    void Reset();
    // True when the window holds a new food whose typed number another food has. *failed true when
    // that could not be read.
    bool CheckExisting(bool *failed);

    QLineEdit *numberEdit() const { return EdtCode; }
    QLineEdit *nameEdit() const { return EdtName; }
    QComboBox *groupCombo() const { return CmbGun; }
    QComboBox *diabetesCombo() const { return CmbTou; }
    QComboBox *kidneyCombo() const { return CmbZin; }
    QComboBox *classCombo() const { return CmbDS; }
    QLineEdit *valueEdit(const QString &column) const { return m_inputs.value(column); }
    QLineEdit *refEdit() const { return EdtRef; }
    QLineEdit *wcaEdit() const { return EdtWca; }
    QLabel *markLabel(const QString &column) const { return m_marks.value(column); }
    TZaiUnitPage *unitPage() const { return m_units; }
    QTabWidget *pages() const { return PageControl1; }
    QPushButton *saveButton() const { return BtnSave; }
    QPushButton *closeButton() const { return BtnClose; }
    QPushButton *resetButton() const { return BtnReset; }

signals:
    // The food was stored (the selection window lists it again).
    void saved(int pecNo);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildNutrientPage(QWidget *page);
    void FillCombos();
    void LoadData();
    // marks: the food's stored markers are read and shown; otherwise the food's own (TZaiFood::Marks).
    void ShowFood(const TZaiFood &food, bool marks);
    void ShowMarks(const QHash<QString, QString> &marks);
    void SetEdited() { m_edited = true; }
    void CodeExit();
    void ValueExit(QLineEdit *edit);
    bool ReadFields(TZaiFood *food) const;
    void SaveClicked();
    void ResetClicked();

    int m_pecNo = 0;
    QString m_zaiCode;
    bool m_edited = false;
    bool m_loading = false;

    QLineEdit *EdtCode;
    QLineEdit *EdtName;
    QComboBox *CmbGun;
    QComboBox *CmbTou;
    QComboBox *CmbZin;
    QComboBox *CmbDS;
    QTabWidget *PageControl1;
    QLineEdit *EdtRef = nullptr;
    QLineEdit *EdtWca = nullptr;
    TZaiUnitPage *m_units;
    QPushButton *BtnSave;
    QPushButton *BtnClose;
    QPushButton *BtnReset;
    QHash<QString, QLineEdit *> m_inputs;   // nutrient column -> input
    QHash<QString, QLabel *> m_marks;       // nutrient column -> published marker
    QList<QLineEdit *> m_valueOrder;        // catalogue inputs in order, then the two ratios
    // After a reset: the standard's markers to store with its values (a value retyped drops its own).
    std::optional<QHash<QString, QString>> m_resetMarks;
};
