#pragma once
// Notification settings of records: the notification of one record, the
// settings that apply to every record of a class, and when the notification
// is shown; each reads and writes its XML form.

#include "Colors.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class SimpleXmlElem;

enum TTypVelikostOkna : uint8_t { voVarianbilni, voPevna };

struct TVelikostOkna {
    TTypVelikostOkna TypVelikostOkna = voVarianbilni;
    int Width = 200;
    int Height = 200;
    static constexpr int MinWidth = 100, MaxWidth = 300, MinHeight = 80, MaxHeight = 300;
    void Init() { *this = TVelikostOkna(); }
};

struct TNastaveniVzhleduTextu {
    TColor ColorBackground = static_cast<TColor>(0x00E7A67B);
    TColor ColorText = clWindowText;
    bool Bold = false;
};

class TZobrazitUpozorneni {
public:
    virtual ~TZobrazitUpozorneni() = default;
    bool ListovaniEvidence = true;
    virtual void SaveToXml(SimpleXmlElem &node) const;
    virtual void LoadFromXml(const SimpleXmlElem &node);
    virtual void Assign(const TZobrazitUpozorneni &source);
    static QString GetListovaniEvidenceCaption();
};

class TUpznNasCentral {
public:
    // Derived settings pass their own display options.
    explicit TUpznNasCentral(std::unique_ptr<TZobrazitUpozorneni> zobrazit = std::make_unique<TZobrazitUpozorneni>());
    virtual ~TUpznNasCentral() = default;
    TVelikostOkna VelikostOkna;
    std::unique_ptr<TZobrazitUpozorneni> ZobrazitUpozorneni;
    virtual void SaveToXml(SimpleXmlElem &node) const;
    virtual void LoadFromXml(const SimpleXmlElem &node);
};

class TUpznNas {
public:
    explicit TUpznNas(std::unique_ptr<TZobrazitUpozorneni> zobrazit = std::make_unique<TZobrazitUpozorneni>());
    virtual ~TUpznNas() = default;
    QString Text;
    QString KodIcona;
    QString Url;
    TNastaveniVzhleduTextu NastaveniVzhleduTextu;
    bool ZobrazitUpozorneniIndividual = false;
    std::unique_ptr<TZobrazitUpozorneni> ZobrazitUpozorneni;
    virtual void SaveToXml(SimpleXmlElem &node) const;
    virtual void LoadFromXml(const SimpleXmlElem &node);

    static QString GetTextFromXml(const QString &xml);
    using Factory = std::function<std::unique_ptr<TUpznNas>()>;
    // Replaces the text of a record's notification document ("Upzn") and keeps
    // its other settings; the record class supplies its notification class.
    static void SetTextToXml(const QString &value, QString &xml, const Factory &create = {});
};
