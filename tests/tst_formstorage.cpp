/*
 * Tests FormStorage and FormStateKeeper, which write a form's location, screen details and chosen
 * widget properties to the ini section named after the form, start_f, and read them back when the
 * form is shown. TestForm builds a small form with one or two storages and hands them to a keeper
 * as two lists, which the two-storage tests show to be the restore order and the save order. The
 * tests drive show, close and destruction, then read the ini through IniFile or as raw bytes.
 * MessageBox only records, so any message a storage raises is collected and compared instead of
 * blocking the run.
 */
#include "FormStorage.h"
#include "IniFile.h"
#include "MessageBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QtTest>

#include <memory>

namespace {

// A form shaped like the programs' own: the check box's toggled handler does the form's work,
// so a restored tick must reach it.
class TestForm : public QWidget
{
public:
    // OneStorage keeps only the tick; TwoStorages gives set_number to storage1 and both the tick
    // and set_number to storage2, so the order of the two storages matters.
    enum class Layout { OneStorage, TwoStorages };

    TestForm(const QString& iniFileName, Layout layout)
    {
        setObjectName(QStringLiteral("start_f"));
        resize(300, 120);
        cxCheckBox1 = new QCheckBox(this);
        cxCheckBox1->setObjectName(QStringLiteral("cxCheckBox1"));
        set_number = new QLineEdit(QStringLiteral("15"), this);
        set_number->setObjectName(QStringLiteral("set_number"));
        cxLabel_number = new QLabel(QStringLiteral("0"), this);
        // The label copies set_number only when the box becomes ticked, so its text shows which
        // number was present at the moment the tick was restored.
        connect(cxCheckBox1, &QCheckBox::toggled, this, [this](bool ticked) {
            if (ticked)
                cxLabel_number->setText(set_number->text());
        });

        if (layout == Layout::OneStorage) {
            storage1 = std::make_unique<FormStorage>(this, iniFileName, true,
                                                     QList{StoredProperty::checked(cxCheckBox1)});
            keeper = std::make_unique<FormStateKeeper>(this, QList{storage1.get()}, QList{storage1.get()});
        } else {
            storage1 = std::make_unique<FormStorage>(this, iniFileName, true, QList{StoredProperty::text(set_number)});
            storage2 = std::make_unique<FormStorage>(
                this, iniFileName, false,
                QList{StoredProperty::checked(cxCheckBox1), StoredProperty::text(set_number)});
            // Restoring storage2 first ticks the box while set_number still holds 15, so the label
            // gets 15 before the number becomes 30. Saving storage1 first puts the location keys
            // and set_number_Text ahead of cxCheckBox1_Checked.
            keeper = std::make_unique<FormStateKeeper>(this, QList{storage2.get(), storage1.get()},
                                                       QList{storage1.get(), storage2.get()});
        }
    }

    QCheckBox* cxCheckBox1;
    QLineEdit* set_number;
    QLabel* cxLabel_number;
    // Filled on the first show only, with whether the box was already ticked when the form's own
    // show handling ran; empty before that.
    std::optional<bool> tickSeenByShowHandler;
    // Lets a test make close() fail, to check when saving happens instead.
    bool refuseClose = false;

    std::unique_ptr<FormStorage> storage1;
    std::unique_ptr<FormStorage> storage2;
    std::unique_ptr<FormStateKeeper> keeper;

protected:
    void showEvent(QShowEvent*) override
    {
        // positionAndTickRoundTrip expects true here, so the stored tick must be restored before
        // this handler sees the show.
        if (!tickSeenByShowHandler)
            tickSeenByShowHandler = cxCheckBox1->isChecked();
    }

    void closeEvent(QCloseEvent* event) override
    {
        // An ignored close event makes QWidget::close() return false and leaves the form visible.
        if (refuseClose)
            event->ignore();
        else
            event->accept();
    }
};

int pixelsPerInch()
{
    // The primary screen's logical DPI rounded to an integer, the form in which the PixelsPerInch
    // key is compared.
    return qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch());
}

QString desktopSuffix()
{
    // The suffix on the desktop-size keys, e.g. "(1920x1080)" for a 1920 by 1080 virtual desktop.
    const QSize desktop = QGuiApplication::primaryScreen()->virtualGeometry().size();
    return QStringLiteral("(%1x%2)").arg(desktop.width()).arg(desktop.height());
}

QStringList keysInOrder(const QString& path)
{
    // Key names in file order, read as raw bytes. A line gives the text before its first '=' only
    // when that '=' is not the first character, so section headers and blank lines are skipped. A
    // file that cannot be opened gives an empty list.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList keys;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            keys << QString::fromLatin1(line.left(equals));
    }
    return keys;
}

} // namespace

class TestFormStorage : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_files = 0;

    // form1.ini, form2.ini and so on: each call gives a fresh file, so no test restores another's
    // state.
    QString newIniPath() { return m_dir.filePath(QStringLiteral("form%1.ini").arg(++m_files)); }

    static QString value(const QString& path, const QString& key)
    {
        // "<missing>" tells an absent key apart from one saved with an empty value.
        return IniFile(path).ReadString(QStringLiteral("start_f"), key, QStringLiteral("<missing>"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Recording instead of showing keeps a modal box from blocking the run and lets
        // unwritableFileIgnored assert that nothing was shown.
        MessageBox::setRecordOnly(true);
    }

    void init() { MessageBox::clearShown(); }

    void positionAndTickRoundTrip()
    {
        const QString path = newIniPath();
        auto form = std::make_unique<TestForm>(path, TestForm::Layout::OneStorage);
        form->move(123, 77);
        form->cxCheckBox1->setChecked(true);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The window system may place the frame only after the window is exposed, so the position
        // is polled.
        QTRY_COMPARE(form->frameGeometry().topLeft(), QPoint(123, 77));
        const QRect frame = form->frameGeometry();
        QVERIFY(form->close());

        // NormPos holds the frame's left, top, right and bottom, with right = left + width; e.g. a
        // 300 by 150 frame at 123,77 gives "123,77,423,227".
        const QString normPos = QStringLiteral("123,77,%1,%2").arg(123 + frame.width()).arg(77 + frame.height());
        QCOMPARE(value(path, QStringLiteral("FormVersion")), QStringLiteral("0"));
        QCOMPARE(value(path, QStringLiteral("Flags")), QStringLiteral("0"));
        QCOMPARE(value(path, QStringLiteral("PixelsPerInch")), QString::number(pixelsPerInch()));
        QCOMPARE(value(path, QStringLiteral("NormPos")), normPos);
        // The location is stored twice, under the plain key and under the key carrying the desktop
        // size.
        QCOMPARE(value(path, QStringLiteral("NormPos") + desktopSuffix()), normPos);
        QCOMPARE(value(path, QStringLiteral("MinMaxPos")), value(path, QStringLiteral("MinMaxPos") + desktopSuffix()));
        QCOMPARE(value(path, QStringLiteral("cxCheckBox1_Checked")), QStringLiteral("TRUE"));

        // Saved at the close, so going away later writes nothing more.
        form->cxCheckBox1->setChecked(false);
        // The form was saved when it closed, so destroying it now writes nothing and the untick is
        // lost.
        form.reset();
        QCOMPARE(value(path, QStringLiteral("cxCheckBox1_Checked")), QStringLiteral("TRUE"));

        TestForm again(path, TestForm::Layout::OneStorage);
        // Restoring moves the form back to 123,77 but keeps this new size, and the tick is back
        // before showEvent runs.
        again.resize(350, 140);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QTRY_COMPARE(again.frameGeometry().topLeft(), QPoint(123, 77));
        QCOMPARE(again.size(), QSize(350, 140));
        QVERIFY(again.cxCheckBox1->isChecked());
        QCOMPARE(again.tickSeenByShowHandler, std::optional<bool>(true));
    }

    void twoStoragesRestoreTickBeforeNumber()
    {
        const QString path = newIniPath();
        IniFile ini(path);
        ini.WriteString(QStringLiteral("start_f"), QStringLiteral("set_number_Text"), QStringLiteral("30"));
        ini.WriteString(QStringLiteral("start_f"), QStringLiteral("cxCheckBox1_Checked"), QStringLiteral("TRUE"));

        TestForm form(path, TestForm::Layout::TwoStorages);
        form.show();
        QVERIFY(form.cxCheckBox1->isChecked());
        // The label got 15, not 30, because the tick was restored before the number.
        QCOMPARE(form.cxLabel_number->text(), QStringLiteral("15"));
        QCOMPARE(form.set_number->text(), QStringLiteral("30"));

        // Restored once only: a later show keeps what the user changed.
        form.cxCheckBox1->setChecked(false);
        // A hide and show cycle does not restore again.
        form.hide();
        form.show();
        QVERIFY(!form.cxCheckBox1->isChecked());
    }

    void twoStoragesSaveLocationFirst()
    {
        const QString path = newIniPath();
        TestForm form(path, TestForm::Layout::TwoStorages);
        form.show();
        form.set_number->setText(QStringLiteral("7"));
        form.cxCheckBox1->setChecked(true);
        QVERIFY(form.close());

        // Location keys come first, each desktop-size key just before its plain one;
        // set_number_Text is written once and then only changed in place by the second storage.
        const QString size = desktopSuffix();
        QCOMPARE(keysInOrder(path), (QStringList{"FormVersion", "Flags", "PixelsPerInch", "MinMaxPos" + size,
                                                 "MinMaxPos", "NormPos" + size, "NormPos", "set_number_Text",
                                                 "cxCheckBox1_Checked"}));
        QCOMPARE(value(path, QStringLiteral("set_number_Text")), QStringLiteral("7"));
        QCOMPARE(value(path, QStringLiteral("cxCheckBox1_Checked")), QStringLiteral("TRUE"));
    }

    void booleanReading_data()
    {
        // Any case of TRUE/Yes/y gives ticked and FALSE/No/n gives unticked; any nonzero number,
        // including negative and $ hex, ticks and zero unticks. Other text, "T" and empty
        // included, leaves the box as it was, which is why those rows have before equal to after.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("after");

        QTest::newRow("TRUE") << "TRUE" << false << true;
        QTest::newRow("true") << "true" << false << true;
        QTest::newRow("Yes") << "Yes" << false << true;
        QTest::newRow("y") << "y" << false << true;
        QTest::newRow("FALSE") << "FALSE" << true << false;
        QTest::newRow("No") << "No" << true << false;
        QTest::newRow("n") << "n" << true << false;
        QTest::newRow("whole number") << "2" << false << true;
        QTest::newRow("negative number") << "-1" << false << true;
        QTest::newRow("hex number") << "$10" << false << true;
        QTest::newRow("zero") << "0" << true << false;
        QTest::newRow("other text skipped, ticked") << "T" << true << true;
        QTest::newRow("other text skipped, unticked") << "maybe" << false << false;
        QTest::newRow("empty skipped") << "" << true << true;
    }

    void booleanReading()
    {
        QFETCH(QString, stored);
        QFETCH(bool, before);
        QFETCH(bool, after);

        const QString path = newIniPath();
        IniFile(path).WriteString(QStringLiteral("start_f"), QStringLiteral("cxCheckBox1_Checked"), stored);
        TestForm form(path, TestForm::Layout::OneStorage);
        form.cxCheckBox1->setChecked(before);
        QSignalSpy toggled(form.cxCheckBox1, &QCheckBox::toggled);
        // restore is called without a show. The toggled count proves that a change emits exactly
        // one signal and that an unchanged tick emits none.
        form.storage1->restore();
        QCOMPARE(form.cxCheckBox1->isChecked(), after);
        QCOMPARE(toggled.count(), before == after ? 0 : 1);
    }

    void location_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QPoint>("expected");

        // Every row that should move the form carries the screen's own PixelsPerInch; without it,
        // or with a different or unreadable value, the form stays put.
        const QByteArray ppi = "PixelsPerInch=" + QByteArray::number(pixelsPerInch()) + "\n";
        const QByteArray sized = "NormPos" + desktopSuffix().toLatin1();
        const QPoint untouched(40, 50);
        // The saved left sits 100 pixels inside the desktop's right edge. The form keeps its own
        // 300-pixel width, so its bottom-right corner lies off every screen and no move happens.
        const int offRight = QGuiApplication::primaryScreen()->virtualGeometry().right() - 100;

        // The saved right and bottom of 900 are ignored: only the position is taken, and the size
        // below stays 300 by 200.
        QTest::newRow("saved location, own size kept") << "[start_f]\n" + ppi + "NormPos=100,60,900,900\n"
                                                       << QPoint(100, 60);
        QTest::newRow("desktop-size key first")
            << "[start_f]\n" + ppi + "NormPos=100,60,400,260\n" + sized + "=150,70,450,270\n" << QPoint(150, 70);
        QTest::newRow("no PixelsPerInch saved") << QByteArray("[start_f]\nNormPos=100,60,400,260\n") << untouched;
        QTest::newRow("unreadable PixelsPerInch") << QByteArray("[start_f]\nPixelsPerInch=abc\nNormPos=100,60,400,260\n") << untouched;
        // An unreadable left keeps the form's own 40 while the readable top 90 is still applied.
        QTest::newRow("unreadable left keeps its own") << "[start_f]\n" + ppi + "NormPos=abc,90\n" << QPoint(40, 90);
        QTest::newRow("other PixelsPerInch") << "[start_f]\nPixelsPerInch=" + QByteArray::number(pixelsPerInch() * 2)
                                                    + "\nNormPos=100,60,400,260\n"
                                             << untouched;
        QTest::newRow("top-left off every screen") << "[start_f]\n" + ppi + "NormPos=-400,-400,-100,-200\n"
                                                   << untouched;
        QTest::newRow("bottom-right off every screen")
            << "[start_f]\n" + ppi + "NormPos=" + QByteArray::number(offRight) + ",60,900,260\n" << untouched;
        // A desktop-size key that is present but empty is used in place of the plain key, so
        // nothing moves.
        QTest::newRow("empty desktop-size key wins") << "[start_f]\n" + ppi + "NormPos=100,60,400,260\n" + sized + "=\n"
                                                     << untouched;
        QTest::newRow("no location saved") << QByteArray("[start_f]\nFormVersion=0\n") << untouched;
    }

    void location()
    {
        QFETCH(QByteArray, file);
        QFETCH(QPoint, expected);

        const QString path = newIniPath();
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
        out.close();

        TestForm form(path, TestForm::Layout::OneStorage);
        // The starting geometry that the untouched rows expect to survive.
        form.setGeometry(40, 50, 300, 200);
        form.storage1->restore();
        QCOMPARE(form.pos(), expected);
        QCOMPARE(form.size(), QSize(300, 200));
    }

    void unwritableFileIgnored()
    {
        // The ini path below runs through a plain file, so it cannot be written.
        const QString notAFolder = newIniPath();
        QFile plain(notAFolder);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();

        TestForm form(notAFolder + QStringLiteral("/Halvery_FORM.ini"), TestForm::Layout::TwoStorages);
        form.show();
        QVERIFY(form.close());
        QVERIFY(!form.isVisible());
        // The failed save neither blocks the close nor records a message.
        QCOMPARE(MessageBox::shownTexts(), QStringList());
    }

    void refusedCloseSavesAtDestruction()
    {
        const QString path = newIniPath();
        auto form = std::make_unique<TestForm>(path, TestForm::Layout::OneStorage);
        form->refuseClose = true;
        form->show();
        QVERIFY(!form->close());
        QVERIFY(form->isVisible());
        // A refused close saves nothing yet, so the file does not exist.
        QVERIFY(!QFile::exists(path));

        form->cxCheckBox1->setChecked(true);
        // Destruction does the save that the refused close skipped, including the tick set
        // afterwards.
        form.reset();
        QCOMPARE(value(path, QStringLiteral("cxCheckBox1_Checked")), QStringLiteral("TRUE"));
    }

    void neverShownSavesNothing()
    {
        const QString path = newIniPath();
        {
            TestForm form(path, TestForm::Layout::TwoStorages);
            form.cxCheckBox1->setChecked(true);
        }
        // Without a show nothing was restored, and destruction writes no file either.
        QVERIFY(!QFile::exists(path));
    }
};

// Widgets need a full application object, hence not the guiless main.
QTEST_MAIN(TestFormStorage)
#include "tst_formstorage.moc"
