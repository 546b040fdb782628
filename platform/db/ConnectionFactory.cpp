/*
 * Builds the connection object a string calls for and hands it that string, leaving the opening to
 * the caller.
 */
#include "ConnectionFactory.h"

#include "LocalConnection.h"
#include "ServerConnection.h"

namespace {
ServerConnectionFactory &serverFactory()
{
    // Built on first use, so a factory can be set even while other statics are being initialised.
    static ServerConnectionFactory factory;
    return factory;
}
} // namespace

void SetServerConnectionFactory(ServerConnectionFactory factory) { serverFactory() = std::move(factory); }

std::unique_ptr<Connection> CreateConnection(const QString &connectionString)
{
    std::unique_ptr<Connection> c;
    if (IsServerConnectionString(connectionString))
        c = serverFactory() ? serverFactory()() : std::make_unique<ServerConnection>();
    else c = std::make_unique<LocalConnection>();
    c->setConnectionString(connectionString);
    return c;
}
