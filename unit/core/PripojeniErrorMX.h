#pragma once
// The error of a network transfer that could not reach its server or failed
// on the way; raised by the curl handle and the HTTP and FTP layers above it.

#include "Exception.h"

PELVAR_DECLARE_EXCEPTION(EPripojeniError, Exception);
