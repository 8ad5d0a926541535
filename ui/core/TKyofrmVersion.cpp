/*
 * Builds the product and support dialog from fixed texts plus three contact values, which are read
 * from the system-scope settings when the dialog is created. Each contact line is hidden while its
 * value is empty. The web and mail lines are links that the desktop opens in its browser or mail
 * program.
 */
#include "ui/core/TKyofrmVersion.h"

#include "ui/core/VTWindowState.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Contact details are installation data (system settings SupportContact, SupportWeb, SupportMail);
// none is shown until the installation sets it.
QString setting(const QString &key)
{
    // This reads at system scope, so every user sees the same values. A missing key gives an empty
    // string once trimmed.
    QSettings s(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("Kirabune"), QStringLiteral("Vortana/Kyo3.1"));
    return s.value(key).toString().trimmed();
}
} // namespace

QString TKyofrmVersion::versionLine(const QString &version)
{
    return QStringLiteral("ﾊﾞｰｼﾞｮﾝ:") + version + QString(14, u' ');
}

QString TKyofrmVersion::dataCredit()
{
    return QStringLiteral("「日本食品標準成分表2020年版（八訂）」（文部科学省）より引用\n"
                          "「日本食品標準成分表（八訂）増補2023年」（文部科学省）より引用");
}

TKyofrmVersion::TKyofrmVersion(const QString &version, QWidget *parent)
    : QDialog(parent)
{
    const QString contact = setting(QStringLiteral("SupportContact"));
    const QString kWeb = setting(QStringLiteral("SupportWeb"));
    const QString kMail = setting(QStringLiteral("SupportMail"));
    setObjectName(QStringLiteral("KyofrmVersion"));
    setWindowTitle(QStringLiteral("製品・サポート情報"));
    auto *layout = new QVBoxLayout(this);
    auto *product = new QLabel(QStringLiteral("Vortana V3"), this);
    QFont f = product->font();
    f.setPointSizeF(f.pointSizeF() * 2);
    f.setBold(true);
    product->setFont(f);
    layout->addWidget(product);
    auto *edition = new QLabel(QStringLiteral("栄養計算編\u3000８訂"), this);
    edition->setObjectName(QStringLiteral("lblEdition"));
    layout->addWidget(edition);
    auto *strVersion = new QLabel(versionLine(version), this);
    strVersion->setObjectName(QStringLiteral("strVersion"));
    layout->addWidget(strVersion);
    layout->addSpacing(8);
    auto *contactLines = new QLabel(contact, this);
    contactLines->setObjectName(QStringLiteral("lblContact"));
    // An empty contact hides its label instead of leaving a blank line in the layout.
    contactLines->setVisible(!contact.isEmpty());
    layout->addWidget(contactLines);
    // The value is HTML-escaped in both the link target and the link text, so characters such as &
    // or < cannot break the markup.
    auto *web = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(kWeb.toHtmlEscaped()), this);
    web->setObjectName(QStringLiteral("lblWeb"));
    web->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // TextBrowserInteraction makes the link clickable. The lambda hands the activated link to the
    // desktop, which picks the program that opens it.
    connect(web, &QLabel::linkActivated, this, [](const QString &link) { QDesktopServices::openUrl(QUrl(link)); });
    web->setVisible(!kWeb.isEmpty());
    layout->addWidget(web);
    // Because of the mailto: prefix in the target, the desktop opens a mail program addressed to
    // the configured value.
    auto *mail = new QLabel(QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(kMail.toHtmlEscaped()), this);
    mail->setObjectName(QStringLiteral("lblMail"));
    mail->setTextInteractionFlags(Qt::TextBrowserInteraction);
    connect(mail, &QLabel::linkActivated, this, [](const QString &link) { QDesktopServices::openUrl(QUrl(link)); });
    mail->setVisible(!kMail.isEmpty());
    layout->addWidget(mail);
    layout->addSpacing(8);
    auto *credit = new QLabel(dataCredit(), this);
    credit->setObjectName(QStringLiteral("lblCredit"));
    credit->setWordWrap(true);
    layout->addWidget(credit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // Wide enough for its title beside the title bar's buttons, and for the credit lines.
    setMinimumWidth(qMax(460, fontMetrics().horizontalAdvance(windowTitle()) * 2 + 160));
    VTWindowState::keepNormal(this);
}
