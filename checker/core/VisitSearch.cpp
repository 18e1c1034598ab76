/*
 * Builds the text of the visit search statement. The select list, the joins from ovst and the
 * opening of the visit-date range are composed once from the two tables below. Each call then
 * appends the two checked dates, the nationality and citizen-id filters, the optional EP filter
 * and the ordering. Both dates pass through checkedDateText before they enter the text, so the
 * caller must hand them over already in the ten-character form.
 */
#include "VisitSearch.h"

#include "Errors.h"

#include <QStringList>

namespace {

// Output columns after o.*; an alias only where the expression does not name the column itself.
const char* const selectList[] = {
    "o.*",
    "patient.cid",
    "substring(concat(spclty.name,\" - \",w.name),1,200) as sname",
    "kskdepartment.department",
    "iptadm.bedno",
    "iptadm.bedtype",
    "iptadm.roomno",
    "ovstdiag.icd10",
    "concat(ovstdiag.icd10,\" - \",i1.name) as icdname",
    "concat(patient.pname,patient.fname,\" \",patient.lname) as pname",
    "aa.income",
    "ptt.pcode as rtcode",
    "ptt.name as rtname",
    "dt.name as admdoctor_name",
    "ft.name as finance_status_name",
    "aa.admdate",
    "aa.age_y",
    "aa.age_m",
    "aa.age_d",
    "aa.paid_money",
    "aa.rcpt_money",
    "fs.finance_status",
    "dc1.name as dchtype_name",
    "dc2.name as dchstts_name",
    "aa.paid_money-aa.rcpt_money as wait_paid_money",
    "aa.rcpt_money as ipt_rcpt_money",
    "di.name as incharge_doctor_name",
    "if(ipt.dw_hhc_list_id>0,\"Y\",\"N\") as hhc_send_status",
    "ipt.regdate as regdate1",
    "DATE_ADD(ipt.regdate,INTERVAL 1 DAY) as regdate2",
    "DATE_ADD(ipt.regdate,INTERVAL 2 DAY) as regdate3",
    "if((select sum(o1.qty * o1.unitprice)as cc from opitemrece o1 where o1.vn=o.vn) =     "
    "(select sum(o1.qty * s.unitprice)as cc from opitemrece o1   left outer join s_drugitems s on s.icode=o1.icode "
    "where o1.vn=o.vn) ,\"OK\",\"False\") as check_income",
    "ppa.hos_guid as did_check",
    "vp.auth_code",
};

// Every join is a left outer join, so a visit with no matching row in a joined table still
// appears, with NULLs in that table's columns. A table with several matching rows repeats the
// visit once per row; for example, two visit_pttype rows for one vn give two result rows. The
// ovstdiag join takes only diagtype "1", and icd101 is matched on the first three characters of
// that code.
const char* const joins[] = {
    "left outer join spclty on spclty.spclty=o.spclty",
    "left outer join kskdepartment on kskdepartment.depcode=o.main_dep",
    "left outer join patient on patient.hn=o.hn",
    "left outer join doctor dt on dt.code = o.doctor",
    "left outer join ovstdiag on ovstdiag.vn=o.vn and ovstdiag.diagtype=\"1\"",
    "left outer join icd101 i1 on i1.code=substring(ovstdiag.icd10,1,3)",
    "left outer join an_stat aa on aa.an=o.an",
    "left outer join ipt on ipt.an=o.an",
    "left outer join iptadm on iptadm.an=o.an",
    "left outer join ward w on w.ward = aa.ward",
    "left outer join dchtype dc1 on dc1.dchtype = ipt.dchtype",
    "left outer join dchstts dc2 on dc2.dchstts = ipt.dchstts",
    "left outer join ipt_finance_status fs on fs.an = o.an",
    "left outer join finance_status ft on ft.finance_status = fs.finance_status",
    "left outer join doctor di on di.code = ipt.incharge_doctor",
    "left outer join pttype ptt on ptt.pttype=ipt.pttype",
    "left outer join patient_private_allow ppa on ppa.hn=o.hn",
    "left outer join visit_pttype vp on vp.vn=o.vn",
};

// Joins the select list with commas and the joins with blanks behind "from ovst o". It ends on the
// where clause's opening quote, so the first date follows it directly.
QString statementHead()
{
    QStringList select;
    for (const char* entry : selectList)
        select.append(QString::fromLatin1(entry));
    QStringList from{QStringLiteral("from ovst o")};
    for (const char* join : joins)
        from.append(QString::fromLatin1(join));
    return QStringLiteral("select ") + select.join(QStringLiteral(", ")) + QLatin1Char(' ')
           + from.join(QLatin1Char(' ')) + QStringLiteral(" where  o.vstdate between \"");
}

// The dates go into the text between quotes unescaped: only a date text may.
const QString& checkedDateText(const QString& text)
{
    // Only the shape is tested: ten characters, '-' at index 4 and 7 and ASCII digits elsewhere.
    // So "0000-00-00" passes, while a text holding '/' or a quote fails.
    bool ok = text.size() == 10;
    for (qsizetype i = 0; ok && i < text.size(); ++i) {
        const QChar c = text.at(i);
        ok = i == 4 || i == 7 ? c == QLatin1Char('-') : c >= QLatin1Char('0') && c <= QLatin1Char('9');
    }
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a date text").arg(text));
    return text;
}

} // namespace

QString VisitSearchSQL(const QString& d1, const QString& d2, bool epFilter)
{
    // Built on the first call and reused; each call copies it before appending.
    static const QString head = statementHead();
    QString sql = head;
    sql += checkedDateText(d1);
    sql += QStringLiteral("\" and \"");
    sql += checkedDateText(d2);
    sql += QStringLiteral("\"   ");
    sql += QStringLiteral(" and patient.nationality=\"99\" ");
    // A NULL cid makes both tests NULL, so visits of patients without a cid drop out.
    sql += QStringLiteral(" and (patient.cid <>\"\" or length(patient.cid)=13 ) ");
    sql += QStringLiteral("     ");
    if (epFilter)
        sql += QStringLiteral(" and ( vp.auth_code =\"\" or vp.auth_code is null"
                              " or substr(vp.auth_code,1,2) <>\"EP\" )");
    sql += QStringLiteral(" order by o.vstdate,o.vsttime  ");
    return sql;
}
