#pragma once

#include <QLatin1String>
#include <QObject>
#include <QString>

class ClientDataSet;
class UniConnection;

// The administrator login that HOSxP sites are installed with: the default of user_hosxp.
inline constexpr QLatin1String DefaultHosxpUserName("sa");

// The checker's data module: the connections to the HOSxP database and the scratch dataset.
// Its members keep the names the rest of the checker knows them by.
class TDSDM : public QObject
{
    Q_OBJECT

public:
    // The first data module made becomes DSDM until it is destroyed.
    explicit TDSDM(QObject* parent = nullptr);
    ~TDSDM() override;

    // The working connection: every statement runs on it.
    UniConnection* DSDBConnection = nullptr;
    // The gate: its open state decides at start-up whether the run goes on.
    UniConnection* UniConnection_zib = nullptr;
    // The probe: tried afresh in every connect step; its failure is the one reported.
    UniConnection* zib_Connection = nullptr;
    // Never configured; the status bar shows its empty server and database.
    UniConnection* ImageServer_hos = nullptr;
    // Scratch dataset of the site-value readers.
    ClientDataSet* fcds = nullptr;
    // Full path of the connection ini.
    QString zib_ini_file;

    // Gives the three connections the settings of the connection ini and opens them; a failed
    // probe is reported in a message box. Raises EConvertError for an hn_length that is no integer
    // and the server's error for a database name it refuses on an open connection.
    void CheckConnection_zib();
    // Opens the working connection when it is closed; a failure is reported in a message box.
    void CheckConnection();
};

extern TDSDM* DSDM;
