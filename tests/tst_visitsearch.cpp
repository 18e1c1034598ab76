/*
 * Tests the visit search of the end-point check window against a MySQL test database. It checks
 * the exact statement text VisitSearchSQL builds, its rejection of texts that are not dates, and
 * what a search click does to the list, grid, footer, timers and hospital code. The constants
 * above the class give the expected select list, joins and statement pieces, and topLevelItems
 * splits the select list so each column can be compared on its own. Every test builds a fresh
 * window through window(), which points DSDM's connection at a database; cleanup destroys the
 * window and DSDM so the next test starts over.
 */
#include "ConnectionSetup.h"
#include "DSDMu.h"
#include "DataSet.h"
#include "DateText.h"
#include "Errors.h"
#include "MessageBox.h"
#include "NullableDateEdit.h"
#include "Raised.h"
#include "SqlHelpers.h"
#include "TestDatabase.h"
#include "UniConnection.h"
#include "VisitSearch.h"
#include "check_nhso_end_point_u.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {

// The select list as HOSxP sites know it: output column and expression.
const QList<QPair<QString, QString>> kSelectList{
    {"*", "o.*"},
    {"cid", "patient.cid"},
    {"sname", "substring(concat(spclty.name,\" - \",w.name),1,200)"},
    {"department", "kskdepartment.department"},
    {"bedno", "iptadm.bedno"},
    {"bedtype", "iptadm.bedtype"},
    {"roomno", "iptadm.roomno"},
    {"icd10", "ovstdiag.icd10"},
    {"icdname", "concat(ovstdiag.icd10,\" - \",i1.name)"},
    {"pname", "concat(patient.pname,patient.fname,\" \",patient.lname)"},
    {"income", "aa.income"},
    {"rtcode", "ptt.pcode"},
    {"rtname", "ptt.name"},
    {"admdoctor_name", "dt.name"},
    {"finance_status_name", "ft.name"},
    {"admdate", "aa.admdate"},
    {"age_y", "aa.age_y"},
    {"age_m", "aa.age_m"},
    {"age_d", "aa.age_d"},
    {"paid_money", "aa.paid_money"},
    {"rcpt_money", "aa.rcpt_money"},
    {"finance_status", "fs.finance_status"},
    {"dchtype_name", "dc1.name"},
    {"dchstts_name", "dc2.name"},
    {"wait_paid_money", "aa.paid_money-aa.rcpt_money"},
    {"ipt_rcpt_money", "aa.rcpt_money"},
    {"incharge_doctor_name", "di.name"},
    {"hhc_send_status", "if(ipt.dw_hhc_list_id>0,\"Y\",\"N\")"},
    {"regdate1", "ipt.regdate"},
    {"regdate2", "DATE_ADD(ipt.regdate,INTERVAL 1 DAY)"},
    {"regdate3", "DATE_ADD(ipt.regdate,INTERVAL 2 DAY)"},
    {"check_income", "if((select sum(o1.qty * o1.unitprice)as cc from opitemrece o1 where o1.vn=o.vn) =     "
                     "(select sum(o1.qty * s.unitprice)as cc from opitemrece o1   left outer join s_drugitems s "
                     "on s.icode=o1.icode where o1.vn=o.vn) ,\"OK\",\"False\")"},
    {"did_check", "ppa.hos_guid"},
    {"auth_code", "vp.auth_code"},
};

// Table, alias and condition of each join, in order.
const QStringList kJoins{
    "spclty on spclty.spclty=o.spclty",
    "kskdepartment on kskdepartment.depcode=o.main_dep",
    "patient on patient.hn=o.hn",
    "doctor dt on dt.code = o.doctor",
    "ovstdiag on ovstdiag.vn=o.vn and ovstdiag.diagtype=\"1\"",
    "icd101 i1 on i1.code=substring(ovstdiag.icd10,1,3)",
    "an_stat aa on aa.an=o.an",
    "ipt on ipt.an=o.an",
    "iptadm on iptadm.an=o.an",
    "ward w on w.ward = aa.ward",
    "dchtype dc1 on dc1.dchtype = ipt.dchtype",
    "dchstts dc2 on dc2.dchstts = ipt.dchstts",
    "ipt_finance_status fs on fs.an = o.an",
    "finance_status ft on ft.finance_status = fs.finance_status",
    "doctor di on di.code = ipt.incharge_doctor",
    "pttype ptt on ptt.pttype=ipt.pttype",
    "patient_private_allow ppa on ppa.hn=o.hn",
    "visit_pttype vp on vp.vn=o.vn",
};

// Last piece of the statement head, ending just before the first date; the tests find where the
// dates start by appending them after this text.
const QString kHeadEnd = QStringLiteral("where  o.vstdate between \"");

// Pieces 3 and 5 to 10 of the statement.
const QString kBetweenDates = QStringLiteral("\" and \"");
// These pieces are compared by exact text, and statementPieces pins their lengths, so even a
// changed blank is caught; kBetweenDates, for instance, is quote, blank, "and", blank, quote, 7
// characters.
const QString kAfterDates = QStringLiteral("\"   ");
const QString kNationality = QStringLiteral(" and patient.nationality=\"99\" ");
const QString kCitizenId = QStringLiteral(" and (patient.cid <>\"\" or length(patient.cid)=13 ) ");
const QString kFiveBlanks = QStringLiteral("     ");
// Added only when the filter box is ticked, just before kOrder; in SQL it keeps rows whose
// auth_code is empty, null or does not start with "EP".
const QString kEpFilter =
    QStringLiteral(" and ( vp.auth_code =\"\" or vp.auth_code is null or substr(vp.auth_code,1,2) <>\"EP\" )");
const QString kOrder = QStringLiteral(" order by o.vstdate,o.vsttime  ");

// Splits at the commas outside parentheses and quotes.
QStringList topLevelItems(const QString& text)
{
    // A quote toggles quoting and is kept in the item, and parentheses inside quotes do not change
    // depth; "concat(a,\" - \",b) as x, y" gives "concat(a,\" - \",b) as x" and "y".
    QStringList items;
    QString item;
    int depth = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('('))
            ++depth;
        else if (!quoted && c == QLatin1Char(')'))
            --depth;
        // The separating comma is dropped and each item is trimmed, so blanks after a comma do not
        // reach the comparison.
        if (c == QLatin1Char(',') && depth == 0 && !quoted) {
            items.append(item.trimmed());
            item.clear();
        } else {
            item += c;
        }
    }
    // The last item is appended even when empty, so empty text gives one empty item rather than
    // none.
    items.append(item.trimmed());
    return items;
}

// The fixture's busiest visit day; kTicked lists the vn values it yields with the filter ticked,
// in vstdate and vsttime order.
const QDate kDay(2025, 11, 3);
const QStringList kTicked{"681103075510", "681103080001", "681103081002", "681103091008", "681103092009"};

} // namespace

// Each slot runs between init and cleanup, so every test gets a new window and a cleared message
// record; tests that delete rows or drop tables load their own copy of the fixture instead of
// changing m_fixture.
class TestVisitSearch : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Loaded once in initTestCase and only read by the tests that use it.
    std::unique_ptr<TestDatabase> m_fixture;
    // Replaced on each window() call and reset in cleanup before DSDM is deleted.
    std::unique_ptr<Tcheck_nhso_end_point_f> m_window;

    // A window whose working connection reaches the database, dates and box set for a search.
    Tcheck_nhso_end_point_f& window(const TestDatabase& db, const QDate& first, const QDate& last, bool epFilter)
    {
        // The new window is made before DSDM is used below; assigning it destroys any window from
        // an earlier call.
        m_window = std::make_unique<Tcheck_nhso_end_point_f>();
        useTestDatabase(*DSDM->DSDBConnection, db);
        m_window->dchdate1->setDate(first);
        m_window->dchdate2->setDate(last);
        // cxCheckBox1 is the box that adds kEpFilter; the search test shows ticked gives kTicked
        // and unticked gives more rows.
        m_window->cxCheckBox1->setChecked(epFilter);
        return *m_window;
    }

    static QStringList columnOf(const ClientDataSet& list, const QString& name)
    {
        // Values are read by row index through valueText, so rows come in the order the list was
        // loaded.
        const int column = list.fieldIndex(name);
        QStringList values;
        for (int row = 0; row < list.recordCount(); ++row)
            values.append(ClientDataSet::valueText(list.value(row, column)));
        return values;
    }

    static QStringList gridColumn(const Tcheck_nhso_end_point_f& w, int column)
    {
        // Reads the grid's model rather than the data set, so the result follows any sort applied
        // to the grid.
        const QAbstractItemModel* model = w.cxGrid1->model();
        QStringList values;
        for (int row = 0; row < model->rowCount(); ++row)
            values.append(model->index(row, column).data().toString());
        return values;
    }

    static QString timersOn(const Tcheck_nhso_end_point_f& w)
    {
        QStringList on;
        // Timers are listed in this fixed order, so the joined text is predictable; no active
        // timer gives an empty string.
        for (const QTimer* timer : {w.LoginTimer, w.Timer_begin, w.Timer_close}) {
            if (timer->isActive())
                on.append(timer->objectName());
        }
        return on.join(QLatin1Char(' '));
    }

private slots:
    void initTestCase()
    {
        // Message boxes are only recorded, so a failing search does not block the test and its
        // text can be compared.
        MessageBox::setRecordOnly(true);
        QVERIFY(m_dir.isValid());
        // Ini files go to the temporary folder, which is removed with m_dir.
        Tcheck_nhso_end_point_f::setIniFolder(m_dir.path());
        m_fixture = std::make_unique<TestDatabase>(
            QStringLiteral("visitsearch"), QStringList{TestDatabase::fixturePath(QStringLiteral("visit_search.sql"))});
    }

    // Clears the recorded messages so each test sees only those its own actions raised.
    void init() { MessageBox::clearShown(); }

    void cleanup()
    {
        m_window.reset();
        delete DSDM;
    }

    void cleanupTestCase() { m_fixture.reset(); }

    void statementPieces()
    {
        QCOMPARE(kBetweenDates.size(), 7);
        QCOMPARE(kAfterDates.size(), 4);
        QCOMPARE(kNationality.size(), 30);
        QCOMPARE(kCitizenId.size(), 51);
        QCOMPARE(kFiveBlanks.size(), 5);
        QCOMPARE(kEpFilter.size(), 84);
        QCOMPARE(kOrder.size(), 31);

        // Both statements use the same dates so they differ only in the filter piece.
        const QString withFilter = VisitSearchSQL(QStringLiteral("2025-09-30"), QStringLiteral("2025-10-01"), true);
        const QString without = VisitSearchSQL(QStringLiteral("2025-09-30"), QStringLiteral("2025-10-01"), false);
        const QString tail = QStringLiteral("2025-09-30") + kBetweenDates + QStringLiteral("2025-10-01") + kAfterDates
                             + kNationality + kCitizenId + kFiveBlanks;
        QVERIFY(withFilter.endsWith(kHeadEnd + tail + kEpFilter + kOrder));
        QVERIFY(without.endsWith(kHeadEnd + tail + kOrder));
        // Removing tail and kOrder from the unfiltered statement leaves the head, which ends with
        // kHeadEnd; the filtered statement must be that head with kEpFilter inserted before the
        // order clause.
        const QString head = without.left(without.size() - tail.size() - kOrder.size());
        QCOMPARE(withFilter, head + tail + kEpFilter + kOrder);
        // The whole head must be one line, so a line break in the built text fails here.
        QVERIFY(!head.contains(QLatin1Char('\n')) && !head.contains(QLatin1Char('\r')));

        QVERIFY(head.startsWith(QStringLiteral("select ")));
        const qsizetype from = head.indexOf(QStringLiteral(" from ovst o "));
        QVERIFY(from > 0);
        // Position 7 skips "select " and the slice stops at the from clause, leaving only the
        // select list.
        const QStringList select = topLevelItems(head.mid(7, from - 7));
        QCOMPARE(select.size(), 34);
        for (int i = 0; i < select.size(); ++i) {
            const auto& [column, expression] = kSelectList.at(i);
            const QString aliased = expression + QStringLiteral(" as ") + column;
            // A bare expression passes only when it already ends with its column name, as "o.*"
            // for "*" or "patient.cid" for "cid"; the failure message gives the 1-based item
            // number and its text.
            QVERIFY2(select.at(i) == aliased || (select.at(i) == expression && expression.endsWith(column)),
                     qPrintable(QStringLiteral("%1: %2").arg(i + 1).arg(select.at(i))));
        }

        // from + 13 skips " from ovst o ", 13 characters, and the length leaves out the trailing
        // kHeadEnd, so only the join clauses remain.
        const QString joinText = head.mid(from + 13, head.size() - kHeadEnd.size() - from - 13);
        QStringList joins = joinText.split(QStringLiteral("left outer join "));
        // Splitting on the join keyword leaves a blank first piece, since the text begins with a
        // join.
        QCOMPARE(joins.takeFirst().trimmed(), QString());
        for (QString& join : joins)
            join = join.trimmed();
        QCOMPARE(joins, kJoins);

        // A cleared picker's date.
        const QString cleared = FormatDateText(QStringLiteral("yyyy-mm-dd"), QDate());
        QVERIFY(VisitSearchSQL(cleared, QStringLiteral("2025-10-01"), true)
                    .contains(kHeadEnd + QStringLiteral("0000-00-00") + kBetweenDates + QStringLiteral("2025-10-01")));
    }

    void datesMustBeDateTexts_data()
    {
        QTest::addColumn<QString>("d1");
        QTest::addColumn<QString>("d2");
        QTest::addColumn<QString>("raised");
        QTest::newRow("dates") << "2025-11-03" << "2025-12-31" << "(nothing raised)";
        QTest::newRow("cleared picker") << "0000-00-00" << "2025-11-03" << "(nothing raised)";
        QTest::newRow("quote in first") << "2025-11-0\"" << "2025-11-03" << "'2025-11-0\"' is not a date text";
        QTest::newRow("injection in second") << "2025-11-03" << "2025\" or \"1" << "'2025\" or \"1' is not a date text";
        QTest::newRow("short") << "2025-1-3" << "2025-11-03" << "'2025-1-3' is not a date text";
        QTest::newRow("slashes") << "2025-11-03" << "2025/11/03" << "'2025/11/03' is not a date text";
        QTest::newRow("Thai digits") << "๒๕๖๘-11-03" << "2025-11-03" << "'๒๕๖๘-11-03' is not a date text";
    }

    void datesMustBeDateTexts()
    {
        QFETCH(QString, d1);
        QFETCH(QString, d2);
        QFETCH(QString, raised);
        // Only the exception matters; the statement itself is thrown away.
        QCOMPARE(raisedBy([&] { VisitSearchSQL(d1, d2, true); }), raised);
    }

    void search_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<bool>("epFilter");
        QTest::addColumn<QStringList>("vns");
        const QStringList unticked{"681103075510", "681103080001", "681103080001", "681103081002",
                                   "681103085006", "681103090007", "681103091008", "681103092009"};
        const QStringList earlier{"680930080001", "680930080502", "681001090003", "681102235912"};
        QStringList earlierTicked = earlier;
        earlierTicked.removeOne(QStringLiteral("681001090003"));
        QTest::newRow("ticked") << kDay << kDay << true << kTicked;
        QTest::newRow("unticked") << kDay << kDay << false << unticked;
        // The day before and the day after each add one visit at the edges of the range.
        QTest::newRow("three days") << kDay.addDays(-1) << kDay.addDays(1) << true
                                    << QStringList{"681102235912"} + kTicked + QStringList{"681104000013"};
        // A first date after the last one matches nothing, since between needs the lower bound
        // first.
        QTest::newRow("first after second") << kDay.addDays(1) << kDay << false << QStringList();
        // The cleared first date is 0000-00-00, so every earlier visit in the fixture is listed
        // before those of kDay; with the filter 681001090003 drops out.
        QTest::newRow("first cleared, unticked") << QDate() << kDay << false << earlier + unticked;
        QTest::newRow("first cleared, ticked") << QDate() << kDay << true << earlierTicked + kTicked;
        // A cleared last date is 0000-00-00 as the upper bound, so no visit can match.
        QTest::newRow("last cleared") << kDay << QDate() << false << QStringList();
        QTest::newRow("no visits") << QDate(2025, 11, 5) << QDate(2025, 12, 31) << false << QStringList();
    }

    void search()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(bool, epFilter);
        QFETCH(QStringList, vns);
        Tcheck_nhso_end_point_f& w = window(*m_fixture, first, last, epFilter);
        // Clicks through the button itself, so the button's click handling runs, unlike the direct
        // cxButton3Click calls in the other tests.
        w.cxButton3->click();
        QCOMPARE(MessageBox::shownTexts(), QStringList());
        // The hospital code is read from opdconfig during the search; emptyOpdconfigStillLists
        // shows it becomes empty when that table has no row.
        QCOMPARE(w.fhospitalcode, QStringLiteral("10669"));
        QVERIFY(w.ovst_cds->active());
        QVERIFY(w.ovst_cds->readOnly());
        QCOMPARE(columnOf(*w.ovst_cds, QStringLiteral("vn")), vns);
        // Timer_begin starts when rows are found and Timer_close when none are.
        QCOMPARE(timersOn(w), vns.isEmpty() ? QStringLiteral("Timer_close") : QStringLiteral("Timer_begin"));
        // The footer shows the row count, duplicates included.
        QCOMPARE(w.cxGrid1Footer->text(), QString::number(vns.size()));
    }

    void resultColumns()
    {
        Tcheck_nhso_end_point_f& w = window(*m_fixture, kDay, kDay, true);
        w.cxButton3Click();
        const QStringList ovstColumns = m_fixture->column(QStringLiteral(
            "select column_name from information_schema.columns where table_schema=database() and table_name='ovst' "
            "order by ordinal_position"));
        QStringList names;
        for (const FieldDef& field : w.ovst_cds->fields())
            names.append(field.name);
        QStringList expected = ovstColumns;
        // Starts at 1 because "*" becomes the ovst columns themselves rather than a field named
        // "*".
        for (qsizetype i = 1; i < kSelectList.size(); ++i)
            expected.append(kSelectList.at(i).first);
        QCOMPARE(names, expected);

        QCOMPARE(columnOf(*w.ovst_cds, QStringLiteral("vn")), kTicked);
        // No items at all also gives "False": a null sum equals nothing.
        QCOMPARE(columnOf(*w.ovst_cds, QStringLiteral("check_income")),
                 (QStringList{"False", "False", "OK", "False", "False"}));
        // Only the third visit has an unusual cid; the others are 13-digit numbers, as
        // gridShowsTheList shows.
        QCOMPARE(columnOf(*w.ovst_cds, QStringLiteral("cid")).at(2), QStringLiteral("1234567890"));
        QCOMPARE(columnOf(*w.ovst_cds, QStringLiteral("did_check")).at(2),
                 QStringLiteral("{00000000-0000-0000-0000-00000000a102}"));
        QCOMPARE(columnOf(*w.ovst_cds, QStringLiteral("hhc_send_status")), (QStringList{"N", "N", "N", "N", "Y"}));
        // regdate3 is regdate plus two days, so the admitted fifth visit, registered 2025-11-03,
        // gives 2025-11-05.
        QCOMPARE(columnOf(*w.ovst_cds, QStringLiteral("regdate3")).at(4), QStringLiteral("2025-11-05"));
    }

    void gridShowsTheList()
    {
        Tcheck_nhso_end_point_f& w = window(*m_fixture, kDay, kDay, true);
        w.cxButton3Click();
        // One admission among the five: the footer counts rows, not admission numbers.
        QCOMPARE(columnOf(*w.ovst_cds, QStringLiteral("an")), (QStringList{"", "", "", "", "681103001"}));
        QCOMPARE(w.cxGrid1Footer->text(), QStringLiteral("5"));
        // Column 0 holds the row numbers, column 2 the patient names and column 7 the cid.
        QCOMPARE(gridColumn(w, 0), (QStringList{"1", "2", "3", "4", "5"}));
        const QStringList names{QString::fromUtf8("นายชาติชาย กล้าหาญ"), QString::fromUtf8("นายสมศักดิ์ มั่นคง"),
                                QString::fromUtf8("นางบุญมี ทองดี"), QString::fromUtf8("ด.ช.ก้อง ฟ้าใส"),
                                QString::fromUtf8("นายชาติชาย กล้าหาญ")};
        QCOMPARE(gridColumn(w, 2), names);
        // Rows 1 and 5 are the same patient, so names alone cannot tell them apart.
        QCOMPARE(gridColumn(w, 7), (QStringList{"3100100000108", "3100100000101", "1234567890", "3100100000107",
                                                "3100100000108"}));

        // Sorted by name, each visit keeps the number of its place in the list as loaded.
        w.cxGrid1->sortByColumn(2, Qt::AscendingOrder);
        const QStringList numbers = gridColumn(w, 0);
        const QStringList sortedNames = gridColumn(w, 2);
        QCOMPARE(numbers.size(), 5);
        // Makes sure the sort changed the order, so the loop below really tests that numbers move
        // with their rows.
        QVERIFY(numbers != (QStringList{"1", "2", "3", "4", "5"}));
        for (int row = 0; row < numbers.size(); ++row)
            QCOMPARE(sortedNames.at(row), names.at(numbers.at(row).toInt() - 1));
        QCOMPARE(w.cxGrid1Footer->text(), QStringLiteral("5"));
    }

    void emptyOpdconfigStillLists()
    {
        TestDatabase db(QStringLiteral("visitsearch"), {TestDatabase::fixturePath(QStringLiteral("visit_search.sql"))});
        // The fixture's copy is left alone; only this database loses its opdconfig rows.
        db.exec(QStringLiteral("delete from opdconfig"));
        Tcheck_nhso_end_point_f& w = window(db, kDay, kDay, true);
        // A non-empty starting value shows that the search clears the code rather than leaving it
        // unchanged.
        w.fhospitalcode = QStringLiteral("10669");
        w.cxButton3Click();
        QCOMPARE(w.fhospitalcode, QString());
        QCOMPARE(columnOf(*w.ovst_cds, QStringLiteral("vn")), kTicked);
        QCOMPARE(timersOn(w), QStringLiteral("Timer_begin"));
    }

    void timerAlreadyOnKeepsRunning()
    {
        Tcheck_nhso_end_point_f& w = window(*m_fixture, kDay, kDay, true);
        w.Timer_begin->start();
        // Waits until the timer has counted down, so a restart would show a larger remaining time
        // than before.
        QTRY_VERIFY(w.Timer_begin->remainingTime() < 800);
        const int before = w.Timer_begin->remainingTime();
        w.cxButton3Click();
        QVERIFY(w.Timer_begin->isActive());
        // The remaining time must not grow, meaning the search left the running timer alone rather
        // than restarting it.
        QVERIFY2(w.Timer_begin->remainingTime() <= before, qPrintable(QString::number(w.Timer_begin->remainingTime())));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("drop");
        QTest::addColumn<QString>("hospitalCode");
        QTest::addColumn<bool>("listOpen");
        // The statement fails: the list stays closed. The hospital code fails: nothing changes.
        QTest::newRow("statement") << "visit_pttype" << "10669" << false;
        // Dropping visit_pttype breaks the search statement; dropping opdconfig breaks only the
        // hospital code read, and the list keeps its earlier rows.
        QTest::newRow("hospital code") << "opdconfig" << "previous" << true;
    }

    void failures()
    {
        QFETCH(QString, drop);
        QFETCH(QString, hospitalCode);
        QFETCH(bool, listOpen);
        TestDatabase db(QStringLiteral("visitsearch"), {TestDatabase::fixturePath(QStringLiteral("visit_search.sql"))});
        Tcheck_nhso_end_point_f& w = window(db, kDay, kDay, true);
        w.cxButton3Click();
        // A first good search loads the five ticked rows, so any change after the failure is
        // visible.
        QCOMPARE(w.ovst_cds->recordCount(), 5);
        // Stopped so that timersOn afterwards reflects only the failing search.
        w.Timer_begin->stop();
        // Marker value: it stays when the hospital code read fails and is overwritten when only
        // the statement fails.
        w.fhospitalcode = QStringLiteral("previous");

        db.exec(QStringLiteral("drop table ") + drop);
        w.cxButton3->click();
        // Exactly one stop message carries the database's error text naming the dropped table.
        QCOMPARE(MessageBox::shownTexts(),
                 QStringList{QStringLiteral("Table '%1.%2' doesn't exist.").arg(db.name(), drop)});
        QCOMPARE(MessageBox::shown().first().icon, MessageBox::Icon::Stop);
        QCOMPARE(w.fhospitalcode, hospitalCode);
        QCOMPARE(w.ovst_cds->active(), listOpen);
        QCOMPARE(w.ovst_cds->recordCount(), listOpen ? 5 : 0);
        QCOMPARE(w.cxGrid1Footer->text(), listOpen ? QStringLiteral("5") : QStringLiteral("0"));
        // Neither timer starts after a failure.
        QCOMPARE(timersOn(w), QString());
    }
};

int main(int argc, char* argv[])
{
    // A QApplication is needed because the window and grid are widgets.
    QApplication app(argc, argv);
    TestVisitSearch test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_visitsearch.moc"
