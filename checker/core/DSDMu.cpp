/*
 * Sets up the data module that holds the database connections and the scratch dataset, and
 * registers the first one made as the global DSDM. CheckConnection_zib reads the connection ini
 * into the working connection and copies those settings to the probe and then to the gate before
 * opening all three. CheckConnection only reopens the working connection.
 */
#include "DSDMu.h"

#include "DataSet.h"
#include "IniFile.h"
#include "MessageSink.h"
#include "PasswordCipher.h"
#include "StrToInt.h"
#include "UniConnection.h"

namespace {

const QString mysqlProvider = QStringLiteral("MySQL");
const QString securitySection = QStringLiteral("SECURITY");

} // namespace

// Global pointer the rest of the checker reaches the data module through.
TDSDM* DSDM = nullptr;

TDSDM::TDSDM(QObject* parent)
    : QObject(parent)
    , DSDBConnection(new UniConnection(this))
    , UniConnection_zib(new UniConnection(this))
    , zib_Connection(new UniConnection(this))
    , ImageServer_hos(new UniConnection(this))
    , fcds(new ClientDataSet(this))
{
    DSDBConnection->setObjectName(QStringLiteral("DSDBConnection"));
    UniConnection_zib->setObjectName(QStringLiteral("UniConnection_zib"));
    zib_Connection->setObjectName(QStringLiteral("zib_Connection"));
    ImageServer_hos->setObjectName(QStringLiteral("ImageServer_hos"));
    fcds->setObjectName(QStringLiteral("fcds"));
    // A later module leaves DSDM unchanged, so the first one made stays global.
    if (!DSDM)
        DSDM = this;
}

TDSDM::~TDSDM()
{
    // Only the module registered as DSDM clears it; destroying any other leaves DSDM in place.
    if (DSDM == this)
        DSDM = nullptr;
}

void TDSDM::CheckConnection_zib()
{
    // zib_ini_file must be set before this call; read takes its keys from the SECURITY section.
    const IniFile ini(zib_ini_file);
    const auto read = [&](const char* key, const QString& defaultValue) {
        return ini.ReadString(securitySection, QLatin1String(key), defaultValue);
    };

    zib_Connection->setProviderName(mysqlProvider);
    // Closed before its settings change, so the open below uses the new ones.
    zib_Connection->close();

    DSDBConnection->setProviderName(mysqlProvider);
    DSDBConnection->setServer(read("host_hosxp", QStringLiteral("127.0.0.1")));
    DSDBConnection->setDatabase(read("db_hosxp", QStringLiteral("hos")));
    DSDBConnection->setUserName(read("user_hosxp", DefaultHosxpUserName));
    DSDBConnection->setPassword(DecryptPassword(read("password_hosxp", QString())));
    DSDBConnection->setPort(ini.ReadInteger(securitySection, QStringLiteral("port_hosxp"), 3306));

    // The probe takes the working connection's settings as just read, password already decrypted.
    zib_Connection->setServer(DSDBConnection->server());
    zib_Connection->setDatabase(DSDBConnection->database());
    zib_Connection->setUserName(DSDBConnection->userName());
    zib_Connection->setPassword(DSDBConnection->password());
    zib_Connection->setPort(DSDBConnection->port());

    // Only checked: a site whose hn_length is no number has a broken ini.
    StrToInt(read("hn_length", QStringLiteral("7")));

    // The gate in turn copies the probe, so all three point at the same server, database and
    // login.
    UniConnection_zib->setProviderName(mysqlProvider);
    UniConnection_zib->setServer(zib_Connection->server());
    UniConnection_zib->setDatabase(zib_Connection->database());
    UniConnection_zib->setUserName(zib_Connection->userName());
    UniConnection_zib->setPort(zib_Connection->port());
    UniConnection_zib->setPassword(zib_Connection->password());

    // The gate and the working connection fail silently: the gate's state speaks for itself, and
    // CheckConnection tries the working one again.
    try {
        UniConnection_zib->open();
    } catch (const std::exception&) {
    }
    try {
        DSDBConnection->open();
    } catch (const std::exception&) {
    }
    try {
        zib_Connection->open();
    } catch (const std::exception& error) {
        // Only the probe's failure reaches the user; the message holds the database name and the
        // exception text.
        ShowMessage(QStringLiteral("Connect ZIBDB Error CheckConnection_zib :") + zib_Connection->database()
                    + QStringLiteral(" !!!") + QLatin1Char('\r') + exceptionText(error));
    }
}

void TDSDM::CheckConnection()
{
    try {
        // A failure here is shown but not passed on, so callers continue with the connection
        // closed.
        DSDBConnection->open();
    } catch (const std::exception& error) {
        ShowMessage(QStringLiteral("Connect Error CheckConnection : ") + DSDBConnection->database()
                    + QStringLiteral(" !!!") + QLatin1Char('\r') + exceptionText(error));
    }
}
