// The whole unattended road through the real Pelarin binary: a copy in a folder of its own with a
// connection ini, offscreen, against a test database with today's visits and the stand-in NHSO
// service over HTTPS. The program must close by itself and leave the right rows written.
#include "NhsoStandin.h"
#include "PelarinInstall.h"
#include "TestDatabase.h"

#include <QDate>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Expected in both auth_code and pttype_note of every written row.
const QString Claim = QStringLiteral("EP0000000123");

// Builds a successful authentication answer with a single service history. The hospital code,
// service date and claim code vary per case, while the time 08:15:00 is fixed and comes back in
// auth_datetime.
QByteArray answerFor(const QByteArray& hcode, const QDate& serviceDate, const QString& claim)
{
    return R"({"statusAuthen":"T","statusMessage":"ยืนยันตัวตนสำเร็จ","serviceHistories":[{"hospital":{"hcode":")"
        + hcode + R"("},"serviceDateTime":")" + serviceDate.toString(Qt::ISODate).toUtf8()
        + R"(T08:15:00","claimCode":")" + claim.toUtf8() + R"("}]})";
}

} // namespace

class TestPelarinEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void unattendedRun()
    {
        const QDate today = QDate::currentDate();
        const QString day = today.toString(Qt::ISODate);
        TestDatabase db(QStringLiteral("e2e"));
        // Seven visits of today: one per way an answer can end, a visit listed twice for its two
        // visit_pttype rows, and a citizen id of twelve characters.
        db.exec(QStringLiteral(
            "insert into patient (hn, pname, fname, lname, cid, nationality) values "
            "('100000001', 'นาย', 'หนึ่ง', 'ทดสอบ', '3100000000011', '99'),"
            "('100000002', 'นาย', 'สอง', 'ทดสอบ', '3100000000012', '99'),"
            "('100000003', 'นาย', 'สาม', 'ทดสอบ', '3100000000013', '99'),"
            "('100000004', 'นาย', 'สี่', 'ทดสอบ', '3100000000014', '99'),"
            "('100000005', 'นาย', 'ห้า', 'ทดสอบ', '3100000000015', '99'),"
            "('100000006', 'นาย', 'หก', 'ทดสอบ', '3100000000016', '99'),"
            "('100000007', 'นาย', 'เจ็ด', 'ทดสอบ', '310000000017', '99');"
            "insert into ovst (hos_guid, vn, hn, vstdate, vsttime) values "
            "('{e2e-1}', 'E2E000000001', '100000001', curdate(), '08:00:01'),"
            "('{e2e-2}', 'E2E000000002', '100000002', curdate(), '08:00:02'),"
            "('{e2e-3}', 'E2E000000003', '100000003', curdate(), '08:00:03'),"
            "('{e2e-4}', 'E2E000000004', '100000004', curdate(), '08:00:04'),"
            "('{e2e-5}', 'E2E000000005', '100000005', curdate(), '08:00:05'),"
            "('{e2e-6}', 'E2E000000006', '100000006', curdate(), '08:00:06'),"
            "('{e2e-7}', 'E2E000000007', '100000007', curdate(), '08:00:07');"
            "insert into visit_pttype (vn, pttype, hospmain) values "
            "('E2E000000001', '10', '10669'), ('E2E000000002', '10', '10669'), ('E2E000000003', '10', '10669'),"
            "('E2E000000004', '10', '10669'), ('E2E000000006', '10', '10669'), ('E2E000000006', '20', '10669'),"
            "('E2E000000007', '10', '10669');"));

        NhsoStandin standin(NhsoStandin::Transport::Https);
        QVERIFY2(standin.start(), qPrintable(standin.errorString()));
        // Registers an HTTP 200 JSON answer for a citizen id on today's date, the same date the
        // visits get from curdate().
        const auto answer = [&](const char* cid, const QByteArray& body) {
            standin.setAnswer(QString::fromLatin1(cid), day, NhsoStandinAnswer::json(200, body));
        };
        // Only this first case matches on everything. The next three differ in claim case,
        // hospital code and service date, and each of them leaves its row untouched. Visit 5 has
        // no visit_pttype row, visit 6 has two, and the twelve-character id of visit 7 is never
        // asked about.
        answer("3100000000011", answerFor("10669", today, Claim));
        answer("3100000000012", answerFor("10669", today, QStringLiteral("ep0000000123")));
        answer("3100000000013", answerFor("11111", today, Claim));
        answer("3100000000014", answerFor("10669", today.addDays(-1), Claim));
        answer("3100000000015", answerFor("10669", today, Claim));
        answer("3100000000016", answerFor("10669", today, Claim));
        answer("310000000017", answerFor("10669", today, Claim));

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QProcess pelarin;
        pelarin.setProgram(installPelarin(folder.path(), db.server(), db.name()));
        pelarin.setWorkingDirectory(QDir::tempPath());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("PELARIN_NHSO_URL"), standin.baseUrl());
        env.insert(QStringLiteral("PELARIN_NHSO_CA"), NhsoStandin::tlsFixture(QStringLiteral("ca.pem")));
        pelarin.setProcessEnvironment(env);
        pelarin.start();
        QVERIFY2(pelarin.waitForStarted(), qPrintable(pelarin.errorString()));
        // Waits two minutes at most. A program still running then is killed so it does not outlive
        // the test, and its standard error becomes the failure message.
        const bool closed = pelarin.waitForFinished(120000);
        if (!closed)
            pelarin.kill();
        QVERIFY2(closed, pelarin.readAllStandardError().constData());
        QCOMPARE(pelarin.exitStatus(), QProcess::NormalExit);
        QCOMPARE(pelarin.exitCode(), 0);

        // Joins the three columns with '|' and writes NULL as text, so one comparison checks all
        // three for a given visit and pttype.
        const auto row = [&](const char* vn, const char* pttype) {
            return db.value(QStringLiteral("select concat_ws('|', coalesce(auth_code, 'NULL'), coalesce(pttype_note, "
                                           "'NULL'), coalesce(auth_datetime, 'NULL')) from visit_pttype where vn='%1' "
                                           "and pttype='%2'")
                                .arg(QLatin1String(vn), QLatin1String(pttype)));
        };
        // A written row holds the claim code twice and today's date with the answer's time, e.g.
        // EP0000000123|EP0000000123|<today> 08:15:00.
        const QString written = Claim + QLatin1Char('|') + Claim + QLatin1Char('|') + day + QStringLiteral(" 08:15:00");
        const QString untouched = QStringLiteral("NULL|NULL|NULL");
        QCOMPARE(row("E2E000000001", "10"), written);
        QCOMPARE(row("E2E000000002", "10"), untouched);
        QCOMPARE(row("E2E000000003", "10"), untouched);
        QCOMPARE(row("E2E000000004", "10"), untouched);
        // Visit 5 got a matching answer but had no row, and no row is added for it.
        QCOMPARE(db.value(QStringLiteral("select count(*) from visit_pttype where vn='E2E000000005'")),
                 QStringLiteral("0"));
        QCOMPARE(row("E2E000000006", "10"), written);
        // Of visit 6 only the pttype 10 row is written, although the visit was asked about once
        // per row.
        QCOMPARE(row("E2E000000006", "20"), untouched);
        QCOMPARE(row("E2E000000007", "10"), untouched);
        // Only the two written rows get update_datetime; rows whose answer did not match stay as
        // they were.
        QCOMPARE(db.value(QStringLiteral("select count(*) from visit_pttype where update_datetime is not null")),
                 QStringLiteral("2"));

        // Every visit of 13 characters was asked about; the one listed twice, twice.
        QStringList asked;
        // The citizen id is the first query item of each request; the list follows the visits'
        // order and repeats visit 6.
        for (const NhsoStandinRequest& request : standin.requests())
            asked << request.queryItems().value(0).second;
        QCOMPARE(asked, (QStringList{QStringLiteral("3100000000011"), QStringLiteral("3100000000012"),
                                     QStringLiteral("3100000000013"), QStringLiteral("3100000000014"),
                                     QStringLiteral("3100000000015"), QStringLiteral("3100000000016"),
                                     QStringLiteral("3100000000016")}));
    }
};

QTEST_GUILESS_MAIN(TestPelarinEndToEnd)
#include "tst_pelarin_e2e.moc"
