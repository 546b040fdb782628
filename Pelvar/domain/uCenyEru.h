#pragma once
// The energy regulator's purchase prices and green bonuses by year of
// commissioning: the table "CenyEru.txt" on the maker's web server, fetched
// when a plant's price is asked for. The program keeps no copy.
//
// The text: a header line, then one line per entry of four ";"-separated
// whole numbers - year of commissioning, power limit in kW (the line applies
// to plants below it; 0 for any power), purchase price and green bonus in
// CZK per MWh.

#include "Currency.h"

#include <QString>

struct TProxyNas;

// The table's path on the maker's web server.
extern const QString CenyEruCesta;

// The price in CZK per kWh for a plant commissioned in `rok` with the power
// `vykon` (whole kW), by purchase price or green bonus (`zelenyBonus`): the
// greatest among the lines that apply, 0 when none does. Blank lines are
// skipped; a price that is not a number reads 0. A line without four fields,
// or whose year (or, in a line of the year asked, power limit) is not a
// whole number, raises EErrorMX naming the line's number and text.
Currency CenaEruZTextu(const QString &text, int rok, int vykon, bool zelenyBonus);

// The table's text from the server `server` (a host, optionally with a port
// or a scheme): over HTTPS, and over plain HTTP when the server takes no
// secure connection. Errors as THttpMX::GetText raises them.
QString StahniCenyEru(const QString &server, const TProxyNas &proxy);
