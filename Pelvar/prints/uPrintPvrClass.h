#pragma once
// What every product print adds to its template after it is loaded, also
// for the designer: the producer's contact person as the variable
// "KontaktniOsoba" and the stamp-and-signature picture of the producer's
// settings in the picture "frxPictureRazitko". Also the product's template
// folder.

#include <QString>

class ReportTemplate;
class ReportVariables;

class TPrintPvrClass {
public:
    // Adds the contact person to vars and sets the stamp picture of report.
    // A missing stamp file is told to the user; the print goes on.
    static void AfterLoadReport(ReportTemplate &report, ReportVariables &vars, bool design);
    // A template file of the program folder's "sestavy/".
    static QString SouborSestavy(const QString &fileName);
};
