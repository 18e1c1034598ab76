/*
 * Drives the checker's main window through its startup: the connection-settings dialog, connecting
 * from the saved ini, failures that stop the run, form state, closing, the visit grid and the
 * status log. Message boxes are only recorded, and a hook replaces the settings dialog's modal
 * show and clicks its buttons, so no test waits on a person. All tests write their ini files into
 * one temporary folder that is set as the window's ini folder. cleanup destroys the window,
 * deletes DSDM and removes both ini files, so each test starts from nothing.
 */
#include "Connecting_u.h"
#include "DSDMu.h"
#include "DataSet.h"
#include "DateText.h"
#include "IniFile.h"
#include "MessageBox.h"
#include "NullableDateEdit.h"
#include "PasswordCipher.h"
#include "TestDatabase.h"
#include "UniConnection.h"
#include "VisitGridModel.h"
#include "WholeNumberSpinEdit.h"
#include "check_nhso_end_point_u.h"

#include <QtTest>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QTextBlock>
#include <QToolButton>
#include <memory>

namespace {

const QString kSection = QStringLiteral("SECURITY");
// The title the window takes once the settings step of its run has come up; before that the title
// is the object name.
const QString kRunCaption = QStringLiteral("ZIB Check NHSO END POINT V.1 ( 680930 )");
// The opening of the message shown when the connection probe fails; the tests expect the database
// name, " !!!" and a carriage return to follow it.
const QString kProbeError = QStringLiteral("Connect ZIBDB Error CheckConnection_zib :");

struct Settings
{
    QString host;
    int port = 0;
    QString database;
    QString user;
    QString password;
};

// Writes the keys the window reads as saved settings, with the password enciphered. Database and
// credentials are separate fields so a test can swap in a wrong password or an unknown database.
void writeConnectionIni(const QString& path, const Settings& s)
{
    IniFile ini(path);
    ini.WriteString(kSection, QStringLiteral("host_hosxp"), s.host);
    ini.WriteString(kSection, QStringLiteral("user_hosxp"), s.user);
    ini.WriteString(kSection, QStringLiteral("db_hosxp"), s.database);
    ini.WriteString(kSection, QStringLiteral("password_hosxp"), EncryptPassword(s.password));
    ini.WriteString(kSection, QStringLiteral("port_hosxp"), QString::number(s.port));
}

// Fills the dialog's fields as a user would type them; the port goes in as text.
void enterSettings(TConnecting_F& dialog, const Settings& s)
{
    dialog.host_hosxp->setText(s.host);
    dialog.db_hosxp->setText(s.database);
    dialog.user_hosxp->setText(s.user);
    dialog.password_hosxp->setText(s.password);
    dialog.port_hosxp->setText(QString::number(s.port));
}

// Splits on CRLF or LF and drops empty lines. An unreadable or missing file gives an empty list,
// so checks on it fail on content instead of throwing.
QStringList fileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
}

// The tests use its negation to show that a failed or ended run left nothing scheduled.
bool anyTimerOn(const Tcheck_nhso_end_point_f& w)
{
    return w.LoginTimer->isActive() || w.Timer_begin->isActive() || w.Timer_close->isActive();
}

} // namespace

class TestCheckerStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // In record-only mode message boxes do not block, and the tests can read what would have
        // been shown.
        MessageBox::setRecordOnly(true);
        QVERIFY(m_dir.isValid());
        // Every window made later reads and writes its ini files in this folder, which
        // connectionIni and formStateIni point into.
        Tcheck_nhso_end_point_f::setIniFolder(m_dir.path());
    }

    void init()
    {
        MessageBox::clearShown();
        m_shows = 0;
    }

    void cleanup()
    {
        // The hook is cleared first because several hooks capture a test's locals by reference,
        // and they must not run once those are gone.
        TConnecting_F::setShowModalHook({});
        m_window.reset();
        // Creating the window leaves DSDM set, so it is deleted here and the next test gets its
        // own.
        delete DSDM;
        QFile::remove(connectionIni());
        QFile::remove(formStateIni());
    }

    // Checks layout, captions, menu, grid columns and timers right after construction, before
    // show() starts anything; at this point no timer may run.
    void windowAsCreated()
    {
        makeWindow();
        Tcheck_nhso_end_point_f& w = *m_window;
        QVERIFY(DSDM);
        QCOMPARE(w.objectName(), QStringLiteral("check_nhso_end_point_f"));
        QCOMPARE(w.windowTitle(), QStringLiteral("check_nhso_end_point_f"));
        QCOMPARE(w.size(), QSize(1121, 591));
        QCOMPARE(w.Panel1->height(), 49);
        QCOMPARE(w.cxLabel1->text(), QString::fromUtf8("ค้นหาวันที่จำหน่าย"));
        QCOMPARE(w.cxLabel2->text(), QString::fromUtf8("ถึง"));
        QCOMPARE(w.findChild<QPushButton*>(QStringLiteral("cxButton3"))->text(),
                 QString::fromUtf8("ค้นหา ( nation = 99 )"));
        QCOMPARE(w.findChild<QPushButton*>(QStringLiteral("cxButton1"))->text(), QStringLiteral("connection setting"));
        QCheckBox* box = w.findChild<QCheckBox*>(QStringLiteral("cxCheckBox1"));
        QCOMPARE(box->text(), QString::fromUtf8("เฉพาะที่ยังไม่ ปิดสิทธิ DOVUDUZE"));
        QVERIFY(box->isChecked());
        QVERIFY(w.findChild<NullableDateEdit*>(QStringLiteral("dchdate1")));
        QVERIFY(w.findChild<NullableDateEdit*>(QStringLiteral("dchdate2")));
        QCOMPARE(w.findChild<QGroupBox*>(QStringLiteral("cxGroupBox2"))->title(), QStringLiteral("Status Log"));
        QCOMPARE(w.cxGroupBox2->width(), 555);
        QVERIFY(w.findChild<QGroupBox*>(QStringLiteral("cxGroupBox1"))->title().isEmpty());
        QPlainTextEdit* memo = w.findChild<QPlainTextEdit*>(QStringLiteral("cxMemo1"));
        QVERIFY(memo->isReadOnly());
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

        // Panel text and width in order; only the first panel holds a fixed label.
        const QList<std::pair<QString, int>> panels{{"status :", 40}, {"", 400}, {"", 220}, {"", 150}};
        for (int i = 0; i < panels.size(); ++i) {
            QLabel* panel = w.findChild<QStatusBar*>(QStringLiteral("dxStatusBar1"))
                                ->findChild<QLabel*>(QStringLiteral("dxStatusBar1Panel%1").arg(i + 1));
            QCOMPARE(panel->text(), panels.at(i).first);
            QCOMPARE(panel->width(), panels.at(i).second);
        }

        // Each entry is name, interval in ms and whether it runs; none runs before the window is
        // shown.
        const QList<std::tuple<QString, int, bool>> timers{
            {"LoginTimer", 100, false}, {"Timer_begin", 1000, false}, {"Timer_close", 1000, false}};
        for (const auto& [name, interval, on] : timers) {
            QTimer* timer = w.findChild<QTimer*>(name);
            QVERIFY2(timer, qPrintable(name));
            QCOMPARE(timer->interval(), interval);
            QCOMPARE(timer->timerType(), Qt::PreciseTimer);
            QCOMPARE(timer->isActive(), on);
        }

        QMenu* menu = w.findChild<QMenu*>(QStringLiteral("PopupMenu_idp"));
        QCOMPARE(menu->actions().size(), 2);
        QCOMPARE(menu->actions().at(0)->objectName(), QStringLiteral("N5"));
        // The first entry is a disabled separator made of 24 dashes.
        QCOMPARE(menu->actions().at(0)->text(), QString(24, QLatin1Char('-')));
        QVERIFY(!menu->actions().at(0)->isEnabled());
        QCOMPARE(menu->actions().at(1)->objectName(), QStringLiteral("Checkauthenstatus3"));
        QCOMPARE(menu->actions().at(1)->text(), QString::fromUtf8("Check-authen-status (ทั้งหมด)"));
        QCOMPARE(w.cxGrid1->contextMenuPolicy(), Qt::CustomContextMenu);

        QTableView* grid = w.findChild<QTableView*>(QStringLiteral("cxGrid1"));
        const QStringList headers{QString::fromUtf8("ลำดับ"), "hn", QString::fromUtf8("ชื่อ-สกุล"), "vstdate",
                                  "vsttime", QString::fromUtf8("ยืนยัน IDP"), "auth_code", "CID"};
        // -1 marks a column whose width is not checked.
        const QList<int> widths{33, -1, 55, -1, -1, 57, 112, 106};
        QCOMPARE(grid->model()->columnCount(), int(headers.size()));
        for (int c = 0; c < headers.size(); ++c) {
            QCOMPARE(grid->model()->headerData(c, Qt::Horizontal).toString(), headers.at(c));
            if (widths.at(c) > 0)
                QCOMPARE(grid->columnWidth(c), widths.at(c));
        }
        QCOMPARE(visitGridColumns().at(0).name, QStringLiteral("cxGrid1DBTableView1Column1"));
        QCOMPARE(visitGridColumns().at(7).name, QStringLiteral("cxGrid1DBTableView1CID"));
        QVERIFY(w.fhospitalcode.isEmpty() && w.fcid.isEmpty() && w.fvn.isEmpty() && w.fvstdate.isEmpty()
                && w.ftoken_authen_kiosk.isEmpty());
    }

    // With no ini present, show() puts today into both date edits, even over a set or a cleared
    // date. It also points DSDM at the temp ini and starts LoginTimer. The title stays the object
    // name until the settings dialog has come up, which the hook closes with cxButton2.
    void showStepThenRunCaption()
    {
        TConnecting_F::setShowModalHook([this](TConnecting_F& dialog) {
            ++m_shows;
            dialog.cxButton2->click();
        });
        makeWindow();
        m_window->dchdate1->setDate(QDate(2001, 2, 3));
        m_window->dchdate2->clear();
        m_window->show();
        QCOMPARE(DSDM->zib_ini_file, connectionIni());
        QCOMPARE(m_window->dchdate1->date(), QDate::currentDate());
        QCOMPARE(m_window->dchdate2->date(), QDate::currentDate());
        QVERIFY(m_window->LoginTimer->isActive());
        QCOMPARE(m_window->windowTitle(), QStringLiteral("check_nhso_end_point_f"));
        QTRY_COMPARE(m_shows, 1);
        QCOMPARE(m_window->windowTitle(), kRunCaption);
    }

    // With a valid ini the dialog never shows. All three connections open, panel 2 names the host,
    // the database and the version text, and no message appears.
    void rightSettingsConnect()
    {
        TestDatabase db(QStringLiteral("startup"));
        writeConnectionIni(connectionIni(), settingsOf(db));
        makeWindow();
        m_window->show();
        QTRY_COMPARE(m_window->statusPanelText(2),
                     QStringLiteral("127.0.0.1 : ") + db.name() + QStringLiteral(" [Server Log= :  ]Verson : 680930"));
        QVERIFY(DSDM->UniConnection_zib->connected());
        QVERIFY(DSDM->DSDBConnection->connected());
        QVERIFY(DSDM->zib_Connection->connected());
        QCOMPARE(MessageBox::shownTexts(), QStringList());
        QCOMPARE(m_window->windowTitle(), kRunCaption);
    }

    void connectFailureStopsTheRun_data()
    {
        QTest::addColumn<bool>("wrongPassword");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("serverError");
        QTest::newRow("wrong password") << true << QString() << "Access denied";
        QTest::newRow("unknown database") << false << "no_such_hosxp" << "Unknown database";
    }

    // A wrong password or an unknown database fails the probe. The result is one message naming
    // the database from the ini and carrying the server's error, no running timer, an empty panel
    // 2 and a window that stays open.
    void connectFailureStopsTheRun()
    {
        QFETCH(bool, wrongPassword);
        QFETCH(QString, database);
        QFETCH(QString, serverError);
        TestDatabase db(QStringLiteral("startup"));
        Settings s = settingsOf(db);
        if (wrongPassword)
            s.password = QStringLiteral("not-the-password");
        if (!database.isEmpty())
            s.database = database;
        writeConnectionIni(connectionIni(), s);
        makeWindow();
        m_window->show();
        QTRY_COMPARE(MessageBox::shownTexts().size(), 1);
        const QString text = MessageBox::shownTexts().first();
        QVERIFY2(text.startsWith(kProbeError + s.database + QStringLiteral(" !!!\r")), qPrintable(text));
        QVERIFY2(text.contains(serverError), qPrintable(text));
        QVERIFY(!DSDM->UniConnection_zib->connected());
        QVERIFY(m_window->isVisible());
        QVERIFY(!anyTimerOn(*m_window));
        QCOMPARE(m_window->statusPanelText(2), QString());
        QCOMPARE(m_window->windowTitle(), kRunCaption);
    }

    void hnLengthNotAnInteger_data()
    {
        QTest::addColumn<QString>("hnLength");
        QTest::newRow("empty") << "";
        QTest::newRow("word") << "seven";
    }

    // A hn_length that does not parse as an integer gives one stop-icon message quoting the value,
    // and afterwards none of the three connections is open.
    void hnLengthNotAnInteger()
    {
        QFETCH(QString, hnLength);
        TestDatabase db(QStringLiteral("startup"));
        writeConnectionIni(connectionIni(), settingsOf(db));
        // Added after the connection keys so the ini is otherwise valid; the empty row shows that
        // an empty value also counts as not an integer.
        IniFile(connectionIni()).WriteString(kSection, QStringLiteral("hn_length"), hnLength);
        makeWindow();
        m_window->show();
        QTRY_COMPARE(MessageBox::shownTexts(),
                     QStringList{"'" + hnLength + "' is not a valid integer value."});
        QCOMPARE(MessageBox::shown().first().icon, MessageBox::Icon::Stop);
        QVERIFY(!DSDM->UniConnection_zib->connected());
        QVERIFY(!DSDM->DSDBConnection->connected());
        QVERIFY(!DSDM->zib_Connection->connected());
        QVERIFY(m_window->isVisible());
        QVERIFY(!anyTimerOn(*m_window));
    }

    // Without an ini, cancelling the dialog brings it back. The first show sets a date and
    // cancels. The second show finds the date back at today, enters working settings and confirms
    // with cxButton1. The saved ini must then hold exactly the listed keys in that order, url_api
    // included.
    void missingIniBringsTheDialogBack()
    {
        TestDatabase db(QStringLiteral("startup"));
        QDate datesAtSecondShow;
        TConnecting_F::setShowModalHook([&](TConnecting_F& dialog) {
            if (++m_shows == 1) {
                m_window->dchdate1->setDate(QDate(2001, 2, 3));
                dialog.cxButton2->click();
                return;
            }
            datesAtSecondShow = m_window->dchdate1->date();
            enterSettings(dialog, settingsOf(db));
            dialog.cxButton1->click();
        });
        makeWindow();
        m_window->show();
        QTRY_VERIFY(!m_window->statusPanelText(2).isEmpty());
        QCOMPARE(m_shows, 2);
        QCOMPARE(datesAtSecondShow, QDate::currentDate());
        QCOMPARE(m_window->statusPanelText(2),
                 QStringLiteral("127.0.0.1 : ") + db.name() + QStringLiteral(" [Server Log= :  ]Verson : 680930"));
        // Only the part before '=' is compared, since the password is enciphered and the url value
        // is not under test.
        QStringList keys;
        for (const QString& line : fileLines(connectionIni()))
            keys << line.section(QLatin1Char('='), 0, 0);
        QCOMPARE(keys, (QStringList{"[SECURITY]", "host_hosxp", "user_hosxp", "db_hosxp", "password_hosxp",
                                    "port_hosxp", "url_api"}));
        QVERIFY(DSDM->UniConnection_zib->connected());
        QCOMPARE(MessageBox::shownTexts(), QStringList());
    }

    // Settings that fail to connect are reported twice, but the dialog shows only once. The first
    // report comes from the dialog's own connect step, and the second from the run restarted after
    // saving.
    void savedSettingsThatDoNotConnect()
    {
        TestDatabase db(QStringLiteral("startup"));
        TConnecting_F::setShowModalHook([&](TConnecting_F& dialog) {
            ++m_shows;
            Settings s = settingsOf(db);
            s.password = QStringLiteral("not-the-password");
            enterSettings(dialog, s);
            dialog.cxButton1->click();
            // Checked inside the hook, so the first report must already exist before the dialog
            // returns.
            QCOMPARE(MessageBox::shownTexts().size(), 1);
        });
        makeWindow();
        m_window->show();
        // The dialog's own connect step and the restarted run each report the failure.
        QTRY_COMPARE(MessageBox::shownTexts().size(), 2);
        for (const QString& text : MessageBox::shownTexts())
            QVERIFY2(text.startsWith(kProbeError + db.name() + QStringLiteral(" !!!\r")), qPrintable(text));
        QCOMPARE(m_shows, 1);
        QVERIFY(!anyTimerOn(*m_window));
        QCOMPARE(m_window->statusPanelText(2), QString());
        QCOMPARE(m_window->windowTitle(), kRunCaption);
    }

    // After a good start, the button shows the dialog holding the connected database name. On
    // cancel it resets the first date to today, restarts LoginTimer and fills panel 2 again. Panel
    // 2 is cleared beforehand so the refill can be seen.
    void connectionSettingButtonRestartsTheRun()
    {
        TestDatabase db(QStringLiteral("startup"));
        writeConnectionIni(connectionIni(), settingsOf(db));
        TConnecting_F::setShowModalHook([this](TConnecting_F& dialog) {
            ++m_shows;
            QCOMPARE(dialog.db_hosxp->text(), QString(DSDM->DSDBConnection->database()));
            dialog.cxButton2->click();
        });
        makeWindow();
        m_window->show();
        QTRY_VERIFY(!m_window->statusPanelText(2).isEmpty());
        m_window->dchdate1->setDate(QDate(2001, 2, 3));
        m_window->statusBar()->findChild<QLabel*>(QStringLiteral("dxStatusBar1Panel2"))->clear();
        m_window->cxButton1->click();
        QCOMPARE(m_shows, 1);
        QCOMPARE(m_window->dchdate1->date(), QDate::currentDate());
        QVERIFY(m_window->LoginTimer->isActive());
        QTRY_VERIFY(!m_window->statusPanelText(2).isEmpty());
    }

    // Closing writes the window state and the check box as FALSE into the form-state ini. A new
    // window starts checked and takes the saved state only when shown. The position comes back,
    // but the size is the designed 1121x591 and not the 800x500 set before closing.
    void formStateRoundTrip()
    {
        TConnecting_F::setShowModalHook([](TConnecting_F& dialog) { dialog.cxButton2->click(); });
        makeWindow();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->move(130, 140);
        m_window->resize(800, 500);
        m_window->cxCheckBox1->setChecked(false);
        // A move reaches the window asynchronously, so the position is waited for before close()
        // saves it.
        QTRY_COMPARE(m_window->pos(), QPoint(130, 140));
        m_window->close();
        QVERIFY(m_window->isHidden());
        const QStringList lines = fileLines(formStateIni());
        QVERIFY2(lines.contains(QStringLiteral("[check_nhso_end_point_f]")), qPrintable(lines.join('\n')));
        QVERIFY2(lines.contains(QStringLiteral("cxCheckBox1_Checked=FALSE")), qPrintable(lines.join('\n')));

        m_window.reset();
        delete DSDM;
        makeWindow();
        QVERIFY(m_window->cxCheckBox1->isChecked());
        m_window->show();
        QVERIFY(!m_window->cxCheckBox1->isChecked());
        QTRY_COMPARE(m_window->pos(), QPoint(130, 140));
        QCOMPARE(m_window->size(), QSize(1121, 591));
    }

    // Closing from inside the dialog hook hides the window at once, but programEnding is emitted
    // only after the handler returns. The spy therefore counts 0 inside the hook and 1 afterwards,
    // the form state is saved and no timer is left running.
    void closeInsideAHandlerEndsTheProgramAfterIt()
    {
        bool hiddenInside = false;
        int endedInside = -1;
        makeWindow();
        QSignalSpy ended(m_window.get(), &Tcheck_nhso_end_point_f::programEnding);
        TConnecting_F::setShowModalHook([&](TConnecting_F& dialog) {
            ++m_shows;
            m_window->close();
            hiddenInside = m_window->isHidden();
            endedInside = int(ended.size());
            dialog.cxButton2->click();
        });
        m_window->show();
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(m_shows, 1);
        QVERIFY(hiddenInside);
        QCOMPARE(endedInside, 0);
        QVERIFY(QFileInfo::exists(formStateIni()));
        QVERIFY(!anyTimerOn(*m_window));
    }

    // When Timer_close fires it hides the window, stops itself and emits programEnding once.
    void closingTimerEndsTheProgram()
    {
        makeWindow();
        QSignalSpy ended(m_window.get(), &Tcheck_nhso_end_point_f::programEnding);
        m_window->Timer_close->start();
        QTRY_COMPARE(ended.size(), 1);
        QVERIFY(m_window->isHidden());
        QVERIFY(!m_window->Timer_close->isActive());
    }

    // Column 0 numbers rows in load order and each row keeps its number through sorting. Sorting
    // hn ascending puts the third-loaded row (hn 000000001) first showing 3, and the second-loaded
    // row (hn 000000003) last showing 2. The footer counts rows and drops to 0 when the data set
    // closes.
    void gridNumbersRowsAsLoaded()
    {
        makeWindow();
        QList<FieldDef> fields;
        for (const char* name : {"vn", "hn", "an", "cid", "pname"})
            fields.append(FieldDef{QString::fromLatin1(name), QMetaType::fromType<QString>()});
        m_window->ovst_cds->setData(DataPacket(fields, {"v1", "000000002", QVariant(), "1111111111111", "B",
                                                        "v2", "000000003", "a2", "2222222222222", "C",
                                                        "v3", "000000001", QVariant(), "3333333333333", "A"}));
        QAbstractItemModel* model = m_window->cxGrid1->model();
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("1"));
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("000000002"));
        // Row 2, column 7 is the CID column, filled from the cid field of the third row.
        QCOMPARE(model->index(2, 7).data().toString(), QStringLiteral("3333333333333"));
        QCOMPARE(m_window->cxGrid1Footer->text(), QStringLiteral("3"));
        QCOMPARE(m_window->cxGrid1DBTableView1Column1GetDataText(0), QStringLiteral("1"));

        m_window->cxGrid1->sortByColumn(1, Qt::AscendingOrder);
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("000000001"));
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("3"));
        QCOMPARE(model->index(2, 0).data().toString(), QStringLiteral("2"));
        // Sorting descending on the number column puts the row numbered 3 first again.
        m_window->cxGrid1->sortByColumn(0, Qt::DescendingOrder);
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("3"));

        // Only the citizen id opens an editor, and nothing typed there reaches the list.
        QVERIFY(!(model->flags(model->index(0, 1)) & Qt::ItemIsEditable));
        QVERIFY(model->flags(model->index(0, 7)) & Qt::ItemIsEditable);
        // The CID editor opens, but setData refuses the value and the data set records no change.
        QVERIFY(!model->setData(model->index(0, 7), QStringLiteral("9")));
        QCOMPARE(m_window->ovst_cds->changeCount(), 0);

        m_window->ovst_cds->close();
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(m_window->cxGrid1Footer->text(), QStringLiteral("0"));
    }

    // Appends 100000 lines and requires one block per line, the last line last, all within 30
    // seconds.
    void statusLogTakesManyLines()
    {
        makeWindow();
        QElapsedTimer clock;
        clock.start();
        for (int i = 1; i <= 100000; ++i)
            m_window->appendLog(QStringLiteral("line %1").arg(i));
        QCOMPARE(m_window->cxMemo1->blockCount(), 100000);
        QCOMPARE(m_window->cxMemo1->document()->lastBlock().text(), QStringLiteral("line 100000"));
        // A log that copies its whole text for every line would take minutes here.
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
    }

    // A cleared date is a null QDate and formats as all zeros; the today button sets the current
    // date.
    void datePickerClearsAndTodays()
    {
        NullableDateEdit edit;
        edit.setDate(QDate(2025, 9, 30));
        QCOMPARE(FormatDateText(QStringLiteral("yyyy-mm-dd"), edit.date()), QStringLiteral("2025-09-30"));
        edit.clearButton()->click();
        QVERIFY(edit.isCleared());
        QVERIFY(edit.date().isNull());
        QCOMPARE(FormatDateText(QStringLiteral("yyyy-mm-dd"), edit.date()), QStringLiteral("0000-00-00"));
        edit.todayButton()->click();
        QCOMPARE(edit.date(), QDate::currentDate());
    }

private:
    // Construction sets up DSDM, the grid and the timers but starts nothing; the run begins only
    // with show().
    void makeWindow() { m_window = std::make_unique<Tcheck_nhso_end_point_f>(); }

    // Native separators, because showStepThenRunCaption compares this path with
    // DSDM->zib_ini_file.
    QString connectionIni() const
    {
        return QDir::toNativeSeparators(m_dir.filePath(QStringLiteral("Brevola-WIN32.ini")));
    }
    QString formStateIni() const { return m_dir.filePath(QStringLiteral("Halvery_FORM.ini")); }

    // Settings that connect to this test's own database with the server's credentials.
    static Settings settingsOf(const TestDatabase& db)
    {
        const TestServer& server = db.server();
        return Settings{server.host, server.port, db.name(), server.user, server.password};
    }

    // One folder serves every test and is removed with its contents when the test object is
    // destroyed; that is why cleanup deletes the ini files after each test.
    QTemporaryDir m_dir;
    std::unique_ptr<Tcheck_nhso_end_point_f> m_window;
    int m_shows = 0;
};

int main(int argc, char* argv[])
{
    // The offscreen screen is 800x600 unless told otherwise; the window's own size needs a
    // desktop it fits on before a saved position counts as on the screen.
    QTemporaryFile screens(QDir::tempPath() + QStringLiteral("/screensXXXXXX.json"));
    // If the temporary file cannot be opened, the platform keeps its default screen.
    if (screens.open()) {
        screens.write(R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 1920, "height": 1080}]})");
        screens.close();
        // The screen file is added only when the platform is unset or plain offscreen; any other
        // platform choice is left alone.
        if (qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")) == QStringLiteral("offscreen"))
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
    }
    QApplication app(argc, argv);
    TestCheckerStartup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_checkerstartup.moc"
