#pragma once

#include <QString>
#include <QStringList>

// Connection facts of the private MariaDB that scripts/test.sh (or scripts/testdb.sh) starts.
struct TestServer
{
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString socket;

    // Reads the PELARIN_TEST_DB_* variables; raises when they are missing.
    static TestServer fromEnvironment();
};

// A database of its own for one test, made from the HOSxP test schema and dropped again.
class TestDatabase
{
public:
    // Creates "<prefix>_<pid>_<n>" and loads tests/fixture/hosxp_schema.sql (and any extra files)
    explicit TestDatabase(const QString& prefix, const QStringList& extraSqlFiles = {});
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const QString& name() const { return m_name; }
    const TestServer& server() const { return m_server; }

    // Runs SQL through the command-line client (root over the socket); raises on failure.
    void exec(const QString& sql) const;
    // First column of every row, as text ("NULL" for null).
    QStringList column(const QString& sql) const;
    // The first column of the first row, or "NULL".
    QString value(const QString& sql) const;

    static QString fixturePath(const QString& fileName);

private:
    QString runClient(const QString& sql, const QString& database) const;

    TestServer m_server;
    QString m_name;
};
