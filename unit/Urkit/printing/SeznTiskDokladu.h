#pragma once
// The documents behind a list's rows, printed or exported one after another
// with the list's document templates and print class: the print question
// (output, copies, printer, template), one folder for an export of several
// documents, the designer for the administrator holding Shift, and the
// message after several documents were exported. The list chooses the
// documents; the wiring fills TUrFormsServices::TiskDokladu with
// TiskDokladuSeznamu.

#include "SeznTiskPozadavek.h"
#include "uTiskMX.h"

class TfFormUrSeznBase;

// Prints the documents ids of the list. typTisk ttTiskShowDialog asks the
// print question; any other output goes with the default template, one copy
// and the class's default printer. pravo is checked by the list.
void TiskDokladuSeznamu(TfFormUrSeznBase &list, const IntegerArray &ids, TTypTisk typTisk, int pravo);

// The print class of the list's documents: the list's own when it names
// one; else the print class its template list's record class declares (a
// class without one is an unexpected value); else a record print of the
// list's record class without a template of its own.
TPrintZaznamuFactory PrintZaznamuClass(const TfFormUrSeznBase &list);
