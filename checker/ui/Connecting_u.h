#pragma once

#include <QDialog>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class WholeNumberSpinEdit;

// The connection settings dialog: shows the connection ini's settings, writes what the user
// entered back (the password enciphered) and runs the data module's connect step.
class TConnecting_F : public QDialog
{
    Q_OBJECT

public:
    explicit TConnecting_F(QWidget* parent = nullptr);

    // Shows the dialog modally and returns when one of its two buttons has closed it.
    int ShowModal();

    // Tests: while set, ShowModal shows the dialog, runs the hook in place of the modal wait
    // and hides the dialog again.
    static void setShowModalHook(std::function<void(TConnecting_F&)> hook);

    void FormCreate();
    void cxButton1Click();
    void cxButton2Click();

    QLabel* JvNavPanelHeader2;
    QGroupBox* GroupBox2;
    QLineEdit* host_hosxp;
    QLineEdit* db_hosxp;
    QLineEdit* user_hosxp;
    QLineEdit* password_hosxp;
    WholeNumberSpinEdit* port_hosxp;
    QWidget* Panel2;
    QPushButton* cxButton1;
    QPushButton* cxButton2;
    QGroupBox* cxGroupBox1;
    QLineEdit* url_api;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void closeByButton();
};
