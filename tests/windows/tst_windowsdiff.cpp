// The portable platform layer against the Win32 one run under Wine: the same operations on the same files
// must give the same values and leave the same bytes.

#include "AnsiCodePage.h"
#include "PortableProfile.h"

#include <QtTest>

namespace {

// One profile operation. The same Op runs through the portable function directly and is also
// encoded as one line for the Windows program, so both layers see identical input.
struct Op
{
    char kind; // 'R': read with text as the default; 'W': write text as the value
    QString section;
    QString key;
    QString text;
};

// The default "default" makes a missed key show up as that literal text in both result lists, so a
// miss is never confused with an empty value.
Op read(const QString& section, const QString& key, const QString& defaultValue = QStringLiteral("default"))
{
    return {'R', section, key, defaultValue};
}

// A write's result is recorded as "1" or "0" in both layers.
Op write(const QString& section, const QString& key, const QString& value)
{
    return {'W', section, key, value};
}

// Where Wine parts from Windows, the case says what Wine gives and what the portable layer gives instead.
struct WineDeparts
{
    // Printed through qInfo before a departing case is compared, so the log says why the expected
    // values differ.
    const char* why;
    QStringList wineResults; // empty: Wine reads as the portable layer does
    // What the portable layer must read; it is used only when wineResults is not empty.
    QStringList results;
    QByteArray wineAfter; // null: Wine leaves the bytes the portable layer leaves
    // The bytes the portable layer must leave; they are used only when wineAfter is not null.
    QByteArray after;
};

struct ProfileCase
{
    // The name keys m_portable and m_windows and tags the data row, so it must be unique: a
    // repeated name would append two cases' results to one Outcome.
    const char* name;
    // An empty literal is not null, so the "empty file" case writes a zero-byte file, while
    // QByteArray() writes none.
    QByteArray before; // null: no file
    QList<Op> ops;
    // When this is absent, both layers must agree exactly on every result and on the final bytes.
    std::optional<WineDeparts> departs = std::nullopt;
};

// Decodes a UTF-8 literal. For the emoji in codePageRuns this yields two UTF-16 units.
QString thai(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Little-endian UTF-16 with a byte-order mark, low byte first for each unit. For example, "S"
// becomes FF FE 53 00.
QByteArray utf16(const QString& text)
{
    QByteArray bytes("\xFF\xFE");
    for (const QChar c : text)
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return bytes;
}

// Called from initTestCase, profile_data and profile, and each call builds the list in the same
// order.
QList<ProfileCase> profileCases()
{
    const QString S = QStringLiteral("S");
    const QString k = QStringLiteral("k");
    // Wine loads the whole file and writes all of it back from what it parsed; Windows changes the file
    // where the key is and leaves every other byte (Wine's own conformance test of the profile functions
    // marks the lost bytes before the first section as a Wine fault).
    const char* rewrite = "Wine writes every line anew from what it parsed; Windows leaves the lines it does not "
                          "change as they were";
    // Explains the cases where only the edited line differs between the layers.
    const char* changedLine = "Wine writes the changed line anew; the portable layer changes only what follows "
                              "the \"=\"";
    // In a WineDeparts, {} for the bytes is a null array, so the bytes are still compared across
    // the layers. The "empty section and key names" case uses this and departs only in what it
    // reads.
    return {
        {"names in any case",
         "[Security]\r\nHost_HOSXP=db1\r\n",
         {read("SECURITY", "host_hosxp"), write("security", "HOST_HOSXP", "db2"), read("Security", "Host_hosxp")}},
        {"blanks around names and values",
         "[S]\r\n \t key  =   two  words \t\r\n",
         {read(S, "key"), write(S, "key", "new"), read(S, "key")},
         WineDeparts{changedLine, {}, {}, "[S]\r\nkey=new\r\n", "[S]\r\n \t key  =new\r\n"}},
        {"blanks inside the brackets",
         "[ S ]\r\nk=v\r\n",
         {read(S, k), write(S, k, "w"), write(S, "n", "x")},
         WineDeparts{rewrite, {}, {}, "[S]\r\nk=w\r\nn=x\r\n", "[ S ]\r\nk=w\r\nn=x\r\n"}},
        {"blanks around the asked names",
         "[S]\r\nk=v\r\n",
         {read(" S ", " k "), write(" S ", " k ", "w"), read(S, k)}},
        {"blanks around new names",
         "[S]\r\n",
         {write(" S ", " n ", "x"), write(" T ", " m ", "y"), read(S, "n"), read("T", "m")},
         WineDeparts{"Wine finds names without their blanks but makes new ones with their trailing blanks; the "
                     "portable layer makes them as it finds them",
                     {}, {}, "[S]\r\nn=x\r\n[T ]\r\nm =y\r\n", "[S]\r\nn=x\r\n[T]\r\nm=y\r\n"}},
        {"quotes",
         "[S]\r\na= \" a \" \r\nb='b'\r\nc=\"\"x\"\"\r\nd=\"e'\r\nf=\"\r\ng=''\r\nh=\"x\" y\r\n",
         {read(S, "a"), read(S, "b"), read(S, "c"), read(S, "d"), read(S, "f"), read(S, "g"), read(S, "h")}},
        {"values written as given",
         "[S]\r\n",
         {write(S, k, "\"q\""), read(S, k), write(S, "m", " padded "), read(S, "m")},
         WineDeparts{"Wine drops the blanks before a value it writes; the portable layer writes values unchanged",
                     {}, {}, "[S]\r\nk=\"q\"\r\nm=padded \r\n", "[S]\r\nk=\"q\"\r\nm= padded \r\n"}},
        {"duplicate sections",
         "[S]\r\nk=1\r\n[T]\r\nk=t\r\n[s]\r\nk=2\r\nm=3\r\n",
         {read(S, k), read(S, "m"), write(S, "m", "4"), write(S, k, "5")}},
        {"duplicate keys",
         "[S]\r\nk=1\r\nK=2\r\n",
         {read(S, k), write(S, k, "x"), read(S, k)}},
        {"missing final newline",
         "[S]\r\nk=v",
         {read(S, k), write(S, "n", "x")}},
        {"missing final newline, key changed",
         "[S]\r\nk=v",
         {write(S, k, "w")},
         WineDeparts{changedLine, {}, {}, "[S]\r\nk=w\r\n", "[S]\r\nk=w"}},
        {"header without newline",
         "[S]",
         {write(S, k, "v")}},
        {"CRLF line ends",
         "[S]\r\nk=v\r\nl=w\r\n",
         {read(S, "l"), write(S, "n", "x"), write("T", k, "y")}},
        {"LF line ends",
         "[S]\nk=v\nl=w\n",
         {read(S, "l"), write(S, "n", "x"), write("T", k, "y")},
         WineDeparts{rewrite, {}, {}, "[S]\r\nk=v\r\nl=w\r\nn=x\r\n[T]\r\nk=y\r\n",
                     "[S]\nk=v\nl=w\nn=x\n[T]\nk=y\n"}},
        {"CR line ends",
         "[S]\rk=v\r[T]\rm=w\r",
         {read(S, k), read("T", "m"), write(S, k, "x")},
         WineDeparts{rewrite, {}, {}, "[S]\r\nk=x\r\n[T]\r\nm=w\r\n", "[S]\rk=x\r[T]\rm=w\r"}},
        {"CR line ends after the last LF",
         "[S]\nk=v\rl=w\r",
         {read(S, k), read(S, "l")}},
        {"lone CR before an LF",
         "[S]\nk=v\rl=w\n",
         {read(S, k), read(S, "l"), write(S, "n", "x")},
         WineDeparts{rewrite, {}, {}, "[S]\r\nk=v\r\nl=w\r\nn=x\r\n", "[S]\nk=v\rl=w\nn=x\n"}},
        {"keys outside any section",
         "k=outside\r\n[S]\r\nx=1\r\n",
         {read(S, k), write(S, k, "in"), read(S, k)}},
        {"empty section and key names",
         "\r\nkey=no section\r\n[]\r\nkey=empty section\r\n[s]\r\n=no key\r\n[t]\r\n",
         {read(QString(), "key"), read("s", QString())},
         WineDeparts{"Wine counts the lines before the first section as the section \"\"; Windows finds \"\" only "
                     "in a \"[]\" header (Wine's own conformance test of the profile functions)",
                     {"no section", "no key"}, {"empty section", "no key"}, {}, {}}},
        {"empty values",
         "[S]\r\nk=\r\nb=   \r\n",
         {read(S, k), read(S, "b"), read(S, "none"), write(S, "n", QString()), write(S, k, QString())},
         WineDeparts{rewrite, {}, {}, "[S]\r\nk=\r\nb=\r\nn=\r\n", "[S]\r\nk=\r\nb=   \r\nn=\r\n"}},
        {"line without an equals sign",
         "[S]\r\nk\r\n",
         {read(S, k), write(S, k, "v"), read(S, k)},
         WineDeparts{"Wine takes a line without \"=\" for the key it names; for Windows such a line is no key "
                     "(Wine's own conformance test of the profile functions)",
                     {}, {}, "[S]\r\nk=v\r\n", "[S]\r\nk\r\nk=v\r\n"}},
        {"equals sign in the value",
         "[S]\r\nk=a=b\r\n",
         {read(S, k), write(S, k, "c=d")}},
        {"comments and blank lines",
         "; note\r\n\r\n[A]\r\na=1\r\n\r\n; about B\r\n[B]\r\nb=1\r\n",
         {write("A", "x", "2"), write("B", "b", "2"), write("C", "c", "3")},
         WineDeparts{rewrite, {}, {}, "; note\r\n[A]\r\na=1\r\n; about B\r\nx=2\r\n[B]\r\nb=2\r\n[C]\r\nc=3\r\n",
                     "; note\r\n\r\n[A]\r\na=1\r\n\r\n; about B\r\nx=2\r\n[B]\r\nb=2\r\n[C]\r\nc=3\r\n"}},
        {"header followed by text",
         "[S] ; the settings\r\nk=v\r\n",
         {read(S, k), write(S, k, "w")},
         WineDeparts{rewrite, {}, {}, "[S]\r\nk=w\r\n", "[S] ; the settings\r\nk=w\r\n"}},
        {"no file",
         QByteArray(),
         {read(S, k), write(S, k, "v"), write(S, "e", QString()), write("T", "a", "b"), read(S, "e", "d")}},
        {"empty file",
         "",
         {write(S, k, "v")}},
        {"Thai in windows-874",
         "[\xA4\xE8\xD2]\r\n\xA4\xE8\xD2=x\xA4\xE8\xD2\r\n",
         {read(thai("ค่า"), thai("ค่า")), write(thai("ค่า"), thai("ค่า"), thai("ใหม่")), read(thai("ค่า"), thai("ค่า"))}},
        {"UTF-16",
         utf16(QStringLiteral("[S]\r\nk=") + thai("ค่า") + QStringLiteral("\r\n")),
         {read(S, k), write(S, k, thai("ใหม่")), write(S, "n", "x")}},
        {"long value",
         "[S]\r\nk=" + QByteArray(5000, 'v') + "\r\n",
         {read(S, k), write(S, "n", QString(3000, QLatin1Char('w'))), read(S, "n")}},
    };
}

// Four uppercase hex digits per UTF-16 unit, for example "k" becomes "006B". Empty text becomes
// "-" because fields are split on blanks, and an empty field would vanish and shift the ones after
// it.
QString hexUnits(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("-");
    QString hex;
    for (const QChar c : text)
        hex += QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    return hex;
}

// Two uppercase hex digits per byte, for example byte 0x0A becomes "0A", with "-" for no bytes.
// This is the form the Windows program returns for its A operations.
QString hexBytes(const QByteArray& bytes)
{
    return bytes.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(bytes.toHex().toUpper());
}

// For example, /tmp/d/windows/0.ini becomes Z:\tmp\d\windows\0.ini.
QString windowsPath(const QString& path)
{
    // Wine's drive Z: is the root of the file system.
    return QStringLiteral("Z:") + QString(path).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// Returns the whole file, or an empty array if it cannot be opened. Callers check QFile::exists
// first so that a missing file is recorded as null.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Null bytes leave no file, which is how a case starts without one. WriteOnly truncates an
// existing file. Any failure aborts the whole run, since every later comparison would rest on a
// wrong starting file.
void putFile(const QString& path, const QByteArray& bytes)
{
    if (bytes.isNull())
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// What one case's operations produced in one layer: one result per operation, in order, then the
// file as it was left.
struct Outcome
{
    QStringList results;
    QByteArray after; // null: no file
};

} // namespace

// QtTest runs the slots in declaration order. initTestCase stores every profile outcome before
// profile compares them row by row, and codePageRuns must fill its lists before codePage reads
// them.
class TestWindowsDiff : public QObject
{
    Q_OBJECT

private:
    // Holds the portable/ and windows/ copies of every case file, along with the ops and results
    // files.
    QTemporaryDir m_dir;
    // Both hashes are keyed by case name and filled only in initTestCase.
    QHash<QByteArray, Outcome> m_portable;
    QHash<QByteArray, Outcome> m_windows;
    // The three lists are parallel: the same index holds the Windows result, the portable result
    // and a label for one conversion.
    QStringList m_codePageWindows;
    QStringList m_codePagePortable;
    QStringList m_codePageWhat;

    // Runs the operations file through the Windows program under Wine; one result line for each.
    QStringList runOnWindows(const QStringList& ops, const QString& name)
    {
        // The file names come from the name argument, so the profile run and the codepage run keep
        // separate files.
        const QString opsPath = m_dir.filePath(name + QStringLiteral(".ops"));
        const QString resultsPath = m_dir.filePath(name + QStringLiteral(".results"));
        // toLatin1 loses nothing because every field is a letter, hex digits or "-".
        putFile(opsPath, ops.join(QLatin1Char('\n')).toLatin1() + '\n');
        QProcess wine;
        // Wine's output and the program's output go straight to the test log.
        wine.setProcessChannelMode(QProcess::ForwardedChannels);
        // The script receives the prefix, the program and both file paths, with the paths in
        // Windows form.
        wine.start(QStringLiteral(WINE_RUN_SCRIPT),
                   {QStringLiteral(WINE_PREFIX), QStringLiteral(WIN_PROFILE_OPS_EXE), windowsPath(opsPath),
                    windowsPath(resultsPath)});
        // Allows two minutes. A timeout, a crash or a nonzero exit aborts the run.
        if (!wine.waitForFinished(120000) || wine.exitStatus() != QProcess::NormalExit || wine.exitCode() != 0)
            qFatal("the Windows program did not run: %s", qPrintable(wine.errorString()));
        QStringList results = QString::fromLatin1(fileBytes(resultsPath)).split(QLatin1Char('\n'));
        // The final newline leaves an empty last element. For example, "1\n0\n" splits into three
        // parts, and after this step two remain.
        if (!results.isEmpty() && results.last().isEmpty())
            results.removeLast();
        // Results are matched to operations by position only, so a count mismatch aborts instead
        // of pairing wrong values.
        if (results.size() != ops.size())
            qFatal("%lld results for %lld operations", qlonglong(results.size()), qlonglong(ops.size()));
        return results;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Each layer works on its own copy of every case file, so neither sees the other's writes.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("portable")));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("windows")));

        // Every case's operations go to Wine in one run: a start of Wine costs far more than the operations.
        QStringList ops;
        const QList<ProfileCase> cases = profileCases();
        for (qsizetype i = 0; i < cases.size(); ++i) {
            const ProfileCase& c = cases.at(i);
            // Files are named by case index, so the same index must be rebuilt when Windows reads
            // back the file.
            const QString portablePath = m_dir.filePath(QStringLiteral("portable/%1.ini").arg(i));
            const QString windowsFile = m_dir.filePath(QStringLiteral("windows/%1.ini").arg(i));
            putFile(portablePath, c.before);
            putFile(windowsFile, c.before);

            // operator[] creates the Outcome on first use.
            Outcome& portable = m_portable[c.name];
            // Portable operations run immediately and in order, while the Windows ones are only
            // queued.
            for (const Op& op : c.ops) {
                if (op.kind == 'R') {
                    portable.results << portableGetProfileString(portablePath, op.section, op.key, op.text);
                } else {
                    portable.results << (portableWriteProfileString(portablePath, op.section, op.key, op.text)
                                             ? QStringLiteral("1")
                                             : QStringLiteral("0"));
                }
                // For example, read(S, k) becomes "R <path hex> 0053 006B
                // 00640065006600610075006C0074".
                ops << QStringLiteral("%1 %2 %3 %4 %5")
                           .arg(QString(QChar::fromLatin1(op.kind)), hexUnits(windowsPath(windowsFile)), hexUnits(op.section),
                                hexUnits(op.key), hexUnits(op.text));
            }
            // Read after all of the case's operations. A missing file is recorded as null, which
            // is different from an empty one.
            portable.after = QFile::exists(portablePath) ? fileBytes(portablePath) : QByteArray();
        }
        // This single Wine run must have finished before any Windows file is read below.
        const QStringList results = runOnWindows(ops, QStringLiteral("profile"));
        // Walks the results in the order they were queued: case by case, and within each case
        // operation by operation.
        qsizetype next = 0;
        for (qsizetype i = 0; i < cases.size(); ++i) {
            const ProfileCase& c = cases.at(i);
            Outcome& windows = m_windows[c.name];
            for (const Op& op : c.ops) {
                const QString& result = results.at(next++);
                // A write's result is already "1" or "0" and is kept as it is.
                if (op.kind == 'W') {
                    windows.results << result;
                    continue;
                }
                QString text;
                // Turns the hex back into text, for example "0077" becomes "w". "-" gives empty
                // text, and a trailing partial group of fewer than four digits is ignored.
                for (qsizetype u = 0; result != QLatin1String("-") && u + 4 <= result.size(); u += 4)
                    text.append(QChar(char16_t(result.mid(u, 4).toUShort(nullptr, 16))));
                windows.results << text;
            }
            const QString windowsFile = m_dir.filePath(QStringLiteral("windows/%1.ini").arg(i));
            // The same path as in the first loop, read now that Wine has finished.
            windows.after = QFile::exists(windowsFile) ? fileBytes(windowsFile) : QByteArray();
        }
    }

    void codePageRuns()
    {
        // Every single byte to text, and text to bytes: all of the Thai block, and characters the code page
        // lacks.
        QStringList ops;
        // Covers byte 0 as well, sent as "00".
        for (int b = 0; b < 256; ++b) {
            const QByteArray byte(1, char(b));
            ops << QStringLiteral("U ") + hexBytes(byte);
            // Stored in the same hex form the Windows program returns, so the two can be compared
            // as plain strings.
            m_codePagePortable << hexUnits(fromAnsi(byte));
            // Labels such as "byte 0a", with two lowercase hex digits.
            m_codePageWhat << QStringLiteral("byte %1").arg(b, 2, 16, QLatin1Char('0'));
        }
        QStringList texts;
        // 128 single units, from 0x0E00 up to 0x0E7F.
        for (char16_t c = 0x0E00; c < 0x0E80; ++c)
            texts << QString(QChar(c));
        // The empty text goes as "-" and must come back as "-". The emoji is two UTF-16 units, and
        // 0xD800 is an unpaired high surrogate.
        texts << thai("ค่า") << QStringLiteral("host=db1") << QString() << QString(QChar(0x20AC))
              << QString(QChar(0x00E9)) << QString(QChar(0x00A0)) << QString(QChar(0x4E2D)) << thai("😀")
              << QString(QChar(0xFFFD)) << QString(QChar(0xD800));
        for (const QString& text : texts) {
            ops << QStringLiteral("A ") + hexUnits(text);
            m_codePagePortable << hexBytes(toAnsi(text));
            m_codePageWhat << QStringLiteral("text %1").arg(hexUnits(text));
        }
        // The ops were queued in the same order as the two lists, so index i of all three lists
        // refers to one conversion.
        m_codePageWindows = runOnWindows(ops, QStringLiteral("codepage"));
        QCOMPARE(m_codePageWindows.size(), m_codePagePortable.size());
    }

    void codePage()
    {
        // Collects every difference instead of stopping at the first, so one failure lists all of
        // them.
        QStringList differences;
        for (qsizetype i = 0; i < m_codePageWhat.size(); ++i) {
            if (m_codePagePortable.at(i) != m_codePageWindows.at(i))
                differences << QStringLiteral("%1: portable %2, Windows %3")
                                   .arg(m_codePageWhat.at(i), m_codePagePortable.at(i), m_codePageWindows.at(i));
        }
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
    }

    void profile_data()
    {
        QTest::addColumn<QByteArray>("name");
        // The case name serves both as the row tag and as the row's data.
        for (const ProfileCase& c : profileCases())
            QTest::newRow(c.name) << QByteArray(c.name);
    }

    void profile()
    {
        QFETCH(QByteArray, name);
        // value() gives an empty Outcome for a name that was never stored.
        const Outcome& portable = m_portable.value(name);
        const Outcome& windows = m_windows.value(name);
        std::optional<WineDeparts> departs;
        // Finds the departure by name. If a name were repeated, the last match would win.
        for (const ProfileCase& c : profileCases()) {
            if (name == c.name)
                departs = c.departs;
        }
        if (!departs) {
            QCOMPARE(portable.results, windows.results);
            QCOMPARE(portable.after, windows.after);
            return;
        }
        qInfo("Wine departs: %s", departs->why);
        // With empty wineResults the reads must agree. Otherwise each layer is checked against its
        // own list: in "empty section and key names", Wine must read "no section" and the portable
        // layer "empty section".
        if (departs->wineResults.isEmpty()) {
            QCOMPARE(portable.results, windows.results);
        } else {
            QCOMPARE(windows.results, departs->wineResults);
            QCOMPARE(portable.results, departs->results);
        }
        // A null wineAfter means the bytes must agree. Otherwise each layer is checked against its
        // own bytes.
        if (departs->wineAfter.isNull()) {
            QCOMPARE(portable.after, windows.after);
        } else {
            QCOMPARE(windows.after, departs->wineAfter);
            QCOMPARE(portable.after, departs->after);
        }
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestWindowsDiff)
#include "tst_windowsdiff.moc"
