#pragma once
// Picks the engine a connection string asks for and makes its connection;
// it sits above the engines (LocalConnection, ServerConnection), which
// derive from Connection.

#include "Connection.h"

#include <QString>
#include <functional>
#include <memory>

// A closed connection of the right engine for the string.
std::unique_ptr<Connection> CreateConnection(const QString &connectionString);
// Makes the server connections CreateConnection returns (tests put a scripted
// server here); an empty factory restores the ODBC connection.
using ServerConnectionFactory = std::function<std::unique_ptr<Connection>()>;
void SetServerConnectionFactory(ServerConnectionFactory factory);
