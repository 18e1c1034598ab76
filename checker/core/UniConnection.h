#pragma once

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QSqlError;

// One connection to the HOSxP server over Qt's MySQL driver, set up like the workstations' database
// components: settings are applied one at a time and only a real change touches an open connection.
class UniConnection : public QObject
{
    Q_OBJECT

public:
    explicit UniConnection(QObject* parent = nullptr);
    ~UniConnection() override;

    // "MySQL" is the only provider there is; any other name makes open() fail.
    const QString& providerName() const { return m_providerName; }
    void setProviderName(const QString& name);

    // An empty server connects to this machine over TCP on port(); server() still gives the empty text.
    const QString& server() const { return m_server; }
    void setServer(const QString& server);
    int port() const { return m_port; }
    void setPort(int port);
    const QString& userName() const { return m_userName; }
    void setUserName(const QString& userName);
    const QString& password() const { return m_password; }
    void setPassword(const QString& password);

    // Blanks at either end are dropped. On an open connection a new name is selected with USE and
    // the connection stays open; a name the server refuses raises and leaves the old one in force.
    const QString& database() const { return m_database; }
    void setDatabase(const QString& database);

    // Does nothing on an open connection; raises EDatabaseError with the server's text on failure.
    void open();
    void close();
    // The connection's own flag: no round trip to the server.
    bool connected() const;

    // The Qt connection for queries; open() it first.
    QSqlDatabase sqlDatabase() const { return m_db; }

    // Primary-key columns by quoted table name, as learnt on this session; emptied whenever the
    // connection opens, closes or changes its database, and by callers that run other statements.
    QHash<QString, QStringList>& keyColumnCache() { return m_keyColumnCache; }

    // A name as a statement quotes it: in backticks, a backtick inside doubled.
    static QString quotedName(const QString& name);

    // The most telling text of a driver error: the server's own words where there are any.
    static QString errorText(const QSqlError& error);

private:
    void closeForChange();

    QString m_connectionName;
    QSqlDatabase m_db;
    QString m_providerName;
    QString m_server;
    int m_port = 0;
    QString m_database;
    QString m_userName;
    QString m_password;
    QHash<QString, QStringList> m_keyColumnCache;
};
