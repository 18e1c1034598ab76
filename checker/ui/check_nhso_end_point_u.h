#pragma once

#include <QMainWindow>
#include <QString>
#include <memory>

class ClientDataSet;
class DataSetModel;
class FormStateKeeper;
class FormStorage;
class NullableDateEdit;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSortFilterProxyModel;
class QStatusBar;
class QTableView;
class QTimer;
class VisitGridModel;

// Pelarin's main window. One run goes from the first show through a chain of one-shot timers:
// connect, search the day's visits, check them against the NHSO service, close.
class Tcheck_nhso_end_point_f : public QMainWindow
{
    Q_OBJECT

public:
    explicit Tcheck_nhso_end_point_f(QWidget* parent = nullptr);
    ~Tcheck_nhso_end_point_f() override;

    // The folder that holds the connection ini and the form-state ini; the executable's folder
    // unless set (tests set their own).
    static void setIniFolder(const QString& folder);
    static QString iniPath(const QString& fileName);

    // Event handlers; each is bound to its control or timer and runs guarded.
    void FormCreate();
    void FormShow();
    void LoginTimerTimer();
    void Timer_beginTimer();
    void Timer_closeTimer();
    void cxButton1Click();
    QString cxGrid1DBTableView1Column1GetDataText(int recordIndex) const;

    // The visit search over the picked dates. Started by cxButton3 and by the start-up run; it ends
    // by switching on Timer_begin when the visit list has rows, Timer_close when it has none.
    void cxButton3Click();
    // The check loop over the visit list. Started by Timer_begin and by the grid's pop-up item
    // Checkauthenstatus3; it switches on Timer_close when it has walked the whole list.
    void Checkauthenstatus3Click();

    // Adds one line at the end of the status log.
    void appendLog(const QString& line);
    // Text of a status bar panel, 1 to 4.
    QString statusPanelText(int panel) const;

    // True while a check loop runs; nothing else may start then.
    bool checkLoopRunning() const { return m_checkLoopRunning; }

    QString fhospitalcode;
    QString fcid;
    QString fvn;
    QString fvstdate;
    QString ftoken_authen_kiosk;

    int ProgramVersion = 0;
    QString VersionDate;

    QWidget* Panel1;
    QLabel* cxLabel1;
    NullableDateEdit* dchdate1;
    QLabel* cxLabel2;
    NullableDateEdit* dchdate2;
    QPushButton* cxButton3;
    QCheckBox* cxCheckBox1;
    QPushButton* cxButton1;
    QGroupBox* cxGroupBox1;
    QTableView* cxGrid1;
    QLabel* cxGrid1Footer;
    QGroupBox* cxGroupBox2;
    QPlainTextEdit* cxMemo1;
    QStatusBar* dxStatusBar1;
    QLabel* dxStatusBar1Panels[4];
    QMenu* PopupMenu_idp;
    // The visit list (read-only) and the grid's model of it.
    ClientDataSet* ovst_cds;
    DataSetModel* ovst_ds;
    QAction* N5;
    QAction* Checkauthenstatus3;
    QTimer* LoginTimer;
    QTimer* Timer_begin;
    QTimer* Timer_close;

signals:
    // The window has closed and no handler is running any more: the program ends.
    void programEnding();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Switches a one-shot timer on; one that is already on keeps its interval running.
    static void switchOn(QTimer* timer);
    void ConnectAndSearch();
    void showConnectingDialog();
    void startCheckLoop();
    void updateFooter();
    void followVisitCursor(int row);
    void endProgramWhenIdle();

    // Runs an event handler's body guarded, and ends the program after it when the window was
    // closed while it ran.
    template <typename Body>
    void handle(Body&& body);

    VisitGridModel* m_gridModel;
    QSortFilterProxyModel* m_gridSort;
    int m_runningHandlers = 0;
    bool m_closed = false;
    bool m_ended = false;
    bool m_checkLoopRunning = false;
    bool m_settingsOpen = false;
    int m_gridFollowSuspended = 0;

    // The window's position and the filter box, kept in "Halvery_FORM.ini". The keeper restores
    // them at the first show, before FormShow, and saves them when a close is accepted.
    std::unique_ptr<FormStorage> JvFormStorage1;
    std::unique_ptr<FormStateKeeper> m_formState;
};
