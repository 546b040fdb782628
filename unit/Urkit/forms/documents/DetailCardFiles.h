#pragma once
// The files of the user's detail cards in the detail-card folder (the
// program folder's "dfm/"): per card a form (Qt Designer XML under the name
// card + ".dfm") and a description (card + ".ini", keys of section "set"),
// the template "SablonaDetail_0.dfm" new cards start from, and one cache of
// all descriptions shared by every list, sorted by their order.
//
// A card name is a bare file name without extension: anything that could
// leave the folder ("/", "\", "..") is refused.

#include <QString>
#include <QStringList>
#include <vector>

struct TDFMInfo {
    QString FileNameIni; // the description's file name (set when read)
    QString FormName;    // the list the card belongs to (its class name)
    QString UserName;    // the tab caption
    bool ReadOnly = false;
    bool Visible = true;
    int Poradi = 0;
    QString FileNameDfm;         // a form to load instead of the card's own (read only)
    quint16 Install = 0;         // not read or written by lists
    QString DetailFormClassName; // the panel class; empty for the dataset card (read only)

    // The card's name: the description's file name without folder and extension.
    QString CardName() const;
};

// Reads name=value lines regardless of sections; missing keys keep the defaults.
TDFMInfo ReadDFMInfo(const QString &fileName);
// Writes FormName, UserName, ReadOnly, Visible and Poradi into section "set".
void WriteDFMInfo(const QString &fileName, const TDFMInfo &info);

// The shared cache of descriptions of the detail-card folder.
void LoadDFMInfoCache();
void ClearDFMInfoCache();
const std::vector<TDFMInfo> &DFMInfoCache();

// Whether name is a card name that stays inside the folder.
bool IsDetailCardName(const QString &name);
// The folder + name + extension (".dfm" or ".ini"); EErrorMX for a bad name.
QString DetailCardPath(const QString &name, const QString &extension);
// The name of the next card of a list class: className + "Detail_" + n,
// n one more than the highest number among its card forms (1 for the first).
QString NextDetailCardName(const QString &className);
// One more than the highest order in the cache, at least 1.
int NextDetailCardPoradi();
// Copies the template to a new card form of the list class; returns the card
// name. The template comes from the folder, or from the program when missing.
QString CreateDetailCardFromTemplate(const QString &className);
// Deletes the card's form and description, read-only or not.
void DeleteDetailCardFiles(const QString &name);
// The template's file name in the folder.
inline const char *DetailCardTemplateName() { return "SablonaDetail_0.dfm"; }
