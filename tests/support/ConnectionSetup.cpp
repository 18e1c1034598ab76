/*
 * Points a UniConnection at a test database through the MySQL provider, and reads single values
 * directly through the connection's QSqlDatabase for checks.
 */
#include "ConnectionSetup.h"

#include "TestDatabase.h"
#include "UniConnection.h"

#include <QSqlQuery>

void useTestDatabase(UniConnection& connection, const TestDatabase& database)
{
    const TestServer& server = database.server();
    connection.setProviderName(QStringLiteral("MySQL"));
    connection.setServer(server.host);
    connection.setPort(server.port);
    connection.setUserName(server.user);
    connection.setPassword(server.password);
    connection.setDatabase(database.name());
}

QVariant askConnection(const UniConnection& connection, const QString& sql)
{
    QSqlQuery query(connection.sqlDatabase());
    // A failed query and an empty result both give a null QVariant.
    if (!query.exec(sql) || !query.next())
        return QVariant();
    return query.value(0);
}
