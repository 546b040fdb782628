#pragma once
// The routines on TEvidenceIdentifikace, the register and sub-register a list
// shows: clearing, the text form "%d,%s" stored with lists, and the name
// shown to the user.

#include "uFormUrSeznList.h"

void ClearEvidenceIdentifikace(TEvidenceIdentifikace &a);
// "%d,%s": the id and the sub-register's filter code.
QString EvidenceIdentifikaceToStr(const TEvidenceIdentifikace &a);
// The reverse: id -1 for an empty text or an id that is no number; the code
// is everything after the first ",".
TEvidenceIdentifikace StrToEvidenceIdentifikace(const QString &text);
// With a code: the text of the sub-register's node in the main window's
// evidence tree (empty when not found); without: the register's name.
QString GetEvidenceIdentifikaceNazev(const TEvidenceIdentifikace &a);
