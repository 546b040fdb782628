#pragma once
// The network's failures in Czech words for the user: libcurl's failures
// (what went wrong and, where it helps, what to check) and a server's HTTP
// error statuses. libcurl's and the server's own English texts are for the log.

#include <curl/curl.h>

#include <QString>

// The Czech words for a transfer's failure; `host` names the server where
// the failure is about reaching it (may be empty).
QString CurlErrorCzech(CURLcode code, const QString &host);

// The Czech words for an HTTP status that is no success, with its number.
QString HttpStatusCzech(int status);
