#pragma once
// A list's user prints: the user's own templates of a list printed over the
// list's records. The adapter answers the template list and its editor for
// the list form (which records, the print, the designer); the list reaches
// it through its services (TUrFormsServices::UzivatelskeSablony,
// UzivatelskyTisk), which the wiring fills with the two functions below.

#include "SeznTiskPozadavek.h"
#include "uCisPrintSezn.h"

class TfFormUrSeznBase;
class TPrintUr;
class TPrintUrDataset;

class TSeznUzivatelskyTisk : public ISeznTiskSablony {
public:
    explicit TSeznUzivatelskyTisk(TfFormUrSeznBase &list) : FList(list) {}

    void UzivatelskyTiskSezn(Field &data) override;
    bool UzivatelskyTiskSeznNavrh(Field &data, int dotazovatNaTiskAZ, bool bezDotazuUlozeni) override;
    void RefreshMenuItemTiskUziv() override;

    // The template in data over the chosen records: in the designer (true
    // when a change was stored into data), or through the print question
    // (preview allowed) to the output chosen.
    bool Tisk(Field &data, bool design, TDotazTiskVyberZaznamu vyber, bool bezDotazuUlozeni);

    // Which records a template's setting prints: 0 asks (the current record
    // offered), 1 asks for marked or all, 2 the current record.
    TDotazTiskVyberZaznamu VyberZaznamu(int dotazovatNaTiskAZ);

private:
    TfFormUrSeznBase &FList;
};

// "Uživatelský tisk": the list's template list on the template used last;
// the template picked there prints and becomes idCisPrint.
void OtevritUzivatelskeSablony(TfFormUrSeznBase &list, const TCisZaznamClass &sablony, int &idCisPrint);
// A template row's "Data" printed over the list.
void UzivatelskyTiskSeznamu(TfFormUrSeznBase &list, Field &data);

// After a list's print loaded its template: a user print's list learns the
// data sets the template prints; outside the designer a report object bound
// to a field no data set offers is named in a warning, and the print goes on.
void PrintSeznAfterLoadReport(TPrintUr &print, bool design, TfFormUrSeznBase &list);
// The first field a report object shows that is not among the labels of the
// print's data sets; empty when every one is (or no data set has labels).
QString ChybejiciOdkazPole(const TPrintUrDataset &print);
