#pragma once
// What a notification's editor and its window share: the icons a
// notification picks from, and the opening of its link.

#include <QList>
#include <QPixmap>
#include <QString>

// An entry of the icon code list notifications pick their icon from.
struct TUpznIkona {
    QString Kod;
    QString Nazev;
    QPixmap Obrazek;
};
// The icon code list (the shell's services).
QList<TUpznIkona> UpznIkony();
// The picture of a code; null when the list has none.
QPixmap UpznIkona(const QString &kod);

// Opens a notification's link: a file in its program, otherwise a web or
// mail address; false when it is neither or did not open.
bool OpenUpznOdkaz(const QString &odkaz);
