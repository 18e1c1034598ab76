#include "start_u.h"

#include "Application.h"
#include "ErrorBox.h"
#include "MachineRegistry.h"
#include "ProgramStarter.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtMath>

namespace {

const QSize clientSize(504, 130);

// A stopwatch on a dusk-blue ground, drawn here so the window needs no picture file.
QPixmap stopwatchPicture(const QSize& size)
{
    QPixmap picture(size);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient ground(0, 0, 0, size.height());
    ground.setColorAt(0, QColor(0x1f, 0x3b, 0x73));
    ground.setColorAt(1, QColor(0x12, 0x8a, 0x8f));
    p.fillRect(picture.rect(), ground);

    const qreal radius = qMin(size.width(), size.height()) * 0.34;
    const QPointF centre(size.width() / 2.0, size.height() / 2.0 + radius * 0.12);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf2, 0xf2, 0xf2));
    p.drawRoundedRect(QRectF(centre.x() - radius * 0.16, centre.y() - radius * 1.32, radius * 0.32, radius * 0.22),
                      2, 2);
    p.setPen(QPen(QColor(0xf2, 0xf2, 0xf2), radius * 0.12));
    p.setBrush(QColor(0x0d, 0x1b, 0x36));
    p.drawEllipse(centre, radius, radius);

    p.setPen(QPen(QColor(0xf2, 0xf2, 0xf2), 2));
    for (int mark = 0; mark < 12; ++mark) {
        const qreal angle = qDegreesToRadians(mark * 30.0);
        const QPointF direction(qSin(angle), -qCos(angle));
        p.drawLine(centre + direction * radius * 0.72, centre + direction * radius * 0.84);
    }
    p.setPen(QPen(QColor(0xff, 0xb3, 0x00), 3, Qt::SolidLine, Qt::RoundCap));
    const qreal hand = qDegreesToRadians(300.0);
    p.drawLine(centre, centre + QPointF(qSin(hand), -qCos(hand)) * radius * 0.62);
    p.setBrush(QColor(0xff, 0xb3, 0x00));
    p.drawEllipse(centre, 3, 3);
    return picture;
}

} // namespace

Tstart_f::Tstart_f(ProgramStarter* starter, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
    , Image1(new QLabel(this))
    , cxGroupBox3(new QGroupBox(this))
    , cxCheckBox1(new QCheckBox(cxGroupBox3))
    , cxLabel_number(new QLabel(cxGroupBox3))
    , cxLabel8(new QLabel(cxGroupBox3))
    , set_number(new QLineEdit(cxGroupBox3))
    , cxButton1(new QPushButton(cxGroupBox3))
    , Timer_auto(new QTimer(this))
    , m_shellStarter(starter ? nullptr : new ShellStarter([this] { return quintptr(winId()); }))
    , m_tick(*Timer_auto)
    , m_countdown(*this, m_tick, starter ? *starter : *m_shellStarter)
    , JvAppIniFileStorage2(besideExecutable(QStringLiteral("Quimbrel.ini")))
{
    setObjectName(QStringLiteral("start_f"));
    setWindowTitle(QStringLiteral("ZIB RUN TIME by yoz [ v.670910 ]"));
    resize(clientSize);

    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 160, clientSize.height());
    Image1->setPixmap(stopwatchPicture(Image1->size()));

    cxGroupBox3->setObjectName(QStringLiteral("cxGroupBox3"));
    cxGroupBox3->setTitle(QStringLiteral("Tool Auto Check NHSO-ENDPONT"));
    cxGroupBox3->setGeometry(164, 2, clientSize.width() - 168, clientSize.height() - 4);

    cxLabel_number->setObjectName(QStringLiteral("cxLabel_number"));
    cxLabel_number->setTextFormat(Qt::PlainText);
    cxLabel_number->setText(QStringLiteral("0"));
    cxLabel_number->setGeometry(16, 22, 170, 30);
    QFont countFont = cxLabel_number->font();
    countFont.setPointSizeF(countFont.pointSizeF() * 1.6);
    countFont.setBold(true);
    cxLabel_number->setFont(countFont);

    cxCheckBox1->setObjectName(QStringLiteral("cxCheckBox1"));
    cxCheckBox1->setText(QStringLiteral("Auto Check-NHSO-ENDPONT"));
    cxCheckBox1->setGeometry(16, 56, cxGroupBox3->width() - 32, 24);

    cxLabel8->setObjectName(QStringLiteral("cxLabel8"));
    cxLabel8->setText(QStringLiteral("set number"));
    cxLabel8->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cxLabel8->setGeometry(190, 28, 82, 22);

    set_number->setObjectName(QStringLiteral("set_number"));
    set_number->setText(QStringLiteral("15"));
    set_number->setGeometry(278, 27, 40, 24);

    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setText(QStringLiteral("Set on Startup"));
    cxButton1->setGeometry(16, 88, cxGroupBox3->width() - 32, 28);

    Timer_auto->setObjectName(QStringLiteral("Timer_auto"));
    Timer_auto->setInterval(1000);
    // A coarse timer may fire up to 5% early; a tick is a full second.
    Timer_auto->setTimerType(Qt::PreciseTimer);

    // toggled, not clicked: a change of the tick by code must start or stop the countdown too.
    connect(cxCheckBox1, &QCheckBox::toggled, this, &Tstart_f::cxCheckBox1Click);
    connect(cxButton1, &QPushButton::clicked, this, &Tstart_f::cxButton1Click);
    connect(Timer_auto, &QTimer::timeout, this, &Tstart_f::Timer_autoTimer);

    // The keys are named after the controls, so the storages come once the names are set.
    const QString formStateFile = besideExecutable(QStringLiteral("Sorbel_FORM.ini"));
    JvFormStorage1 = std::make_unique<FormStorage>(this, formStateFile, true, QList{StoredProperty::text(set_number)});
    JvFormStorage2 = std::make_unique<FormStorage>(
        this, formStateFile, false, QList{StoredProperty::checked(cxCheckBox1), StoredProperty::text(set_number)});
    // The box first: its click copies the form's own set number, so a ticked launcher's first cycle
    // counts from 15 and only the later ones from the saved number.
    m_formState = std::make_unique<FormStateKeeper>(this, QList{JvFormStorage2.get(), JvFormStorage1.get()},
                                                    QList{JvFormStorage1.get(), JvFormStorage2.get()});
}

Tstart_f::~Tstart_f() = default;

void Tstart_f::setVisible(bool visible)
{
    if (visible && !m_shown) {
        m_shown = true;
        centreOnPrimaryScreen();
    }
    QWidget::setVisible(visible);
}

void Tstart_f::cxCheckBox1Click()
{
    guarded([this] { m_countdown.boxClicked(); });
}

void Tstart_f::Timer_autoTimer()
{
    try {
        m_countdown.tick();
    } catch (const std::exception& error) {
        // Ticks keep arriving while a report is on the screen and fail the same way: they say so
        // again once the box is closed, never in a second box over the first.
        if (m_tickReportOpen)
            return;
        const QScopedValueRollback reporting(m_tickReportOpen, true);
        showDefaultError(error);
    }
}

void Tstart_f::cxButton1Click()
{
    guarded([] {
        RegisterAutostart(QStringLiteral("Halvery"), QStringLiteral("C:\\Program Files (x86)\\Quimbrel\\Quimbrel.exe"));
    });
}

QString Tstart_f::numberCaption() const
{
    return cxLabel_number->text();
}

void Tstart_f::setNumberCaption(const QString& caption)
{
    cxLabel_number->setText(caption);
}

QString Tstart_f::setNumberText() const
{
    return set_number->text();
}

bool Tstart_f::autoCheckTicked() const
{
    return cxCheckBox1->isChecked();
}

void Tstart_f::processMessages()
{
    ProcessMessages();
}

void Tstart_f::centreOnPrimaryScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The whole window is centred, frame included; the platform gives the frame once the window
    // exists, and a move places the frame's corner.
    create();
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    QRect outer(QPoint(), size().grownBy(frame));
    outer.moveCenter(screen->geometry().center());
    move(outer.topLeft());
}

void RegisterAutostart(const QString& valueName, const QString& data)
{
    MachineRegistry::WriteString(QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run"), valueName, data);
}
