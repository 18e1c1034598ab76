#include "UniConnection.h"

#include "Errors.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString mysqlProvider = QStringLiteral("MySQL");

// The client library reads a null user name as "the login name of this machine's user" and a
// null host as the local socket; the settings mean the texts as they are.
QString notNull(const QString& text)
{
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// An empty server means this machine, over TCP on the configured port, as "localhost" means on
// Windows; elsewhere the client library takes "localhost" for its Unix socket and ignores the port.
QString localHost()
{
#ifdef Q_OS_WIN
    return QStringLiteral("localhost");
#else
    return QStringLiteral("127.0.0.1");
#endif
}

} // namespace

UniConnection::UniConnection(QObject* parent)
    : QObject(parent)
{
    static QAtomicInt counter;
    m_connectionName = QStringLiteral("UniConnection_%1").arg(counter.fetchAndAddRelaxed(1) + 1);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_connectionName);
    // The provider's connect time-out; CLIENT_FOUND_ROWS makes an update that rewrites the values a
    // row already holds count that row, so a write-back does not take it for a lost row.
    m_db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=15;CLIENT_FOUND_ROWS=1"));
}

UniConnection::~UniConnection()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

void UniConnection::closeForChange()
{
    m_keyColumnCache.clear();
    if (m_db.isOpen())
        m_db.close();
}

void UniConnection::setProviderName(const QString& name)
{
    if (name == m_providerName)
        return;
    closeForChange();
    m_providerName = name;
}

void UniConnection::setServer(const QString& server)
{
    if (server == m_server)
        return;
    closeForChange();
    m_server = server;
}

void UniConnection::setPort(int port)
{
    if (port == m_port)
        return;
    closeForChange();
    m_port = port;
}

void UniConnection::setUserName(const QString& userName)
{
    if (userName == m_userName)
        return;
    closeForChange();
    m_userName = userName;
}

void UniConnection::setPassword(const QString& password)
{
    if (password == m_password)
        return;
    closeForChange();
    m_password = password;
}

void UniConnection::setDatabase(const QString& database)
{
    const QString name = database.trimmed();
    if (name == m_database)
        return;
    m_keyColumnCache.clear();
    if (m_db.isOpen()) {
        if (name.isEmpty()) {
            // A session cannot drop its default database; the next open starts without one.
            m_db.close();
        } else {
            QSqlQuery use(m_db);
            if (!use.exec(QStringLiteral("USE ") + quotedName(name)))
                throw EDatabaseError(errorText(use.lastError()));
        }
    }
    m_database = name;
}

void UniConnection::open()
{
    if (m_db.isOpen())
        return;
    m_keyColumnCache.clear();
    if (m_providerName.isEmpty())
        throw EDatabaseError(QStringLiteral("Provider is not defined"));
    if (m_providerName.compare(mysqlProvider, Qt::CaseInsensitive) != 0)
        throw EDatabaseError(QStringLiteral("Provider \"%1\" is not known").arg(m_providerName));
    m_db.setHostName(m_server.isEmpty() ? localHost() : m_server);
    m_db.setPort(m_port);
    m_db.setDatabaseName(notNull(m_database));
    m_db.setUserName(notNull(m_userName));
    m_db.setPassword(notNull(m_password));
    if (!m_db.open())
        throw EDatabaseError(errorText(m_db.lastError()));
}

void UniConnection::close()
{
    m_keyColumnCache.clear();
    m_db.close();
}

bool UniConnection::connected() const
{
    return m_db.isOpen();
}

QString UniConnection::errorText(const QSqlError& error)
{
    const QString serverText = error.databaseText();
    return serverText.isEmpty() ? error.driverText() : serverText;
}

QString UniConnection::quotedName(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + quoted + QLatin1Char('`');
}
