#pragma once

#include <QString>
#include <QVariant>

class TestDatabase;
class UniConnection;

// Gives a connection the settings of the test server, the program's user and the test database.
void useTestDatabase(UniConnection& connection, const TestDatabase& database);

// The first value of a query run straight on the connection; a null QVariant when it fails.
QVariant askConnection(const UniConnection& connection, const QString& sql);
