#pragma once
// Helpers of the record forms: the editor control of a field definition
// (user filters build their inputs with it) and the font colour of a whole
// form.

#include "uClassMX.h"

#include <QColor>

class QWidget;
class TfInputValueMX;
struct TInputValue;

// The editor of one definition, by its field item, 100 pixels wide, a
// child of owner, named by the field. A value list is a combo whose entries
// carry their keys (item data); with addAll its first entry is "<" +
// allText + ">" with the key "#Null"; the first entry is selected. A code
// list is the lookup combo over its class's memory table (opened when
// closed) with an ellipsis that opens the code list's picker; a register is
// the lookup edit TDBEditEhUr. A definition without a field item, or a code
// list no class is registered for, is an assertion failure.
QWidget *CreateEditControl(QWidget *owner, const TFieldDefMX &fieldDef, bool addAll, const QString &allText);
// The same with the all-entry "Vše".
QWidget *CreateEditControlVse(QWidget *owner, const TFieldDefMX &fieldDef, bool addAll);
// Adds to a value dialog the input of a definition that names a lookup: a
// value list as a combo of its items (the key is the value), a code list as
// the lookup combo over its class's memory table (opened when closed), a
// register as its lookup edit (the text is the value); emptyText, when
// given, is a first entry without a value of a value list. Null for a
// definition without such a lookup.
TInputValue *AddLookupInput(TfInputValueMX &dialog, const TFieldDefMX &def, const QString &label,
                            const QString &emptyText);
// Every control of the form gets the text colour.
void SetFontColorAll(QWidget *form, const QColor &color);
