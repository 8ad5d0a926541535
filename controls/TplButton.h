#pragma once

#include <QAbstractButton>
#include <QColor>

// The large flat button of the main menu: a vertical two-colour gradient with one or two caption lines.
// Colours are given as the program stores them (0x00BBGGRR integers).
class TplButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TplButton(QWidget *parent = nullptr);

    void setCaptions(const QString &line1, const QString &line2 = QString());
    QString caption1() const { return m_line1; }
    QString caption2() const { return m_line2; }
    void setColors(int color1, int color2);
    QColor color1() const { return m_c1; }
    QColor color2() const { return m_c2; }

    static QColor fromStored(int bgr);

    QSize sizeHint() const override;

signals:
    void mouseEntered();
    void mouseLeft();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_line1, m_line2;
    QColor m_c1, m_c2;
};
