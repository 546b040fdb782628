#pragma once
// Loading and binding of a user detail card. A card form is a Qt Designer
// file; its edits, check boxes, plain-text memos and the grid named
// "DBGridMX1" become our data-aware controls, and a control shows the field
// its dynamic property "DataField" names.

#include "uClassMX.h"

#include <QString>
#include <memory>

class DataSource;
class QColor;
class QObject;
class QWidget;

// The field a card control is bound to (its "DataField" property).
QString DetailCardDataField(const QObject &control);

// The card form of the detail-card folder (name + ".dfm") created inside
// panel without a border and shown; null when the file does not exist or
// cannot be read. A broken file is logged ("Karta detailního zobrazení je
// poškozená" and the file name), never shown to the user.
std::unique_ptr<QWidget> LoadDetailCardForm(const QString &name, QWidget *panel);

// Binds the card's controls to source by the definitions: an edit naming a
// field that is not among them is unbound and reads "Chybná reference".
void ConnectDetailCardControls(QWidget &form, DataSource *source, TFieldDefsMXView fieldDefs);

// The text colour of every control of the card.
void SetFontColorAll(QWidget &form, const QColor &color);
