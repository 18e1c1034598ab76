/*
 * Tests the TConnecting_F connection dialog and its WholeNumberSpinEdit port box against an ini
 * file in a temporary folder. Each test creates a new TDSDM and aims zib_ini_file at a file that
 * has just been removed. Message boxes are recorded, not shown. setShowModalHook lets a test drive
 * the dialog from inside ShowModal, where a real modal wait would block. The tests cover the
 * form's fixed look and defaults, loading stored values (odd ports included) and saving them back,
 * the order of keys written, a real connect, closing without writing, a write that fails, and how
 * the port box parses and steps.
 */
#include "Connecting_u.h"
#include "DSDMu.h"
#include "IniFile.h"
#include "MessageBox.h"
#include "MessageSink.h"
#include "PasswordCipher.h"
#include "TestDatabase.h"
#include "UniConnection.h"
#include "WholeNumberSpinEdit.h"

#include <QtTest>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Every key the dialog reads or writes lives in this section.
const QString kSection = QStringLiteral("SECURITY");

// An unreadable or missing file yields empty text, so a missing ini gives no lines.
QString fileText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// "key=value" lines of the file, blank lines dropped.
QStringList iniLines(const QString& path)
{
    // Accepts both \n and \r\n line ends, so the comparison does not depend on how the file was
    // written. The "[SECURITY]" header is kept as a line.
    QStringList lines = fileText(path).split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    return lines;
}

} // namespace

class TestConnectingDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        MessageBox::setRecordOnly(true);
        // Sends messages raised through MessageSink into MessageBox's recording as well, so every
        // test checks one list.
        setShowMessageHandler(&MessageBox::showMessage);
    }

    void init()
    {
        // m_dir lives as long as the test object, so every test shares it; the removal in init is
        // what gives each test a missing ini.
        QVERIFY(m_dir.isValid());
        m_module = new TDSDM;
        DSDM->zib_ini_file = QDir::toNativeSeparators(m_dir.filePath(QStringLiteral("Brevola-WIN32.ini")));
        QFile::remove(DSDM->zib_ini_file);
        MessageBox::clearShown();
    }

    void cleanup()
    {
        // Clears the hook before the module goes, so no later test runs with a stale lambda.
        TConnecting_F::setShowModalHook({});
        delete m_module;
    }

    void formValuesWithoutIni()
    {
        TConnecting_F dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("Connecting_F"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Connecting"));
        QCOMPARE(dialog.size(), QSize(345, 309));
        // Equal minimum and maximum sizes keep the dialog at 345 by 309.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        const Qt::WindowFlags flags = dialog.windowFlags();
        QVERIFY(flags & Qt::WindowStaysOnTopHint);
        QVERIFY(!(flags & Qt::WindowCloseButtonHint));
        QVERIFY(!(flags & Qt::WindowSystemMenuHint));

        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("JvNavPanelHeader2"))->text(),
                 QStringLiteral("Connection Setting"));
        QCOMPARE(dialog.findChild<QGroupBox*>(QStringLiteral("GroupBox2"))->title(),
                 QString::fromUtf8("ฐาน HOSxP V3, HOSxP PCU"));
        QCOMPARE(dialog.findChild<QGroupBox*>(QStringLiteral("cxGroupBox1"))->title(),
                 QString::fromUtf8("กำหนดค่าเริ่มต้น"));
        QCOMPARE(dialog.cxButton1->text(), QString::fromUtf8("เชื่อมต่อ"));
        QCOMPARE(dialog.cxButton2->text(), QStringLiteral("Close"));
        QVERIFY(!dialog.cxButton1->isDefault() && !dialog.cxButton1->autoDefault());
        QVERIFY(!dialog.cxButton2->isDefault() && !dialog.cxButton2->autoDefault());

        QCOMPARE(dialog.host_hosxp->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(dialog.db_hosxp->text(), QStringLiteral("hos"));
        QCOMPARE(dialog.user_hosxp->text(), QStringLiteral("sa"));
        QCOMPARE(dialog.password_hosxp->text(), QStringLiteral("sa"));
        QCOMPARE(dialog.password_hosxp->echoMode(), QLineEdit::Password);
        QCOMPARE(dialog.port_hosxp->value(), qint64(3306));
        // Default for a box that is hidden once shown (checked below); it is still saved to the
        // ini.
        QCOMPARE(dialog.url_api->text(), QStringLiteral("C:\\Users\\xxxxxx\\AppData\\Local\\Temp\\"));

        QStringList labels;
        for (const char* name : {"Label1", "Label2", "Label3", "Label4", "Label5"})
            labels << dialog.findChild<QLabel*>(QString::fromLatin1(name))->text();
        QCOMPARE(labels, (QStringList{"HOST", "DB", "User", "Pass", "PORT"}));

        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.url_api->isHidden());
        const QStringList names{"cxButton1", "cxButton2", "host_hosxp", "db_hosxp", "user_hosxp",
                                "password_hosxp", "port_hosxp"};
        QStringList tabOrder;
        // Walks the focus chain once round from cxButton1, keeping the first visit to each named
        // widget. The result must match names, so Tab goes through both buttons and then the five
        // fields.
        QWidget* w = dialog.cxButton1;
        do {
            if (names.contains(w->objectName()) && !tabOrder.contains(w->objectName()))
                tabOrder << w->objectName();
            w = w->nextInFocusChain();
        } while (w != dialog.cxButton1);
        QCOMPARE(tabOrder, names);
    }

    void fillFromIni_data()
    {
        QTest::addColumn<QString>("storedPort");
        QTest::addColumn<bool>("portEmpty");
        QTest::addColumn<qint64>("shownPort");
        QTest::addColumn<QString>("savedPort");
        // Port cases: a word or a value past 64 bits (one above the qint64 maximum) falls back to
        // 3306; an empty value leaves the box empty and saves "0"; " 0x10 " is trimmed and read as
        // hex 16; 99999999999 is kept because the box holds qint64.
        QTest::newRow("number") << "3307" << false << qint64(3307) << "3307";
        QTest::newRow("word") << "abc" << false << qint64(3306) << "3306";
        QTest::newRow("empty") << "" << true << qint64(0) << "0";
        QTest::newRow("hex with blanks") << " 0x10 " << false << qint64(16) << "16";
        QTest::newRow("beyond 32 bits") << "99999999999" << false << qint64(99999999999) << "99999999999";
        QTest::newRow("beyond 64 bits") << "9223372036854775808" << false << qint64(3306) << "3306";
    }

    void fillFromIni()
    {
        QFETCH(QString, storedPort);
        QFETCH(bool, portEmpty);
        QFETCH(qint64, shownPort);
        QFETCH(QString, savedPort);
        {
            // The block ends the writer before the dialog opens the file.
            IniFile ini(DSDM->zib_ini_file);
            ini.WriteString(kSection, QStringLiteral("host_hosxp"), QStringLiteral("10.0.0.9"));
            // The ini holds the encrypted form; the dialog shows the plain password.
            ini.WriteString(kSection, QStringLiteral("password_hosxp"), EncryptPassword(QStringLiteral("s3cret!")));
            ini.WriteString(kSection, QStringLiteral("port_hosxp"), storedPort);
            // hn_length has no field on the form; the check after saving shows it survives the
            // save.
            ini.WriteString(kSection, QStringLiteral("hn_length"), QStringLiteral("9"));
        }
        TConnecting_F dialog;
        QCOMPARE(dialog.host_hosxp->text(), QStringLiteral("10.0.0.9"));
        QCOMPARE(dialog.db_hosxp->text(), QStringLiteral("hos"));
        QCOMPARE(dialog.user_hosxp->text(), QStringLiteral("sa"));
        QCOMPARE(dialog.password_hosxp->text(), QStringLiteral("s3cret!"));
        QCOMPARE(dialog.port_hosxp->isEmpty(), portEmpty);
        QCOMPARE(dialog.port_hosxp->value(), shownPort);
        // A missing url_api empties the hidden box.
        QCOMPARE(dialog.url_api->text(), QString());

        // Aim the save at a port nobody listens on, so the connect step fails at once.
        dialog.host_hosxp->setText(QStringLiteral("127.0.0.1"));
        // The save is clicked without ShowModal, and the file is written even though the connect
        // step then fails.
        dialog.cxButton1->click();
        const IniFile ini(DSDM->zib_ini_file);
        // The "none" fallbacks tell a missing key apart from an empty value.
        QCOMPARE(ini.ReadString(kSection, QStringLiteral("port_hosxp"), QStringLiteral("none")), savedPort);
        QCOMPARE(ini.ReadString(kSection, QStringLiteral("password_hosxp"), QString()),
                 EncryptPassword(QStringLiteral("s3cret!")));
        QCOMPARE(ini.ReadString(kSection, QStringLiteral("hn_length"), QString()), QStringLiteral("9"));
        QCOMPARE(ini.ReadString(kSection, QStringLiteral("url_api"), QStringLiteral("none")), QString());
    }

    void saveAtOnceWritesTheFormValuesInOrder()
    {
        int shows = 0;
        TConnecting_F::setShowModalHook([&](TConnecting_F& dialog) {
            ++shows;
            dialog.cxButton1->click();
            // The dialog hides after saving even though the connect fails, as the message below
            // shows.
            QVERIFY(dialog.isHidden());
        });
        TConnecting_F dialog;
        dialog.ShowModal();
        QCOMPARE(shows, 1);
        // Keys are written host, user, db, password, port, url_api, which is not the order of the
        // form.
        QCOMPARE(iniLines(DSDM->zib_ini_file),
                 (QStringList{"[SECURITY]", "host_hosxp=127.0.0.1", "user_hosxp=sa", "db_hosxp=hos",
                              "password_hosxp=" + EncryptPassword(QStringLiteral("sa")), "port_hosxp=3306",
                              "url_api=C:\\Users\\xxxxxx\\AppData\\Local\\Temp\\"}));
        // The connect step ran with those values; nothing answers as "sa" on the default port here.
        QCOMPARE(DSDM->zib_Connection->server(), QStringLiteral("127.0.0.1"));
        QCOMPARE(DSDM->zib_Connection->port(), 3306);
        // Exactly one message: the failed connect, and no write error.
        QCOMPARE(MessageBox::shownTexts().size(), 1);
        QVERIFY(MessageBox::shownTexts().first().startsWith(
            QStringLiteral("Connect ZIBDB Error CheckConnection_zib :hos !!!\r")));
    }

    void saveConnectsWithTheEnteredSettings()
    {
        // A real server, so the connect step succeeds and the dialog shows no message.
        TestDatabase db(QStringLiteral("dialog"));
        const TestServer& server = db.server();
        TConnecting_F::setShowModalHook([&](TConnecting_F& dialog) {
            dialog.host_hosxp->setText(server.host);
            dialog.db_hosxp->setText(db.name());
            dialog.user_hosxp->setText(server.user);
            dialog.password_hosxp->setText(server.password);
            // setText reports whether the box accepted the text.
            QVERIFY(dialog.port_hosxp->setText(QString::number(server.port)));
            dialog.cxButton1->click();
        });
        TConnecting_F dialog;
        dialog.ShowModal();
        QVERIFY(dialog.isHidden());
        QCOMPARE(MessageBox::shownTexts(), QStringList());
        // Saving connects all three connections of the data module.
        QVERIFY(DSDM->UniConnection_zib->connected());
        QVERIFY(DSDM->DSDBConnection->connected());
        QVERIFY(DSDM->zib_Connection->connected());
        const IniFile ini(DSDM->zib_ini_file);
        QCOMPARE(DecryptPassword(ini.ReadString(kSection, QStringLiteral("password_hosxp"), QString())),
                 server.password);
        QCOMPARE(ini.ReadString(kSection, QStringLiteral("port_hosxp"), QString()), QString::number(server.port));
    }

    void closeWritesNothing()
    {
        TConnecting_F::setShowModalHook([](TConnecting_F& dialog) {
            dialog.host_hosxp->setText(QStringLiteral("elsewhere"));
            dialog.cxButton2->click();
            QVERIFY(dialog.isHidden());
        });
        TConnecting_F dialog;
        dialog.ShowModal();
        // Close writes no file at all, not even one with the old values.
        QVERIFY(!QFileInfo::exists(DSDM->zib_ini_file));
        QCOMPARE(MessageBox::shownTexts(), QStringList());
    }

    void refusedWriteKeepsTheDialogOpen()
    {
        // A file where the folder should be: no write can succeed, whoever runs the test.
        QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The path runs under a regular file, so the folder can never be created.
        DSDM->zib_ini_file = QDir::toNativeSeparators(blocker.fileName() + QStringLiteral("/Brevola-WIN32.ini"));
        bool openAfterSave = false;
        TConnecting_F::setShowModalHook([&](TConnecting_F& dialog) {
            dialog.cxButton1->click();
            // A failed write leaves the dialog open for another try.
            openAfterSave = dialog.isVisible();
            dialog.cxButton2->click();
        });
        TConnecting_F dialog;
        dialog.ShowModal();
        QVERIFY(openAfterSave);
        QCOMPARE(MessageBox::shownTexts(), QStringList{"Unable to write to " + DSDM->zib_ini_file + "."});
        QCOMPARE(MessageBox::shown().first().icon, MessageBox::Icon::Stop);
        // Server stays empty: the connect step never ran after the failed write.
        QVERIFY(DSDM->zib_Connection->server().isEmpty());
    }

    void onlyTheButtonsClose()
    {
        TConnecting_F::setShowModalHook([](TConnecting_F& dialog) {
            // Escape and close() are both refused (close returns false); only cxButton2 hides the
            // dialog.
            QTest::keyClick(&dialog, Qt::Key_Escape);
            QVERIFY(dialog.isVisible());
            QVERIFY(!dialog.close());
            QVERIFY(dialog.isVisible());
            dialog.cxButton2->click();
        });
        TConnecting_F dialog;
        dialog.ShowModal();
        QVERIFY(dialog.isHidden());
    }

    void portBoxTakesWholeNumbersOnly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<qint64>("value");
        // Typed over 3306 and committed with Return. "-7" is kept, "$FF" reads as hex 255, blanks
        // empty the box to value 0, and letters or a fraction are rejected, leaving 3306.
        QTest::newRow("decimal") << "5432" << false << qint64(5432);
        QTest::newRow("negative") << "-7" << false << qint64(-7);
        QTest::newRow("dollar hex") << "$FF" << false << qint64(255);
        QTest::newRow("blank") << "  " << true << qint64(0);
        QTest::newRow("letters") << "port" << false << qint64(3306);
        QTest::newRow("fraction") << "33.06" << false << qint64(3306);
    }

    void portBoxTakesWholeNumbersOnly()
    {
        QFETCH(QString, typed);
        QFETCH(bool, empty);
        QFETCH(qint64, value);
        WholeNumberSpinEdit box;
        box.setValue(3306);
        box.show();
        box.setFocus();
        box.findChild<QLineEdit*>()->selectAll();
        QTest::keyClicks(&box, typed);
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(box.isEmpty(), empty);
        QCOMPARE(box.value(), value);
        // The box then shows the number in decimal, so "$FF" becomes "255".
        QCOMPARE(box.findChild<QLineEdit*>()->text(), empty ? QString() : QString::number(value));
    }

    void portBoxStepsWithinTheRange()
    {
        WholeNumberSpinEdit box;
        box.setValue(std::numeric_limits<qint64>::max() - 1);
        // Stepping past the top clamps at the qint64 maximum instead of wrapping.
        box.stepBy(5);
        QCOMPARE(box.value(), std::numeric_limits<qint64>::max());
        QVERIFY(box.setText(QString()));
        box.stepBy(1);
        // An empty box steps as if from 0, so one step gives 1.
        QCOMPARE(box.value(), qint64(1));
    }

private:
    QTemporaryDir m_dir;
    TDSDM* m_module = nullptr;
};

QTEST_MAIN(TestConnectingDialog)
#include "tst_connectingdialog.moc"
