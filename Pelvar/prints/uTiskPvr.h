#pragma once
// The product's record prints by record id, for the lists, the editors and
// the end-of-production wizard: each creates the print object, sets the
// copies and outputs in the mode given (print, preview, export …);
// ttTiskShowDialog asks the print question first (preview, print, export,
// e-mail, copies and printer; cancelling prints nothing). For the export
// modes the file written is returned (the user names it in the export
// dialog); empty otherwise.

#include "uPvrClass.h"
#include "uTiskMX.h"

#include <QString>
#include <memory>

class TPrintZaznamuPvr;

// The print object of a monthly statement's kind, as the record classes
// choose it (GetPrintZaznamuMesicniVykazBaseClass), for the record with the id.
std::unique_ptr<TPrintZaznamuPvr> CreatePrintMesicniVykaz(TPrintMesicniVykaz kind, int id);

// The print object of a record's monthly statement: the production or the
// consumption statement, or the OTE statement for a month paid by green
// bonus from 2013 on.
std::unique_ptr<TPrintZaznamuPvr> CreatePrintMesicniVykaz(const TVyrobaBaseClass &cls, int id, TTypMesicniVykaz typ);

// The issued invoice with the id.
QString TiskFakVyd(int idFak, TTypTisk typTisk, int kopie = 1);
// The monthly statement of a production row (TVyrobaClass) or a monthly
// invoice (TFakVydClass), as CreatePrintMesicniVykaz chooses it.
QString TiskMesicniVykaz(const TVyrobaBaseClass &cls, int id, TTypMesicniVykaz typ, TTypTisk typTisk, int kopie = 1);
