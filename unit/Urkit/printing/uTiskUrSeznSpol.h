#pragma once
// What a printed list shows: the printed columns in their order, the
// heading, the company line, sums, coloured captions, the orientation, the
// signatures and the columns of a detail table. Users keep several named
// settings per list as rows of a code list whose "Data" holds them as XML
// (older rows hold a text of one value per line, still read).

#include "uClassMX.h"

#include <QFlags>
#include <QString>
#include <memory>

class TCisZaznamClass;
struct TPripojeni;

// The signature block under the list.
struct TPodpisSezn {
    bool Visible = false;
    QString frxPodpis1, frxPodpis2;
    QString frxPodpisValue1, frxPodpisValue2;
};

// Detail columns printed as rows under each list row; in use when FieldNames is not empty.
struct TTiskSeznNasDetail {
    StringArray FieldNames;
    TFieldDefsMXArray FieldDefsMX;
    QString Nazev;        // the caption of its column chooser
    bool Zapnuty = false; // the settings dialog shows that chooser
};

// How a list with a detail table prints its bands: framed cells, a caption row.
struct TDefTiskMD {
    bool RamecekDat = false;
    bool Titulek = false;
};

enum TTiskSeznOption {
    tsoNazevReadOnly = 1,       // the name cannot be edited
    tsoKontrolaNazvu = 2,       // the name is required and unique
    tsoNepovolitTiskSouctu = 4, // sums cannot be chosen
};
Q_DECLARE_FLAGS(TTiskSeznOptions, TTiskSeznOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TTiskSeznOptions)

enum class TPrinterOrientation { Portrait, Landscape };

class TTiskSeznNas {
public:
    // Descendants are made by Create, which finishes them once their own
    // virtual operations are in place.
    template <class T = TTiskSeznNas>
    static std::unique_ptr<T> Create(const TCisZaznamClass *cisZaznamClass, const QString &ownerName,
                                     const TFieldDefsMXArray &fieldDefsMXMaster)
    {
        std::unique_ptr<T> nas(new T(cisZaznamClass, ownerName, fieldDefsMXMaster));
        nas->Init();
        return nas;
    }
    virtual ~TTiskSeznNas();
    TTiskSeznNas(const TTiskSeznNas &) = delete;
    TTiskSeznNas &operator=(const TTiskSeznNas &) = delete;

    // --- Operations a descendant overrides ---
    // The detail table's definitions, taken at creation.
    virtual TFieldDefsMXArray GetFieldDefsMXDetail() const { return {}; }
    // The XML element is named by the owner name instead of "TiskSeznNas".
    virtual bool XmlItemHasOwnerName() const { return false; }
    virtual TDefTiskMD GetDefTiskMaster() const { return {}; }
    virtual TDefTiskMD GetDefTiskDetail() const { return {}; }
    // A caption callers may give a print button.
    virtual QString GetNazevTlacitka() const { return {}; }

    // --- Stored rows ---
    // Reads the row of the code (only a default row with vychozi); its id, 0
    // when none. A damaged "Data" is logged and the rest still read. Printed
    // columns the list no longer defines are dropped in any case.
    int Load(const QString &kod, const TPripojeni &pripojeni, bool nactiData, bool vychozi);
    // Writes the settings into the row `id` (a new row for 0 or less); id
    // becomes the row's id.
    void Save(int &id, const QString &kod, const TPripojeni &pripojeni, bool vychozi, const QString &kodUziv);
    // The settings from a stored text: XML, or the older line form.
    void LoadFromXml(const QString &data);
    // Writes the settings element into the XML text, keeping its other
    // elements; a text that is not XML is replaced.
    void SaveToXml(QString &data) const;
    // The element's name in the XML document.
    QString XmlItemName() const;

    const TCisZaznamClass *CisZaznamClass() const { return FCisZaznamClass; }
    const TFieldDefsMXArray &FieldDefsMXMaster() const { return FFieldDefsMXMaster; }
    TFieldDefsMXArray &FieldDefsMXMaster() { return FFieldDefsMXMaster; }
    void SetFieldDefsMXMaster(const TFieldDefsMXArray &value) { FFieldDefsMXMaster = value; }
    const StringArray &FieldNamesDetail() const { return FFieldNamesDetail; }
    void SetFieldNamesDetail(const StringArray &value) { FFieldNamesDetail = value; }
    const TFieldDefsMXArray &FieldDefsMXDetail() const { return FFieldDefsMXDetail; }
    TFieldDefsMXArray &FieldDefsMXDetail() { return FFieldDefsMXDetail; }
    TTiskSeznNasDetail &TiskSeznNasDetail() { return FTiskSeznNasDetail; }
    const TTiskSeznNasDetail &TiskSeznNasDetail() const { return FTiskSeznNasDetail; }
    TPodpisSezn &PodpisSezn() { return FPodpisSezn; }
    const TPodpisSezn &PodpisSezn() const { return FPodpisSezn; }
    const QString &OwnerName() const { return FOwnerName; }

    StringArray FieldNamesMaster;
    QString Nazev;
    QString Nadpis;
    QString PopisDat = QStringLiteral("Seznam");
    bool TiskFirma = false;
    bool TiskSoucty = false;
    bool TiskPodbarvitTitulek = true;
    TPrinterOrientation PrinterOrientation = TPrinterOrientation::Portrait;

protected:
    TTiskSeznNas(const TCisZaznamClass *cisZaznamClass, const QString &ownerName,
                 const TFieldDefsMXArray &fieldDefsMXMaster);
    virtual void Init();

private:
    void LoadFromText(const QString &data);

    const TCisZaznamClass *FCisZaznamClass;
    TFieldDefsMXArray FFieldDefsMXMaster;
    StringArray FFieldNamesDetail;
    TFieldDefsMXArray FFieldDefsMXDetail;
    TPodpisSezn FPodpisSezn;
    QString FOwnerName;
    TTiskSeznNasDetail FTiskSeznNasDetail;
};
