/*
 * Builds a fixed-size, always-on-top connection dialog whose fields are filled from the SECURITY
 * section of the data module's ini file, or keep built-in defaults when that file does not exist.
 * The connect button writes every field back to that section, the password through
 * EncryptPassword, then runs the data module's CheckConnection_zib and closes the dialog; the
 * close button only closes it. Escape and window close requests are both refused, so closeByButton
 * is the way out. ShowModal either waits in exec or, when a test hook is set, runs the hook
 * between show and hide.
 */
#include "Connecting_u.h"

#include "DSDMu.h"
#include "ErrorBox.h"
#include "IniFile.h"
#include "PasswordCipher.h"
#include "WholeNumberSpinEdit.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("SECURITY");

// A function-local static, so the hook exists whenever it is first used. One hook is shared by
// every dialog until it is replaced or reset with an empty function.
std::function<void(TConnecting_F&)>& showModalHook()
{
    static std::function<void(TConnecting_F&)> hook;
    return hook;
}

QLineEdit* textEdit(QWidget* parent, const QString& name, const QString& text)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    return edit;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Neither button is a default or auto-default button, so Return in a field does not press one
    // through QDialog's key handling.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

} // namespace

TConnecting_F::TConnecting_F(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Connecting_F"));
    setWindowTitle(QStringLiteral("Connecting"));
    setFixedSize(345, 309);

    JvNavPanelHeader2 = new QLabel(QStringLiteral("Connection Setting"), this);
    JvNavPanelHeader2->setObjectName(QStringLiteral("JvNavPanelHeader2"));
    JvNavPanelHeader2->setFixedHeight(35);
    JvNavPanelHeader2->setContentsMargins(8, 0, 8, 0);
    JvNavPanelHeader2->setStyleSheet(QStringLiteral(
        "QLabel { color: white; font-family: Arial; font-size: 16px; font-weight: bold;"
        " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #0a246a, stop:1 #3a6ea5); }"));

    GroupBox2 = new QGroupBox(QString::fromUtf8("ฐาน HOSxP V3, HOSxP PCU"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setFixedWidth(216);
    host_hosxp = textEdit(GroupBox2, QStringLiteral("host_hosxp"), QStringLiteral("127.0.0.1"));
    db_hosxp = textEdit(GroupBox2, QStringLiteral("db_hosxp"), QStringLiteral("hos"));
    user_hosxp = textEdit(GroupBox2, QStringLiteral("user_hosxp"), QString(DefaultHosxpUserName));
    password_hosxp = textEdit(GroupBox2, QStringLiteral("password_hosxp"), QString(DefaultHosxpUserName));
    password_hosxp->setEchoMode(QLineEdit::Password);
    password_hosxp->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    port_hosxp = new WholeNumberSpinEdit(GroupBox2);
    port_hosxp->setObjectName(QStringLiteral("port_hosxp"));
    port_hosxp->setValue(3306);

    auto* boxes = new QFormLayout(GroupBox2);
    const QList<std::pair<QString, QWidget*>> rows{{QStringLiteral("HOST"), host_hosxp},
                                                   {QStringLiteral("DB"), db_hosxp},
                                                   {QStringLiteral("User"), user_hosxp},
                                                   {QStringLiteral("Pass"), password_hosxp},
                                                   {QStringLiteral("PORT"), port_hosxp}};
    int labelNumber = 0;
    for (const auto& [caption, box] : rows) {
        auto* label = new QLabel(caption, GroupBox2);
        // Labels are named Label1 to Label5 in row order, and each is the buddy of its field.
        label->setObjectName(QStringLiteral("Label%1").arg(++labelNumber));
        label->setBuddy(box);
        boxes->addRow(label, box);
    }

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    cxButton1 = button(Panel2, QStringLiteral("cxButton1"), QString::fromUtf8("เชื่อมต่อ"));
    cxButton2 = button(Panel2, QStringLiteral("cxButton2"), QStringLiteral("Close"));
    auto* buttons = new QVBoxLayout(Panel2);
    buttons->addWidget(cxButton1);
    buttons->addWidget(cxButton2);
    buttons->addStretch(1);

    cxGroupBox1 = new QGroupBox(QString::fromUtf8("กำหนดค่าเริ่มต้น"), this);
    cxGroupBox1->setObjectName(QStringLiteral("cxGroupBox1"));
    cxGroupBox1->setFixedHeight(88);
    url_api = textEdit(cxGroupBox1, QStringLiteral("url_api"), QStringLiteral("C:\\Users\\xxxxxx\\AppData\\Local\\Temp\\"));
    // Hidden, but still loaded from and saved to the ini like the visible fields.
    url_api->hide();

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->addWidget(GroupBox2);
    middle->addWidget(Panel2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(JvNavPanelHeader2);
    layout->addLayout(middle, 1);
    layout->addWidget(cxGroupBox1);

    // Tab moves from the two buttons into the fields from top to bottom, and focus starts on the
    // connect button.
    setTabOrder(cxButton1, cxButton2);
    setTabOrder(cxButton2, host_hosxp);
    setTabOrder(host_hosxp, db_hosxp);
    setTabOrder(db_hosxp, user_hosxp);
    setTabOrder(user_hosxp, password_hosxp);
    setTabOrder(password_hosxp, port_hosxp);
    cxButton1->setFocus();

    connect(cxButton1, &QPushButton::clicked, this, [this] { guarded([this] { cxButton1Click(); }); });
    connect(cxButton2, &QPushButton::clicked, this, [this] { guarded([this] { cxButton2Click(); }); });

    guarded([this] { FormCreate(); });
}

int TConnecting_F::ShowModal()
{
    // The result is reset to 0 before the hook runs, so a hook that presses no button gets 0 back.
    // Either button sets QDialog::Rejected, which is also 0.
    if (const auto& hook = showModalHook()) {
        setResult(0);
        show();
        hook(*this);
        hide();
        return result();
    }
    return exec();
}

void TConnecting_F::setShowModalHook(std::function<void(TConnecting_F&)> hook)
{
    showModalHook() = std::move(hook);
}

void TConnecting_F::FormCreate()
{
    // Without the ini file the constructor's defaults stay. With it, a missing key falls back to
    // those same defaults, except the password, whose empty default still passes through
    // DecryptPassword.
    if (!QFileInfo::exists(DSDM->zib_ini_file))
        return;
    const IniFile controlstore1(DSDM->zib_ini_file);
    password_hosxp->setText(
        DecryptPassword(controlstore1.ReadString(kSection, QStringLiteral("password_hosxp"), QString())));
    user_hosxp->setText(controlstore1.ReadString(kSection, QStringLiteral("user_hosxp"), QString(DefaultHosxpUserName)));
    host_hosxp->setText(controlstore1.ReadString(kSection, QStringLiteral("host_hosxp"), QStringLiteral("127.0.0.1")));
    db_hosxp->setText(controlstore1.ReadString(kSection, QStringLiteral("db_hosxp"), QStringLiteral("hos")));
    port_hosxp->setText(controlstore1.ReadString(kSection, QStringLiteral("port_hosxp"), QStringLiteral("3306")));
    url_api->setText(controlstore1.ReadString(kSection, QStringLiteral("url_api"), QString()));
}

void TConnecting_F::cxButton1Click()
{
    port_hosxp->commit();
    IniFile controlstore1(DSDM->zib_ini_file);
    controlstore1.WriteString(kSection, QStringLiteral("host_hosxp"), host_hosxp->text());
    controlstore1.WriteString(kSection, QStringLiteral("user_hosxp"), user_hosxp->text());
    controlstore1.WriteString(kSection, QStringLiteral("db_hosxp"), db_hosxp->text());
    controlstore1.WriteString(kSection, QStringLiteral("password_hosxp"), EncryptPassword(password_hosxp->text()));
    controlstore1.WriteString(kSection, QStringLiteral("port_hosxp"), QString::number(port_hosxp->value()));
    controlstore1.WriteString(kSection, QStringLiteral("url_api"), url_api->text());
    // The ini is written in full before CheckConnection_zib runs, and closeByButton follows only
    // if that call returns normally.
    DSDM->CheckConnection_zib();
    closeByButton();
}

void TConnecting_F::cxButton2Click()
{
    closeByButton();
}

void TConnecting_F::keyPressEvent(QKeyEvent* event)
{
    // Only the two buttons close the dialog.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TConnecting_F::closeEvent(QCloseEvent* event)
{
    // Ignoring every close event keeps the title bar and the system from closing the dialog.
    // done() in closeByButton hides it without a close event, so the buttons still work.
    event->ignore();
}

void TConnecting_F::closeByButton()
{
    // Both buttons end with Rejected, so ShowModal's result does not tell them apart.
    done(QDialog::Rejected);
}
