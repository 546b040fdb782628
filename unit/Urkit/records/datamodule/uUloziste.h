#pragma once
// Storage profiles: sections of "PvrLogin.ini" read into TUloziste, completed
// on their first use and written back.

#include "uUrSpol.h"

#include <QStringList>

class IniFile;

// A missing section gives a record of defaults.
void ReadUloziste(TUloziste &uloziste, const IniFile &iniFile, const QString &section);
// The profile a start opens must name its database: a missing or unknown kind
// of database (TypDb) or a missing connection raises EErrorMX naming the
// profile and its INI file.
void KontrolaUloziste(const TUloziste &uloziste);
// "key=value" lines of a section; a stored password that does not decipher
// raises EUrError naming the profile (its caption, else the section).
void ReadUlozisteValues(const QStringList &values, TUloziste &uloziste, const QString &section);
// Completes the profile for its dialect and writes it back to its INI file.
void WriteUloziste(TUloziste &uloziste, const QString &userName, const QString &password, const QString &server);
// The start-up's first-use step: a profile whose PrvniSpusteniUloziste is 0
// or less is completed (Jet) and marked with 1. Returns whether it acted.
bool CompleteUlozisteOnFirstStart(TUloziste &uloziste);
