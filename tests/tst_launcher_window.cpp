/*
 * Drives the launcher window in-process through its named child controls, with a RecordingStarter
 * whose paths list and onOpen hook show each start, and MessageBox set to record boxes rather than
 * show them. Each test gets its own registry file through TOBRISK_REGISTRY_FILE and begins with no
 * form-state or Quimbrel.ini file beside the executable. Ticks come from calling Timer_autoTimer
 * directly, stepping the countdown one second at a time. The form-state tests create a window,
 * close it, then open a second one to see what was saved and restored.
 */
#include "Application.h"
#include "Countdown.h"
#include "ErrorBox.h"
#include "IniFile.h"
#include "MachineRegistry.h"
#include "MessageBox.h"
#include "RecordingStarter.h"
#include "start_u.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

const QString runKey = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");

// Both files sit beside the test executable, so they are removed before each test and after the
// last.
QString formStateFile()
{
    return besideExecutable(QStringLiteral("Sorbel_FORM.ini"));
}

QString quimbrelIni()
{
    return besideExecutable(QStringLiteral("Quimbrel.ini"));
}

// The window with its controls found by their names, as a user of the form would see them.
struct Launcher
{
    // Declared before window, so it is constructed first and destroyed last; the window holds its
    // address.
    RecordingStarter starter;
    Tstart_f window{&starter};
    // Looked up once at construction; a null pointer means no child of that name and class, which
    // windowAsDescribed checks.
    QCheckBox* box = window.findChild<QCheckBox*>(QStringLiteral("cxCheckBox1"));
    QLabel* number = window.findChild<QLabel*>(QStringLiteral("cxLabel_number"));
    QLineEdit* setNumber = window.findChild<QLineEdit*>(QStringLiteral("set_number"));
    QPushButton* button = window.findChild<QPushButton*>(QStringLiteral("cxButton1"));
    QTimer* timer = window.findChild<QTimer*>(QStringLiteral("Timer_auto"));
};

} // namespace

class TestLauncherWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Boxes are recorded, not shown, so no test blocks on a modal dialog.
        MessageBox::setRecordOnly(true);
        // Closing a launcher window must not quit the application between tests.
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(m_dir.isValid());
    }

    void cleanupTestCase()
    {
        QFile::remove(formStateFile());
        QFile::remove(quimbrelIni());
    }

    void init()
    {
        MessageBox::clearShown();
        MessageBox::setHook({});
        // Clears any rights override an earlier test left in place.
        overrideAdministratorRights(std::nullopt);
        // A fresh registry file per test, numbered by m_runs, so entries one test writes are
        // unseen by the next.
        qputenv("TOBRISK_REGISTRY_FILE", m_dir.filePath(QStringLiteral("registry-%1.json").arg(m_runs++)).toUtf8());
        QFile::remove(formStateFile());
        QFile::remove(quimbrelIni());
    }

    void windowAsDescribed()
    {
        Launcher l;
        QCOMPARE(l.window.objectName(), QStringLiteral("start_f"));
        QCOMPARE(l.window.windowTitle(), QStringLiteral("ZIB RUN TIME by yoz [ v.670910 ]"));
        QVERIFY(l.window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(l.window.isWindow());
        QCOMPARE(l.window.size(), QSize(504, 130));

        QVERIFY(l.box && l.number && l.setNumber && l.button && l.timer);
        QCOMPARE(l.window.findChild<QGroupBox*>(QStringLiteral("cxGroupBox3"))->title(),
                 QStringLiteral("Tool Auto Check NHSO-ENDPONT"));
        QCOMPARE(l.window.findChild<QLabel*>(QStringLiteral("cxLabel8"))->text(), QStringLiteral("set number"));
        QVERIFY(!l.window.findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().isNull());
        QCOMPARE(l.box->text(), QStringLiteral("Auto Check-NHSO-ENDPONT"));
        QCOMPARE(l.button->text(), QStringLiteral("Set on Startup"));
        // A new window with no saved state starts idle: box clear, counter 0, set number 15, timer
        // stopped.
        QVERIFY(!l.box->isChecked());
        QCOMPARE(l.number->text(), QStringLiteral("0"));
        QCOMPARE(l.setNumber->text(), QStringLiteral("15"));
        // One-second precise ticks, the unit the countdown steps by.
        QCOMPARE(l.timer->interval(), 1000);
        QCOMPARE(l.timer->timerType(), Qt::PreciseTimer);
        QVERIFY(!l.timer->isActive());
    }

    void tickByCodeFiresTheClick()
    {
        Launcher l;
        l.setNumber->setText(QStringLiteral("7"));
        // Setting the box from code runs the same handler as a click: the counter takes the set
        // number and the timer starts.
        l.box->setChecked(true);
        QCOMPARE(l.number->text(), QStringLiteral("7"));
        QVERIFY(l.timer->isActive());

        l.setNumber->setText(QStringLiteral("9"));
        // Ticking an already ticked box emits no toggle, so the counter keeps 7 though the set
        // number now reads 9.
        l.box->setChecked(true);
        QCOMPARE(l.number->text(), QStringLiteral("7"));

        l.window.Timer_autoTimer();
        QCOMPARE(l.number->text(), QStringLiteral("6"));
        // Unticking stops the timer but leaves the counter where it was.
        l.box->setChecked(false);
        QVERIFY(!l.timer->isActive());
        QCOMPARE(l.number->text(), QStringLiteral("6"));
    }

    void failingTickReportsOneBoxAtATime_data()
    {
        QTest::addColumn<QString>("setNumber");
        QTest::addColumn<QString>("text");
        QTest::newRow("letters") << "abc" << "'abc' is not a valid integer value.";
        QTest::newRow("trailing blank") << "15 " << "'15 ' is not a valid integer value.";
        QTest::newRow("empty") << "" << "'' is not a valid integer value.";
    }

    void failingTickReportsOneBoxAtATime()
    {
        QFETCH(QString, setNumber);
        QFETCH(QString, text);

        Launcher l;
        l.setNumber->setText(setNumber);
        l.box->setChecked(true);
        // Ticks keep arriving while a box is on the screen.
        bool inBox = false;
        // From inside the box the hook ticks three more times, as timer events would arrive during
        // a modal box; inBox keeps any box those ticks raise from re-entering the hook.
        MessageBox::setHook([&l, &inBox](const MessageBox::Shown&) {
            if (inBox)
                return;
            inBox = true;
            for (int i = 0; i < 3; ++i)
                l.window.Timer_autoTimer();
            inBox = false;
        });
        l.window.Timer_autoTimer();
        // Only the outer tick reported; the three ticks made while its box was up raised none.
        QCOMPARE(MessageBox::shownTexts(), QStringList{text});
        QCOMPARE(MessageBox::shown().first().icon, MessageBox::Icon::Stop);
        QCOMPARE(MessageBox::shown().first().title, programTitle());
        // A failing tick leaves the counter showing the bad text and keeps the timer running.
        QCOMPARE(l.number->text(), setNumber);
        QVERIFY(l.timer->isActive());

        // Once the box is closed, the next failing tick reports again.
        MessageBox::setHook({});
        l.window.Timer_autoTimer();
        l.window.Timer_autoTimer();
        // With no box open, each of the two failing ticks reports, three boxes in all.
        QCOMPARE(MessageBox::shownTexts(), QStringList(3, text));

        // The user fixes the number and ticks the box again.
        l.box->setChecked(false);
        l.setNumber->setText(QStringLiteral("3"));
        l.box->setChecked(true);
        l.window.Timer_autoTimer();
        // Counts down from the corrected 3 with no further box.
        QCOMPARE(l.number->text(), QStringLiteral("2"));
        QCOMPARE(MessageBox::shownTexts().size(), 3);
    }

    void startsTheCheckerAndHandlesWaitingClicks()
    {
        Launcher l;
        l.setNumber->setText(QStringLiteral("1"));
        l.box->setChecked(true);
        // With set number 1 the first tick starts the checker and the counter reloads to 1 instead
        // of reaching 0.
        l.window.Timer_autoTimer();
        QCOMPARE(l.starter.paths, QStringList{Countdown::checkerPath()});
        QCOMPARE(l.number->text(), QStringLiteral("1"));
        QVERIFY(l.timer->isActive());
        // Almost a full second is left on the timer after the start.
        QVERIFY(l.timer->remainingTime() > 900);

        // A click that waits while the checker is being started is handled before the tick ends.
        l.starter.onOpen = [&l](const QString&) {
            // Queued with zero delay, so the untick runs only if events are processed while the
            // checker starts; the checks below expect it to have run before Timer_autoTimer
            // returns.
            QTimer::singleShot(0, l.box, [&l] { l.box->setChecked(false); });
        };
        l.window.Timer_autoTimer();
        QCOMPARE(l.starter.paths.size(), 2);
        QVERIFY(!l.box->isChecked());
        QVERIFY(!l.timer->isActive());
        // The untick stopped the timer; the counter reads 0 after the second start.
        QCOMPARE(l.number->text(), QStringLiteral("0"));
    }

    void setOnStartupWritesTheEntry()
    {
        Launcher l;
        l.button->click();
        // Two clicks still leave one value under the key, and no box is shown.
        l.button->click();
        QVERIFY(MessageBox::shownTexts().isEmpty());

        const RegistryFile registry(RegistryFile::defaultFileName());
        QCOMPARE(registry.valueNames(runKey), QStringList{QStringLiteral("Halvery")});
        const auto value = registry.value(runKey, QStringLiteral("Halvery"));
        QCOMPARE(value->type, QStringLiteral("REG_SZ"));
        // The value is this fixed path, wherever the launcher itself runs.
        QCOMPARE(value->data, QStringLiteral("C:\\Program Files (x86)\\Quimbrel\\Quimbrel.exe"));
    }

    void setOnStartupWithoutRightsReportsTheKey()
    {
        Launcher l;
        l.box->setChecked(true);
        // Rights are denied after ticking, so the write fails while the countdown runs.
        overrideAdministratorRights(false);
        l.button->click();
        QCOMPARE(MessageBox::shownTexts(),
                 QStringList{QStringLiteral("Failed to create key Software\\Microsoft\\Windows\\CurrentVersion\\Run")});
        QVERIFY(!RegistryFile(RegistryFile::defaultFileName()).hasKey(runKey));
        QVERIFY(l.timer->isActive());
        // The failure leaves the countdown alone: timer running, counter still 15.
        QCOMPARE(l.number->text(), QStringLiteral("15"));
    }

    void centredOnThePrimaryScreenWithoutSavedState()
    {
        Launcher l;
        l.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&l.window));
        // The whole window, frame included; QRect's centre rounds, hence one pixel either way.
        QVERIFY(l.window.frameGeometry().size() != l.window.size());
        const QPoint offset = l.window.frameGeometry().center() - QGuiApplication::primaryScreen()->geometry().center();
        QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
                 qPrintable(QStringLiteral("off by %1,%2").arg(offset.x()).arg(offset.y())));
        // Without saved state the box stays clear after show as well.
        QVERIFY(!l.box->isChecked());
        QVERIFY(!l.timer->isActive());
    }

    void tickedAtCloseCountsFrom15ThenFromTheSavedNumber()
    {
        {
            Launcher first;
            first.window.show();
            first.box->setChecked(true);
            first.setNumber->setText(QStringLiteral("30"));
            // Closing writes the form-state file; the scope ends so this window is gone before the
            // next one reads it.
            QVERIFY(first.window.close());
        }
        const IniFile ini(formStateFile());
        const QString section = QStringLiteral("start_f");
        QCOMPARE(ini.ReadValue(section, QStringLiteral("FormVersion")), QStringLiteral("0"));
        QCOMPARE(ini.ReadValue(section, QStringLiteral("cxCheckBox1_Checked")), QStringLiteral("TRUE"));
        QCOMPARE(ini.ReadValue(section, QStringLiteral("set_number_Text")), QStringLiteral("30"));
        // Geometry keys are checked for presence only, not for their values.
        for (const QString key : {"Flags", "PixelsPerInch", "MinMaxPos", "NormPos"})
            QVERIFY2(ini.ReadValue(section, key), qPrintable(key));

        Launcher next;
        // Saved state is applied on show, not at construction.
        QVERIFY(!next.box->isChecked());
        QCOMPARE(next.number->text(), QStringLiteral("0"));
        next.window.show();
        QVERIFY(next.box->isChecked());
        QVERIFY(next.timer->isActive());
        // The first cycle after restore counts from 15, not from the saved 30, which stays in the
        // edit.
        QCOMPARE(next.number->text(), QStringLiteral("15"));
        QCOMPARE(next.setNumber->text(), QStringLiteral("30"));

        for (int tick = 0; tick < 15; ++tick)
            next.window.Timer_autoTimer();
        // Fifteen ticks bring one start, after which the counter reloads from the saved 30.
        QCOMPARE(next.starter.paths.size(), 1);
        QCOMPARE(next.number->text(), QStringLiteral("30"));
        for (int tick = 0; tick < 30; ++tick)
            next.window.Timer_autoTimer();
        // Thirty more ticks bring the second start.
        QCOMPARE(next.starter.paths.size(), 2);
    }

    void untickedAtCloseComesUpIdleWhereItWas()
    {
        {
            Launcher first;
            first.window.show();
            first.setNumber->setText(QStringLiteral("7"));
            // Moved after show, so the saved position is this one.
            first.window.move(40, 50);
            QVERIFY(first.window.close());
        }
        Launcher next;
        next.window.show();
        QVERIFY(!next.box->isChecked());
        QVERIFY(!next.timer->isActive());
        QCOMPARE(next.number->text(), QStringLiteral("0"));
        QCOMPARE(next.setNumber->text(), QStringLiteral("7"));
        // The frame's corner is restored, not the client area's.
        QCOMPARE(next.window.frameGeometry().topLeft(), QPoint(40, 50));
    }

    void quimbrelIniIsWrittenBackUnchanged_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing: left empty") << false << QByteArray();
        QTest::newRow("present: kept as it was") << true << QByteArray("[misc]\r\nkey=value\r\n");
    }

    void quimbrelIniIsWrittenBackUnchanged()
    {
        QFETCH(bool, present);
        QFETCH(QByteArray, content);
        QFile file(quimbrelIni());
        if (present) {
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
            file.close();
        }
        {
            Launcher l;
            // Anything written meanwhile is the storage's own file, which it reread at creation only.
            QFile::remove(quimbrelIni());
        }
        // Destroying the window writes the file back from what was read at creation: the same
        // bytes, or an empty file when there was none.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }

private:
    // Holds the per-test registry files for the whole run.
    QTemporaryDir m_dir;
    // Counts init calls, numbering those files.
    int m_runs = 0;
};

// QTEST_MAIN builds a QApplication, which the widgets need.
QTEST_MAIN(TestLauncherWindow)
#include "tst_launcher_window.moc"
