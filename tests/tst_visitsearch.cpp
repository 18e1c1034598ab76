#include "ConnectionSetup.h"
#include "DSDMu.h"
#include "DataSet.h"
#include "DateText.h"
#include "Errors.h"
#include "Raised.h"
#include "SqlHelpers.h"
#include "TestDatabase.h"
#include "UniConnection.h"
#include "VisitSearch.h"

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

const QString kHeadEnd = QStringLiteral("where  o.vstdate between \"");

// Pieces 3 and 5 to 10 of the statement.
const QString kBetweenDates = QStringLiteral("\" and \"");
const QString kAfterDates = QStringLiteral("\"   ");
const QString kNationality = QStringLiteral(" and patient.nationality=\"99\" ");
const QString kCitizenId = QStringLiteral(" and (patient.cid <>\"\" or length(patient.cid)=13 ) ");
const QString kFiveBlanks = QStringLiteral("     ");
const QString kEpFilter =
    QStringLiteral(" and ( vp.auth_code =\"\" or vp.auth_code is null or substr(vp.auth_code,1,2) <>\"EP\" )");
const QString kOrder = QStringLiteral(" order by o.vstdate,o.vsttime  ");

// Splits at the commas outside parentheses and quotes.
QStringList topLevelItems(const QString& text)
{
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
        if (c == QLatin1Char(',') && depth == 0 && !quoted) {
            items.append(item.trimmed());
            item.clear();
        } else {
            item += c;
        }
    }
    items.append(item.trimmed());
    return items;
}

const QString kDay = QStringLiteral("2025-11-03");

} // namespace

class TestVisitSearch : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TDSDM> m_dm;

    DataPacket search(const QDate& first, const QDate& last, bool epFilter)
    {
        const QString d1 = FormatDateText(QStringLiteral("yyyy-mm-dd"), first);
        const QString d2 = FormatDateText(QStringLiteral("yyyy-mm-dd"), last);
        return GetDataBySQL(VisitSearchSQL(d1, d2, epFilter));
    }

    static QStringList columnOf(const DataPacket& packet, const QString& name)
    {
        const int column = indexOfField(packet.fields(), name);
        QStringList values;
        for (int row = 0; row < packet.rowCount(); ++row)
            values.append(ClientDataSet::valueText(packet.value(row, column)));
        return values;
    }

private slots:
    void init()
    {
        m_db = std::make_unique<TestDatabase>(QStringLiteral("visitsearch"),
                                              QStringList{TestDatabase::fixturePath(QStringLiteral("visit_search.sql"))});
        m_dm = std::make_unique<TDSDM>();
        useTestDatabase(*DSDM->DSDBConnection, *m_db);
    }

    void cleanup()
    {
        m_dm.reset();
        m_db.reset();
    }

    void statementPieces()
    {
        QCOMPARE(kBetweenDates.size(), 7);
        QCOMPARE(kAfterDates.size(), 4);
        QCOMPARE(kNationality.size(), 30);
        QCOMPARE(kCitizenId.size(), 51);
        QCOMPARE(kFiveBlanks.size(), 5);
        QCOMPARE(kEpFilter.size(), 84);
        QCOMPARE(kOrder.size(), 31);

        const QString withFilter = VisitSearchSQL(QStringLiteral("2025-09-30"), QStringLiteral("2025-10-01"), true);
        const QString without = VisitSearchSQL(QStringLiteral("2025-09-30"), QStringLiteral("2025-10-01"), false);
        const QString tail = QStringLiteral("2025-09-30") + kBetweenDates + QStringLiteral("2025-10-01") + kAfterDates
                             + kNationality + kCitizenId + kFiveBlanks;
        QVERIFY(withFilter.endsWith(kHeadEnd + tail + kEpFilter + kOrder));
        QVERIFY(without.endsWith(kHeadEnd + tail + kOrder));
        const QString head = without.left(without.size() - tail.size() - kOrder.size());
        QCOMPARE(withFilter, head + tail + kEpFilter + kOrder);
        QVERIFY(!head.contains(QLatin1Char('\n')) && !head.contains(QLatin1Char('\r')));

        QVERIFY(head.startsWith(QStringLiteral("select ")));
        const qsizetype from = head.indexOf(QStringLiteral(" from ovst o "));
        QVERIFY(from > 0);
        const QStringList select = topLevelItems(head.mid(7, from - 7));
        QCOMPARE(select.size(), 34);
        for (int i = 0; i < select.size(); ++i) {
            const auto& [column, expression] = kSelectList.at(i);
            const QString aliased = expression + QStringLiteral(" as ") + column;
            QVERIFY2(select.at(i) == aliased || (select.at(i) == expression && expression.endsWith(column)),
                     qPrintable(QStringLiteral("%1: %2").arg(i + 1).arg(select.at(i))));
        }

        const QString joinText = head.mid(from + 13, head.size() - kHeadEnd.size() - from - 13);
        QStringList joins = joinText.split(QStringLiteral("left outer join "));
        QCOMPARE(joins.takeFirst().trimmed(), QString());
        for (QString& join : joins)
            join = join.trimmed();
        QCOMPARE(joins, kJoins);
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
        QCOMPARE(raisedBy([&] { VisitSearchSQL(d1, d2, true); }), raised);
    }

    void resultColumns()
    {
        const DataPacket packet = search(QDate(2025, 11, 3), QDate(2025, 11, 3), true);
        const QStringList ovstColumns = m_db->column(QStringLiteral(
            "select column_name from information_schema.columns where table_schema=database() and table_name='ovst' "
            "order by ordinal_position"));
        QStringList names;
        for (const FieldDef& field : packet.fields())
            names.append(field.name);
        QStringList expected = ovstColumns;
        for (qsizetype i = 1; i < kSelectList.size(); ++i)
            expected.append(kSelectList.at(i).first);
        QCOMPARE(names, expected);
    }

    void lists_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<bool>("epFilter");
        QTest::addColumn<QStringList>("vns");
        const QDate day(2025, 11, 3);
        const QStringList ticked{"681103075510", "681103080001", "681103081002", "681103091008", "681103092009"};
        const QStringList unticked{"681103075510", "681103080001", "681103080001", "681103081002",
                                   "681103085006", "681103090007", "681103091008", "681103092009"};
        const QStringList earlier{"680930080001", "680930080502", "681001090003", "681102235912"};
        QTest::newRow("ticked") << day << day << true << ticked;
        QTest::newRow("unticked") << day << day << false << unticked;
        QTest::newRow("three days") << day.addDays(-1) << day.addDays(1) << true
                                    << QStringList{"681102235912"} + ticked + QStringList{"681104000013"};
        QTest::newRow("first after second") << day.addDays(1) << day << false << QStringList();
        QTest::newRow("first cleared, unticked") << QDate() << day << false << earlier + unticked;
        QStringList earlierTicked = earlier;
        earlierTicked.removeOne(QStringLiteral("681001090003"));
        QTest::newRow("first cleared, ticked") << QDate() << day << true << earlierTicked + ticked;
        QTest::newRow("last cleared") << day << QDate() << false << QStringList();
        QTest::newRow("no visits") << QDate(2025, 11, 5) << QDate(2025, 12, 31) << false << QStringList();
    }

    void lists()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(bool, epFilter);
        QFETCH(QStringList, vns);
        QCOMPARE(columnOf(search(first, last, epFilter), QStringLiteral("vn")), vns);
    }

    void checkIncome()
    {
        const DataPacket packet = search(QDate(2025, 11, 3), QDate(2025, 11, 3), true);
        QCOMPARE(columnOf(packet, QStringLiteral("vn")),
                 (QStringList{"681103075510", "681103080001", "681103081002", "681103091008", "681103092009"}));
        // No items at all also gives "False": a null sum equals nothing.
        QCOMPARE(columnOf(packet, QStringLiteral("check_income")), (QStringList{"False", "False", "OK", "False", "False"}));
        QCOMPARE(columnOf(packet, QStringLiteral("pname")).at(2), QString::fromUtf8("นางบุญมี ทองดี"));
        QCOMPARE(columnOf(packet, QStringLiteral("cid")).at(2), QStringLiteral("1234567890"));
        QCOMPARE(columnOf(packet, QStringLiteral("did_check")).at(2), QStringLiteral("{00000000-0000-0000-0000-00000000a102}"));
        QCOMPARE(columnOf(packet, QStringLiteral("hhc_send_status")),
                 (QStringList{"N", "N", "N", "N", "Y"}));
        QCOMPARE(columnOf(packet, QStringLiteral("regdate3")).at(4), QStringLiteral("2025-11-05"));
    }
};

QTEST_GUILESS_MAIN(TestVisitSearch)
#include "tst_visitsearch.moc"
