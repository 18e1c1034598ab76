#pragma once

#include <QString>

struct TestServer;

// Writes a connection ini (section SECURITY) that points at database on the server, with the
// password enciphered as the settings dialog stores it.
void writeConnectionIni(const QString& path, const TestServer& server, const QString& database);

// Copies the built Pelarin into folder and writes "Brevola-WIN32.ini" beside it; returns the
// copy's path. Raises std::runtime_error when the copy fails.
QString installPelarin(const QString& folder, const TestServer& server, const QString& database);
