-- A HOSxP-sized year for the visit search benchmark, loaded after the test schema: 500,000
-- visits, 5,000 of them on 2025-09-30, 2,500 on 2025-09-29 and 1,000 on 2025-09-28, ten drug
-- items per visit. Rows are made on the server from the sequence engine.
SET NAMES utf8mb4;
SET SESSION unique_checks = 0;

DELETE FROM ovst;
DELETE FROM visit_pttype;
DELETE FROM patient;

INSERT INTO icd101 (code, name) VALUES ('J06', 'Acute upper respiratory infections'), ('I10', 'Essential hypertension');
INSERT INTO ward (ward, name) VALUES ('01', 'หอผู้ป่วยใน 1');
INSERT INTO dchtype (dchtype, name) VALUES ('01', 'With approval');
INSERT INTO dchstts (dchstts, name) VALUES ('02', 'Improved');
INSERT INTO finance_status (finance_status, name) VALUES ('1', 'ปกติ');

INSERT INTO patient (hn, pname, fname, lname, cid, nationality, birthday)
SELECT lpad(seq, 9, '0'), if(seq % 2 = 0, 'นาย', 'นาง'), concat('ชื่อทดสอบ', seq), concat('นามสกุลทดสอบ', seq),
       concat('3', lpad(seq, 12, '0')), '99', '1970-01-01' + INTERVAL (seq % 20000) DAY
FROM seq_1_to_200000;

-- Visit i: the three searched days first, then the other 362 days of the year in turn.
CREATE TEMPORARY TABLE bench_visit (
  i int NOT NULL PRIMARY KEY,
  vstdate date NOT NULL,
  vn varchar(13) NOT NULL
) ENGINE=InnoDB;
INSERT INTO bench_visit (i, vstdate, vn)
SELECT seq, d, concat(date_format(d, '%y%m%d'), lpad(seq, 6, '0'))
FROM (SELECT seq,
             CASE WHEN seq <= 5000 THEN DATE '2025-09-30'
                  WHEN seq <= 7500 THEN DATE '2025-09-29'
                  WHEN seq <= 8500 THEN DATE '2025-09-28'
                  ELSE DATE '2025-01-01' + INTERVAL (((seq - 8501) % 362) + if((seq - 8501) % 362 >= 270, 3, 0)) DAY
             END AS d
      FROM seq_1_to_500000) v;

INSERT INTO ovst (hos_guid, vn, hn, an, vstdate, vsttime, doctor, hospmain, pttype, spclty, main_dep, cur_dep, staff)
SELECT concat('{', lpad(hex(i), 36, '0'), '}'), vn, lpad(1 + (i * 7919) % 200000, 9, '0'),
       if(i % 100 = 0, concat('B', lpad(i, 8, '0')), NULL), vstdate, sec_to_time(28800 + (i * 37) % 36000),
       '0001', '10669', '10', if(i % 3 = 0, '02', '01'), '010', '011', 'bench'
FROM bench_visit;

-- Rights still waiting for their code on the searched days; about half closed elsewhere.
INSERT INTO visit_pttype (vn, pttype, hospmain, pttypeno, auth_code)
SELECT vn, '10', '10669', concat('3', lpad(i, 12, '0')),
       if(i > 8500 AND i % 2 = 0, concat('EP', lpad(i, 10, '0')), NULL)
FROM bench_visit;

INSERT INTO ovstdiag (vn, icd10, diagtype)
SELECT vn, if(i % 2 = 0, 'J069', 'I10'), '1' FROM bench_visit;

INSERT INTO an_stat (an, hn, ward, income, admdate, age_y, age_m, age_d, paid_money, rcpt_money)
SELECT o.an, o.hn, '01', 1500, 3, 40, 2, 1, 1500, 500 FROM ovst o WHERE o.an IS NOT NULL;
INSERT INTO ipt (an, hn, regdate, dchtype, dchstts, incharge_doctor, pttype, dw_hhc_list_id)
SELECT o.an, o.hn, o.vstdate, '01', '02', '0001', '10', NULL FROM ovst o WHERE o.an IS NOT NULL;
INSERT INTO iptadm (an, bedno, bedtype, roomno)
SELECT o.an, '1', '01', '101' FROM ovst o WHERE o.an IS NOT NULL;
INSERT INTO ipt_finance_status (an, finance_status)
SELECT o.an, '1' FROM ovst o WHERE o.an IS NOT NULL;

INSERT INTO patient_private_allow (hos_guid, hn, allow_datetime)
SELECT concat('{ppa', lpad(hex(seq), 33, '0'), '}'), lpad(seq, 9, '0'), '2025-01-01 08:00:00'
FROM seq_1_to_200000 WHERE seq % 10 = 0;

INSERT INTO opitemrece (hos_guid, vn, icode, qty, unitprice)
SELECT concat('{', lpad(hex(v.i * 10 + s.seq), 36, '0'), '}'), v.vn, if(s.seq % 2 = 0, '1000001', '1000002'),
       s.seq, if(s.seq % 2 = 0, 1.000, if(v.i % 4 = 0, 3.000, 2.500))
FROM bench_visit v JOIN seq_0_to_9 s;

DROP TEMPORARY TABLE bench_visit;
ANALYZE TABLE ovst, visit_pttype, patient, opitemrece, ovstdiag, patient_private_allow;
