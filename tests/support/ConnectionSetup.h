#pragma once

class TestDatabase;
class UniConnection;

// Gives a connection the settings of the test server, the program's user and the test database.
void useTestDatabase(UniConnection& connection, const TestDatabase& database);
