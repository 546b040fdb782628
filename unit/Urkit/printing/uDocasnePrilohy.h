#pragma once
// The program's private temporary folder and the attachments the program
// itself writes there (exported reports that go out by e-mail). Only files
// recorded here are ever deleted.

#include <QString>
#include <QStringList>

// The program's private temporary folder (created on first use, readable by
// the user only, removed when the program ends), with a trailing "/".
QString PrivatniTmpDir();

// Records a file the program itself wrote into its private temporary folder.
void EvidovatDocasnouPrilohu(const QString &fileName);
// Deletes those of the files that the program recorded and that are regular
// files right inside its private temporary folder; anything else (a caller's
// file, a link, a folder) stays. Never recursive. Returns the files deleted.
QStringList SmazatDocasnePrilohy(const QStringList &prilohy);
