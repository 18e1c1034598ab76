/*
 * Builds the main window in code and drives one unattended run through three timers. FormShow
 * starts LoginTimer; its handler connects and searches; the search switches on Timer_begin or
 * Timer_close; Timer_begin starts the check loop; and Timer_close closes the window. Each timer,
 * button, the pop-up item and the show event reach their handlers through handle. handle counts
 * running handlers, so the program quits only after the window has closed and every handler has
 * returned. m_checkLoopRunning and m_settingsOpen are the shared flags that make search, connect
 * and a new loop refuse themselves into the status log instead of overlapping.
 */
#include "check_nhso_end_point_u.h"

#include "Application.h"
#include "Connecting_u.h"
#include "DSDMu.h"
#include "DataSet.h"
#include "DataSetModel.h"
#include "ErrorBox.h"
#include "FormStorage.h"
#include "MessageBox.h"
#include "MessageSink.h"
#include "NullableDateEdit.h"
#include "StatusLogQueue.h"
#include "UniConnection.h"
#include "VisitEndpointCheck.h"
#include "VisitGridModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace {

// A function-local static, so setIniFolder works before any window exists. Empty means the files
// sit beside the executable.
QString& iniFolderOverride()
{
    static QString folder;
    return folder;
}

QTimer* makeTimer(QObject* owner, const QString& name, int interval)
{
    // The timers repeat unless they are stopped, so each timer's handler stops its own timer
    // first; this is what makes them one-shot.
    auto* timer = new QTimer(owner);
    timer->setObjectName(name);
    timer->setInterval(interval);
    // A coarse timer may fire up to 5% early.
    timer->setTimerType(Qt::PreciseTimer);
    return timer;
}

} // namespace

void Tcheck_nhso_end_point_f::switchOn(QTimer* timer)
{
    // QTimer::start would begin the interval anew.
    if (!timer->isActive())
        timer->start();
}

Tcheck_nhso_end_point_f::Tcheck_nhso_end_point_f(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("check_nhso_end_point_f"));
    setWindowTitle(QStringLiteral("check_nhso_end_point_f"));
    // The initial size before FormStateKeeper restores any stored geometry.
    resize(1121, 591);

    auto* client = new QWidget(this);
    setCentralWidget(client);

    Panel1 = new QWidget(client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(49);
    // The form's size rules, not the width of its captions in whatever font the desktop has.
    Panel1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    cxLabel1 = new QLabel(QString::fromUtf8("ค้นหาวันที่จำหน่าย"), Panel1);
    cxLabel1->setObjectName(QStringLiteral("cxLabel1"));
    dchdate1 = new NullableDateEdit(Panel1);
    dchdate1->setObjectName(QStringLiteral("dchdate1"));
    cxLabel2 = new QLabel(QString::fromUtf8("ถึง"), Panel1);
    cxLabel2->setObjectName(QStringLiteral("cxLabel2"));
    dchdate2 = new NullableDateEdit(Panel1);
    dchdate2->setObjectName(QStringLiteral("dchdate2"));
    cxButton3 = new QPushButton(QString::fromUtf8("ค้นหา ( nation = 99 )"), Panel1);
    cxButton3->setObjectName(QStringLiteral("cxButton3"));
    cxCheckBox1 = new QCheckBox(QString::fromUtf8("เฉพาะที่ยังไม่ ปิดสิทธิ DOVUDUZE"), Panel1);
    cxCheckBox1->setObjectName(QStringLiteral("cxCheckBox1"));
    cxCheckBox1->setChecked(true);
    cxButton1 = new QPushButton(QStringLiteral("connection setting"), Panel1);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    auto* panelLayout = new QHBoxLayout(Panel1);
    panelLayout->addWidget(cxLabel1);
    panelLayout->addWidget(dchdate1);
    panelLayout->addWidget(cxLabel2);
    panelLayout->addWidget(dchdate2);
    panelLayout->addWidget(cxButton3);
    panelLayout->addWidget(cxCheckBox1);
    panelLayout->addStretch(1);
    panelLayout->addWidget(cxButton1);

    ovst_cds = new ClientDataSet(this);
    ovst_cds->setObjectName(QStringLiteral("ovst_cds"));
    ovst_cds->setReadOnly(true);
    ovst_ds = new DataSetModel(ovst_cds, this);
    ovst_ds->setObjectName(QStringLiteral("ovst_ds"));

    cxGroupBox1 = new QGroupBox(client);
    cxGroupBox1->setObjectName(QStringLiteral("cxGroupBox1"));
    cxGrid1 = new QTableView(cxGroupBox1);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    m_gridModel = new VisitGridModel(this);
    m_gridModel->setSourceModel(ovst_ds);
    m_gridSort = new QSortFilterProxyModel(this);
    m_gridSort->setSortRole(VisitGridModel::SortRole);
    m_gridSort->setSourceModel(m_gridModel);
    cxGrid1->setModel(m_gridSort);
    cxGrid1->verticalHeader()->hide();
    // Row height is the font height plus 6 pixels of padding.
    cxGrid1->verticalHeader()->setDefaultSectionSize(cxGrid1->fontMetrics().height() + 6);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // With the sort indicator at -1, enabling sorting keeps the rows in the order they were loaded
    // until a header is clicked.
    cxGrid1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    cxGrid1->setSortingEnabled(true);
    const QList<VisitGridColumn>& columns = visitGridColumns();
    // A width of 0 is skipped, leaving that column at the view's default.
    for (int c = 0; c < columns.size(); ++c) {
        if (columns.at(c).width > 0)
            cxGrid1->setColumnWidth(c, columns.at(c).width);
    }
    cxGrid1Footer = new QLabel(cxGroupBox1);
    cxGrid1Footer->setObjectName(QStringLiteral("cxGrid1Footer"));
    cxGrid1Footer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The footer label is not in a layout; updateFooter places it by hand under column 0, and this
    // bar only reserves its height.
    auto* footerBar = new QWidget(cxGroupBox1);
    footerBar->setFixedHeight(cxGrid1Footer->sizeHint().height() + 4);
    cxGrid1Footer->setParent(footerBar);
    auto* gridLayout = new QVBoxLayout(cxGroupBox1);
    gridLayout->setContentsMargins(2, 2, 2, 2);
    gridLayout->setSpacing(0);
    gridLayout->addWidget(cxGrid1, 1);
    gridLayout->addWidget(footerBar);

    PopupMenu_idp = new QMenu(this);
    PopupMenu_idp->setObjectName(QStringLiteral("PopupMenu_idp"));
    // A disabled row of 24 dashes that heads the pop-up menu.
    N5 = PopupMenu_idp->addAction(QString(24, QLatin1Char('-')));
    N5->setObjectName(QStringLiteral("N5"));
    N5->setEnabled(false);
    Checkauthenstatus3 = PopupMenu_idp->addAction(QString::fromUtf8("Check-authen-status (ทั้งหมด)"));
    Checkauthenstatus3->setObjectName(QStringLiteral("Checkauthenstatus3"));
    cxGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The click position is relative to the viewport, so it is mapped from there to global
    // coordinates for popup.
    connect(cxGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu_idp->popup(cxGrid1->viewport()->mapToGlobal(pos)); });

    cxGroupBox2 = new QGroupBox(QStringLiteral("Status Log"), client);
    cxGroupBox2->setObjectName(QStringLiteral("cxGroupBox2"));
    cxGroupBox2->setFixedWidth(555);
    cxMemo1 = new QPlainTextEdit(cxGroupBox2);
    cxMemo1->setObjectName(QStringLiteral("cxMemo1"));
    cxMemo1->setReadOnly(true);
    cxMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cxMemo1->setUndoRedoEnabled(false);
    auto* logLayout = new QVBoxLayout(cxGroupBox2);
    logLayout->setContentsMargins(2, 2, 2, 2);
    logLayout->addWidget(cxMemo1);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(cxGroupBox1, 1);
    body->addWidget(cxGroupBox2);
    auto* clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);
    clientLayout->addWidget(Panel1);
    clientLayout->addLayout(body, 1);

    dxStatusBar1 = new QStatusBar(this);
    dxStatusBar1->setObjectName(QStringLiteral("dxStatusBar1"));
    dxStatusBar1->setSizeGripEnabled(false);
    // Panel 1 holds the fixed "status :" label, and ConnectAndSearch writes the connection text
    // into panel 2.
    const int panelWidths[4] = {40, 400, 220, 150};
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(dxStatusBar1);
        panel->setObjectName(QStringLiteral("dxStatusBar1Panel%1").arg(i + 1));
        panel->setFixedWidth(panelWidths[i]);
        dxStatusBar1->addWidget(panel);
        dxStatusBar1Panels[i] = panel;
    }
    dxStatusBar1Panels[0]->setText(QStringLiteral("status :"));
    setStatusBar(dxStatusBar1);

    LoginTimer = makeTimer(this, QStringLiteral("LoginTimer"), 100);
    Timer_begin = makeTimer(this, QStringLiteral("Timer_begin"), 1000);
    Timer_close = makeTimer(this, QStringLiteral("Timer_close"), 1000);
    m_log = new StatusLogQueue(cxMemo1, this);
    // The checker logs through queueLog, not appendLog.
    m_visitCheck = std::make_unique<VisitEndpointCheck>([this](const QString& line) { queueLog(line); });

    // Each handler runs inside handle, so the running-handler count also covers bodies that open
    // modal dialogs.
    connect(LoginTimer, &QTimer::timeout, this, [this] { handle([this] { LoginTimerTimer(); }); });
    connect(Timer_begin, &QTimer::timeout, this, [this] { handle([this] { Timer_beginTimer(); }); });
    connect(Timer_close, &QTimer::timeout, this, [this] { handle([this] { Timer_closeTimer(); }); });
    connect(cxButton1, &QPushButton::clicked, this, [this] { handle([this] { cxButton1Click(); }); });
    // The search is refused while a check loop runs, so the list is not reloaded under it.
    connect(cxButton3, &QPushButton::clicked, this, [this] {
        handle([this] {
            if (!refusedWhileChecking(QStringLiteral("search")))
                cxButton3Click();
        });
    });
    connect(Checkauthenstatus3, &QAction::triggered, this, [this] { handle([this] { Checkauthenstatus3Click(); }); });

    // Keeps the grid's current row on the list's current record.
    connect(ovst_cds, &ClientDataSet::currentChanged, this, &Tcheck_nhso_end_point_f::followVisitCursor);
    // The footer shows the row count and sits under column 0, so it is redrawn on any row change,
    // column resize or horizontal scroll.
    connect(m_gridSort, &QAbstractItemModel::modelReset, this, &Tcheck_nhso_end_point_f::updateFooter);
    connect(m_gridSort, &QAbstractItemModel::rowsInserted, this, &Tcheck_nhso_end_point_f::updateFooter);
    connect(m_gridSort, &QAbstractItemModel::rowsRemoved, this, &Tcheck_nhso_end_point_f::updateFooter);
    connect(m_gridSort, &QAbstractItemModel::layoutChanged, this, &Tcheck_nhso_end_point_f::updateFooter);
    connect(cxGrid1->horizontalHeader(), &QHeaderView::sectionResized, this,
            &Tcheck_nhso_end_point_f::updateFooter);
    connect(cxGrid1->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &Tcheck_nhso_end_point_f::updateFooter);
    updateFooter();

    // Only the check box's checked state is stored in this ini.
    JvFormStorage1 = std::make_unique<FormStorage>(this, iniPath(QStringLiteral("Halvery_FORM.ini")), true,
                                                   QList{StoredProperty::checked(cxCheckBox1)});
    m_formState = std::make_unique<FormStateKeeper>(this, QList{JvFormStorage1.get()}, QList{JvFormStorage1.get()});

    // FormCreate runs last, after every control and connection exists.
    handle([this] { FormCreate(); });
}

Tcheck_nhso_end_point_f::~Tcheck_nhso_end_point_f()
{
    // The models go after the footer and the grid; they must not reach back into them.
    disconnect(m_gridSort, nullptr, this, nullptr);
    disconnect(ovst_cds, nullptr, this, nullptr);
}

void Tcheck_nhso_end_point_f::setIniFolder(const QString& folder)
{
    iniFolderOverride() = folder;
}

QString Tcheck_nhso_end_point_f::iniPath(const QString& fileName)
{
    const QString& folder = iniFolderOverride();
    if (folder.isEmpty())
        return besideExecutable(fileName);
    // For example, folder "C:/cfg" and "a.ini" give "C:\cfg\a.ini" on Windows.
    return QDir::toNativeSeparators(folder + QLatin1Char('/') + fileName);
}

template <typename Body>
void Tcheck_nhso_end_point_f::handle(Body&& body)
{
    // This is a counter, not a flag: a modal dialog inside one handler can run others, and the
    // program must wait until the outermost one returns.
    ++m_runningHandlers;
    guarded(std::forward<Body>(body));
    --m_runningHandlers;
    // Called after every handler, so a close that came while the handler was running ends the
    // program now.
    endProgramWhenIdle();
}

void Tcheck_nhso_end_point_f::FormCreate()
{
    // The data module belongs to the application, like every form the program makes.
    new TDSDM(qApp);
    setShowMessageHandler(&MessageBox::showMessage);
}

void Tcheck_nhso_end_point_f::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A window restored from the task bar is no new show.
    if (event->spontaneous())
        return;
    handle([this] { FormShow(); });
}

void Tcheck_nhso_end_point_f::FormShow()
{
    // The connection ini is looked up again on every show step, including the restarts after the
    // connection dialog.
    DSDM->zib_ini_file = iniPath(QStringLiteral("Brevola-WIN32.ini"));
    dchdate1->setDate(QDate::currentDate());
    dchdate2->setDate(QDate::currentDate());
    // switchOn keeps an already running login tick as it is rather than restarting its interval.
    switchOn(LoginTimer);
}

void Tcheck_nhso_end_point_f::LoginTimerTimer()
{
    LoginTimer->stop();
    ProgramVersion = 1;
    VersionDate = QStringLiteral("680930");
    setWindowTitle(QStringLiteral("ZIB Check NHSO END POINT V.") + QString::number(ProgramVersion)
                   + QStringLiteral(" ( ") + VersionDate + QStringLiteral(" )"));
    // The title and version are set here rather than in the constructor, so they appear only once
    // the login tick fires.
    ConnectAndSearch();
}

void Tcheck_nhso_end_point_f::ConnectAndSearch()
{
    // New settings would send the rest of a running loop's statements to another database.
    if (refusedWhileChecking(QStringLiteral("connect")))
        return;
    // With no ini the dialog opens; its restart calls FormShow, so if the file is still missing
    // the next login tick opens the dialog again.
    if (!QFileInfo::exists(DSDM->zib_ini_file)) {
        showConnectingDialog();
        return;
    }
    DSDM->CheckConnection_zib();
    ProcessMessages();
    // If the first connection fails, the run stops here with the window open and no timer on.
    if (!DSDM->UniConnection_zib->connected())
        return;
    DSDM->CheckConnection();
    ProcessMessages();
    dxStatusBar1Panels[1]->setText(DSDM->DSDBConnection->server() + QStringLiteral(" : ")
                                   + DSDM->DSDBConnection->database() + QStringLiteral(" [Server Log=")
                                   + DSDM->ImageServer_hos->server() + QStringLiteral(" : ")
                                   + DSDM->ImageServer_hos->database() + QStringLiteral(" ]")
                                   + QStringLiteral("Verson : ") + VersionDate);
    // Every successful connect ends in a fresh search, and that search decides which timer comes
    // next.
    cxButton3Click();
}

void Tcheck_nhso_end_point_f::showConnectingDialog()
{
    // Whatever became of the dialog, the run starts again from the show step.
    const auto restart = [this] {
        ProcessMessages();
        FormShow();
    };
    try {
        auto dialog = std::make_unique<TConnecting_F>();
        // While this flag is set, checkLoopRefused turns away a Timer_begin tick that fires during
        // the modal dialog.
        m_settingsOpen = true;
        dialog->ShowModal();
        m_settingsOpen = false;
    } catch (...) {
        m_settingsOpen = false;
        restart();
        // The restart runs before the exception is rethrown, so even a failed dialog leaves the
        // run going again.
        throw;
    }
    restart();
}

void Tcheck_nhso_end_point_f::Timer_beginTimer()
{
    Timer_begin->stop();
    if (checkLoopRefused())
        return;
    // A counter, not a flag, so a nested suspension is only lifted when the matching Restore runs.
    ++m_gridFollowSuspended;
    cxGrid1->setEnabled(false);
    // Restored also when the loop fails, so the grid does not stay dead after an error box.
    struct Restore
    {
        Tcheck_nhso_end_point_f* f;
        ~Restore()
        {
            --f->m_gridFollowSuspended;
            f->cxGrid1->setEnabled(true);
            // Lifting the suspension alone would not move the grid, so it is put back on whatever
            // record the loop left current.
            f->followVisitCursor(f->ovst_cds->currentRow());
        }
    } restore{this};
    Checkauthenstatus3Click();
}

void Tcheck_nhso_end_point_f::Timer_closeTimer()
{
    Timer_close->stop();
    // Goes through closeEvent, which ends the program once no handler is running.
    close();
}

void Tcheck_nhso_end_point_f::cxButton1Click()
{
    if (refusedWhileChecking(QStringLiteral("connection setting")))
        return;
    showConnectingDialog();
}

QString Tcheck_nhso_end_point_f::cxGrid1DBTableView1Column1GetDataText(int recordIndex) const
{
    // Gives the same text as the grid model's row-number column.
    return visitRowNumberText(recordIndex);
}

void Tcheck_nhso_end_point_f::appendLog(const QString& line)
{
    m_log->append(line);
}

void Tcheck_nhso_end_point_f::queueLog(const QString& line)
{
    m_log->queue(line);
}

void Tcheck_nhso_end_point_f::flushLog()
{
    m_log->flush();
}

bool Tcheck_nhso_end_point_f::refusedWhileChecking(const QString& what)
{
    // Refused in the log, not in a box: timers ask too, and inside other boxes.
    if (!m_checkLoopRunning)
        return false;
    // Example log line: "search refused: check-authen-status is running".
    appendLog(what + QStringLiteral(" refused: check-authen-status is running"));
    return true;
}

bool Tcheck_nhso_end_point_f::checkLoopRefused()
{
    // The running loop is checked first, so while a loop runs, that refusal is the one logged.
    if (refusedWhileChecking(QStringLiteral("check-authen-status")))
        return true;
    // The dialog restarts the whole run when it closes; a loop now would work on connections
    // that are being changed.
    if (!m_settingsOpen)
        return false;
    appendLog(QStringLiteral("check-authen-status refused: connection setting is open"));
    return true;
}

QString Tcheck_nhso_end_point_f::statusPanelText(int panel) const
{
    // Panels are numbered from 1: panel 2 is dxStatusBar1Panels[1], the connection text. Any other
    // number gives an empty string.
    if (panel < 1 || panel > 4)
        return QString();
    return dxStatusBar1Panels[panel - 1]->text();
}

void Tcheck_nhso_end_point_f::followVisitCursor(int row)
{
    // A row of -1, meaning no current record, leaves the grid as it is.
    if (m_gridFollowSuspended > 0 || row < 0)
        return;
    // Column 1 is used because the row-number column cannot be selected. The proxy maps the list
    // row to wherever sorting has put it.
    const QModelIndex index = m_gridSort->mapFromSource(m_gridModel->index(row, 1));
    if (index.isValid())
        cxGrid1->setCurrentIndex(index);
}

void Tcheck_nhso_end_point_f::updateFooter()
{
    cxGrid1Footer->setText(QString::number(m_gridModel->rowCount()));
    // The position comes from column 0's place in the viewport, so it follows scrolling. With a
    // 1-pixel frame and the column scrolled 20 pixels left, x is -19.
    const int x = cxGrid1->frameWidth() + cxGrid1->horizontalHeader()->sectionViewportPosition(0);
    cxGrid1Footer->setGeometry(x, 0, cxGrid1->columnWidth(0), cxGrid1Footer->parentWidget()->height());
}

void Tcheck_nhso_end_point_f::closeEvent(QCloseEvent* event)
{
    // The close is always accepted; ending the program waits for running handlers instead.
    event->accept();
    m_closed = true;
    endProgramWhenIdle();
}

void Tcheck_nhso_end_point_f::endProgramWhenIdle()
{
    // Quitting ends every event loop, a modal dialog's too; so the program ends only once the
    // handler that was running when the window closed has returned.
    if (!m_closed || m_ended || m_runningHandlers > 0)
        return;
    // Set before quitting, so later calls from closeEvent or handle do nothing.
    m_ended = true;
    LoginTimer->stop();
    Timer_begin->stop();
    Timer_close->stop();
    // Queued, so the close that got here finishes first and the form state is saved.
    QMetaObject::invokeMethod(
        this,
        [this] {
            emit programEnding();
            QCoreApplication::quit();
        },
        Qt::QueuedConnection);
}
