/*
 * Tests IniFile's reading and writing of sections and keys against exact file bytes. fileWith
 * writes given bytes to a new numbered file (a null array writes no file) and contents reads a
 * file back. The data-driven tests compare either the string read or the whole file after a write.
 * The rows fix the rules: names match regardless of case and surrounding blanks, the first
 * duplicate wins, CR, LF and CRLF all end lines, and UTF-16 with a byte order mark and windows-874
 * bytes are both decoded. On a write only the key's line or the end of its section changes, and
 * the file's line ends and encoding are kept.
 */
#include "Errors.h"
#include "IniFile.h"

#include <QtTest>

namespace {

// "ค่า" in windows-874.
const QByteArray thaiAnsi("\xA4\xE8\xD2");
const QString thai = QString::fromUtf8("ค่า");

QByteArray utf16(const QString& text)
{
    // Little-endian UTF-16 with an FF FE byte order mark: each QChar gives its low byte then its
    // high byte, so 'k' (0x006B) becomes 6B 00.
    QByteArray bytes("\xFF\xFE");
    for (const QChar c : text)
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return bytes;
}

} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_files = 0;

    QString fileWith(const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("f%1.ini").arg(++m_files));
        // A null array leaves no file, so "first write creates the file" starts from nothing; an
        // empty but non-null array creates an empty file.
        if (!bytes.isNull()) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                qFatal("cannot write the test file");
        }
        return path;
    }

    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        // A missing or unreadable file reads as an empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void read_data()
    {
        // Each row gives the file bytes, the section and key asked for, whether ReadValue finds
        // the key, and the expected ReadString result, where "default" is what a missing key
        // returns.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("expected");

        QTest::newRow("names in any case") << QByteArray("[Security]\r\nHost_HOSXP=db1\r\n") << "SECURITY"
                                           << "host_hosxp" << true << "db1";
        QTest::newRow("blanks around name and value")
            << QByteArray("[S]\n \t key  =   two  words \t\n") << "S" << "key" << true << "two  words";
        QTest::newRow("blanks inside the brackets") << QByteArray("[ S ]\nk=v\n") << "S" << "k" << true << "v";
        QTest::newRow("blanks around the asked names") << QByteArray("[S]\nk=v\n") << " S " << " k " << true << "v";
        // The value is trimmed first, then one pair of matching quotes is removed, so the blanks
        // inside survive: k= " a " reads as " a ".
        QTest::newRow("double quotes") << QByteArray("[S]\nk= \" a \" \n") << "S" << "k" << true << " a ";
        QTest::newRow("single quotes") << QByteArray("[S]\nk='a'\n") << "S" << "k" << true << "a";
        // Only the outer pair goes, so ""a"" reads as "a" with its inner quotes.
        QTest::newRow("one pair of quotes only") << QByteArray("[S]\nk=\"\"a\"\"\n") << "S" << "k" << true << "\"a\"";
        QTest::newRow("unmatched quote") << QByteArray("[S]\nk=\"a'\n") << "S" << "k" << true << "\"a'";
        QTest::newRow("lone quote") << QByteArray("[S]\nk=\"\n") << "S" << "k" << true << "\"";
        QTest::newRow("empty quotes") << QByteArray("[S]\nk=''\n") << "S" << "k" << true << "";
        QTest::newRow("equals sign in value") << QByteArray("[S]\nk=a=b\n") << "S" << "k" << true << "a=b";
        QTest::newRow("duplicate keys: first wins") << QByteArray("[S]\nk=1\nK=2\n") << "S" << "k" << true << "1";
        QTest::newRow("duplicate sections: first wins")
            << QByteArray("[S]\nk=1\n[T]\nk=t\n[s]\nk=2\n") << "S" << "k" << true << "1";
        // The lookup uses only the first section named S, so a key that only a later [S] holds is
        // not found.
        QTest::newRow("key only in a later duplicate section")
            << QByteArray("[S]\na=1\n[S]\nk=2\n") << "S" << "k" << false << "default";
        QTest::newRow("missing final newline") << QByteArray("[S]\r\nk=v") << "S" << "k" << true << "v";
        QTest::newRow("CRLF") << QByteArray("[S]\r\nk=v\r\nl=w\r\n") << "S" << "l" << true << "w";
        QTest::newRow("CR line ends") << QByteArray("[S]\rk=v\r[T]\rl=w\r") << "T" << "l" << true << "w";
        // A lone CR ends a line even in a file that otherwise ends lines with LF.
        QTest::newRow("lone CR among LF line ends") << QByteArray("[S]\nk=v\rl=w\n") << "S" << "l" << true << "w";
        QTest::newRow("key outside any section")
            << QByteArray("k=outside\n[S]\nx=1\n") << "S" << "k" << false << "default";
        QTest::newRow("key of another section") << QByteArray("[T]\nk=1\n[S]\n") << "S" << "k" << false << "default";
        QTest::newRow("line without equals sign") << QByteArray("[S]\nk\n") << "S" << "k" << false << "default";
        QTest::newRow("empty value") << QByteArray("[S]\nk=\n") << "S" << "k" << true << "";
        QTest::newRow("blank value") << QByteArray("[S]\nk=   \r\n") << "S" << "k" << true << "";
        QTest::newRow("missing key") << QByteArray("[S]\na=1\n") << "S" << "k" << false << "default";
        QTest::newRow("missing section") << QByteArray("[T]\nk=1\n") << "S" << "k" << false << "default";
        QTest::newRow("empty file") << QByteArray("") << "S" << "k" << false << "default";
        QTest::newRow("UTF-16 byte order mark")
            << utf16(QStringLiteral("[S]\r\nk=") + thai + QStringLiteral("\r\n")) << "S" << "k" << true << thai;
        // Without a byte order mark the bytes are decoded as windows-874, for the section and key
        // names as well as the value.
        QTest::newRow("Thai in windows-874")
            << QByteArray("[") + thaiAnsi + "]\r\n" + thaiAnsi + "=x" + thaiAnsi + "\r\n" << thai << thai << true
            << QStringLiteral("x") + thai;
    }

    void read()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(bool, present);
        QFETCH(QString, expected);

        const IniFile ini(fileWith(file));
        QCOMPARE(ini.ReadString(section, key, QStringLiteral("default")), expected);
        // ReadValue tells an absent key from an empty one: "empty value" is present with "", while
        // "line without equals sign" is absent.
        QCOMPARE(ini.ReadValue(section, key).has_value(), present);
    }

    void missingFileGivesDefaults()
    {
        const IniFile ini(m_dir.filePath(QStringLiteral("none.ini")));
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
        QVERIFY(!ini.ReadValue(QStringLiteral("S"), QStringLiteral("k")).has_value());
        QCOMPARE(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("k"), 3306), 3306);
        // Reading never creates the file.
        QVERIFY(!QFile::exists(ini.fileName()));
    }

    void defaultLosesTrailingSpaces()
    {
        const IniFile ini(fileWith("[S]\n"));
        // The default loses its trailing blanks but keeps the leading ones: " d  " comes back as "
        // d".
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral(" d  ")),
                 QStringLiteral(" d"));
    }

    void everyReadSeesTheFile()
    {
        const QString path = fileWith("[S]\nk=1\n");
        const IniFile ini(path);
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()), QStringLiteral("1"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[S]\nk=2\n");
        file.close();
        // Nothing is cached; each read opens the file again, so a change made behind the IniFile's
        // back shows on the next read.
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()), QStringLiteral("2"));
    }

    void write_data()
    {
        // Each row gives the file before the write (null meaning no file), the section, key and
        // value written, and the exact bytes expected after.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        QTest::newRow("first write creates the file")
            << QByteArray() << "S" << "k" << "v" << QByteArray("[S]\r\nk=v\r\n");
        QTest::newRow("empty file") << QByteArray("") << "S" << "k" << "v" << QByteArray("[S]\r\nk=v\r\n");
        QTest::newRow("header without newline") << QByteArray("[S]") << "S" << "k" << "v"
                                                << QByteArray("[S]\r\nk=v\r\n");
        // Only the matching line changes: its indentation and the key's own spelling stay, and
        // everything after '=' becomes the value with no space, so "  Key = old " becomes "  Key
        // =new". The comment line and the other key keep every byte.
        QTest::newRow("changed in place, other lines kept")
            << QByteArray("; note\r\n[S]\r\n  Key = old \r\nother = 1 \r\n") << "s" << "KEY" << "new"
            << QByteArray("; note\r\n[S]\r\n  Key =new\r\nother = 1 \r\n");
        // The new key goes after the section's last non-blank line, so the blank line stays in
        // front of [B].
        QTest::newRow("appended after the section's last line")
            << QByteArray("[A]\r\na=1\r\n\r\n[B]\r\nb=1\r\n") << "A" << "x" << "2"
            << QByteArray("[A]\r\na=1\r\nx=2\r\n\r\n[B]\r\nb=1\r\n");
        // A file ending in LF gets LF lines, and a newline is first added to the unterminated last
        // line.
        QTest::newRow("new section at the end, LF kept, final newline missing")
            << QByteArray("[A]\na=1") << "B" << "b" << "2" << QByteArray("[A]\na=1\n[B]\nb=2\n");
        QTest::newRow("appended to a last line without newline")
            << QByteArray("[A]\r\na=1") << "A" << "b" << "2" << QByteArray("[A]\r\na=1\r\nb=2\r\n");
        // Changing the last line in place adds no newline that was not there.
        QTest::newRow("changed last line without newline")
            << QByteArray("[A]\r\na=1") << "A" << "a" << "2" << QByteArray("[A]\r\na=2");
        // The new section uses CRLF, the end of the file's first line, even though the last lines
        // end in a lone CR.
        QTest::newRow("new section behind CR line ends")
            << QByteArray("[A]\r\na=1\r\nb=2\rc=3\r") << "B" << "x" << "1"
            << QByteArray("[A]\r\na=1\r\nb=2\rc=3\r[B]\r\nx=1\r\n");
        QTest::newRow("CR line ends kept") << QByteArray("[A]\ra=1\r[B]\rb=1\r") << "A" << "x" << "2"
                                           << QByteArray("[A]\ra=1\rx=2\r[B]\rb=1\r");
        QTest::newRow("duplicate keys: first changed")
            << QByteArray("[S]\nk=1\nk=2\n") << "S" << "k" << "9" << QByteArray("[S]\nk=9\nk=2\n");
        QTest::newRow("duplicate sections: first extended")
            << QByteArray("[S]\na=1\n[S]\nb=1\n") << "S" << "c" << "3" << QByteArray("[S]\na=1\nc=3\n[S]\nb=1\n");
        // A key that sits before any section belongs to no section, so [S] is appended.
        QTest::newRow("key outside any section untouched")
            << QByteArray("k=0\n") << "S" << "k" << "1" << QByteArray("k=0\n[S]\nk=1\n");
        QTest::newRow("empty value") << QByteArray("[S]\r\nk=old\r\n") << "S" << "k" << ""
                                     << QByteArray("[S]\r\nk=\r\n");
        // The value is written raw, with no trimming or quoting; the check in write() then reads
        // it back trimmed.
        QTest::newRow("value written unchanged") << QByteArray() << "S" << "k" << " \"a\" b "
                                                 << QByteArray("[S]\r\nk= \"a\" b \r\n");
        // Only the changed line is re-encoded; bytes that windows-874 cannot decode on other lines
        // stay as they were.
        QTest::newRow("bytes the code page lacks survive")
            << QByteArray("[S]\r\nx=\xDB\xFF\r\nk=1\r\n") << "S" << "k" << "2"
            << QByteArray("[S]\r\nx=\xDB\xFF\r\nk=2\r\n");
        QTest::newRow("Thai in windows-874")
            << QByteArray() << thai << thai << thai
            << QByteArray("[") + thaiAnsi + "]\r\n" + thaiAnsi + "=" + thaiAnsi + "\r\n";
        QTest::newRow("UTF-16 file stays UTF-16")
            << utf16(QStringLiteral("[S]\r\nk=1\r\n")) << "S" << "k" << thai
            << utf16(QStringLiteral("[S]\r\nk=") + thai + QStringLiteral("\r\n"));
        // The trailing odd byte stays last, after the new line, and the two-byte units before it
        // stay aligned.
        QTest::newRow("UTF-16 file of odd length keeps its units whole")
            << utf16(QStringLiteral("[S]\r\nk=1")) + "x" << "S" << "n" << "2"
            << utf16(QStringLiteral("[S]\r\nk=1\r\nn=2\r\n")) + "x";
        QTest::newRow("UTF-16 file gains a section")
            << utf16(QStringLiteral("[S]\nk=1")) << "T" << "k" << "2" << utf16(QStringLiteral("[S]\nk=1\n[T]\nk=2\n"));
    }

    void write()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);

        IniFile ini(fileWith(before));
        ini.WriteString(section, key, value);
        QCOMPARE(contents(ini.fileName()), after);
        // Every written value must read back as the value trimmed, the same rule the reads apply.
        QCOMPARE(ini.ReadString(section, key, QStringLiteral("default")), value.trimmed());
    }

    void refusedWriteNamesThePath()
    {
        const QString notAFolder = fileWith("plain file");
        // The path runs through a plain file, so it cannot be created.
        const QString path = notAFolder + QStringLiteral("/Brevola-WIN32.ini");
        IniFile ini(path);
        try {
            ini.WriteString(QStringLiteral("SECURITY"), QStringLiteral("host_hosxp"), QStringLiteral("x"));
            QFAIL("no error raised");
        } catch (const EIniFileException& e) {
            QCOMPARE(e.message(), QStringLiteral("Unable to write to ") + path);
        }
        // The failed write leaves the plain file's bytes untouched.
        QCOMPARE(contents(notAFolder), QByteArray("plain file"));
    }

    void readInteger_data()
    {
        // Decimal, negative, 0x hex and $ hex all parse, after the read has trimmed and unquoted
        // the value. Letters, an empty value, a missing key or a number beyond 32-bit signed range
        // (2147483648 is one above the largest) give the default 3306.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("expected");

        QTest::newRow("decimal") << QByteArray("[S]\nk=3307\n") << 3307;
        QTest::newRow("negative") << QByteArray("[S]\nk=-7\n") << -7;
        QTest::newRow("blanks trimmed by the read") << QByteArray("[S]\nk= 15 \n") << 15;
        QTest::newRow("0x hex") << QByteArray("[S]\nk=0x1F\n") << 31;
        QTest::newRow("dollar hex") << QByteArray("[S]\nk=$10\n") << 16;
        QTest::newRow("quoted") << QByteArray("[S]\nk=\"12\"\n") << 12;
        QTest::newRow("letters") << QByteArray("[S]\nk=abc\n") << 3306;
        QTest::newRow("empty value") << QByteArray("[S]\nk=\n") << 3306;
        QTest::newRow("above 32 bits") << QByteArray("[S]\nk=2147483648\n") << 3306;
        QTest::newRow("missing key") << QByteArray("[S]\n") << 3306;
    }

    void readInteger()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, expected);
        QCOMPARE(IniFile(fileWith(file)).ReadInteger(QStringLiteral("S"), QStringLiteral("k"), 3306), expected);
    }

    void writeInteger()
    {
        // The integer is written as its decimal text in a new CRLF file and reads back as the same
        // negative number.
        IniFile ini(fileWith(QByteArray()));
        ini.WriteInteger(QStringLiteral("S"), QStringLiteral("port"), -3306);
        QCOMPARE(contents(ini.fileName()), QByteArray("[S]\r\nport=-3306\r\n"));
        QCOMPARE(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("port"), 0), -3306);
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
