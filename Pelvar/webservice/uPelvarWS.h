#pragma once
// The program's calls of the maker's reminder service: the stored reminder
// of a customer and its change. Each call makes a new proxy and waits for
// the answer; every failure passes to the caller as EPvrServiceError.

#include "uPvrServiceConst.h"

class TPelvarWS {
public:
    // The stored settings of the customer; an answer without them fails.
    static TNotifikace GetNotifikace(const QString &cLicence);
    // Stores the record's exchanged fields; the service's answer.
    static bool Update(const TNotifikace &notifikace);
};
