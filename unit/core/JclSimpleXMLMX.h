#pragma once
// The small XML document in which settings objects are kept as text:
// one root element, elements with a text value, attributes and child
// elements. Names are looked up without regard to case; attributes keep
// their order.
//
// Reading decodes values by one of two rule sets. A document that declares
// no encoding header, or exactly "iso-8859-1", uses the legacy rules of the
// stored ANSI documents: "&#N;" / "&#xH;" give the Windows-1250 character of
// the number's low byte (numbers above 0 only), the five named entities are
// matched without regard to case, and every other "&" stays as written.
// Any other header uses the XML rules: the five entities as written and
// numeric references to Unicode characters; unknown references stay as written.
//
// Writing escapes & < > " (and control characters as numeric references),
// indents by two spaces and ends lines with CR LF. A NUL character has no
// form in XML: a value holding one is refused with ESimpleXmlError.
//
// Elements nest at most SimpleXmlMaxDepth levels deep (the root is level 1);
// a deeper document is refused both when read and when written.

#include "Exception.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

PELVAR_DECLARE_EXCEPTION(ESimpleXmlError, Exception);

constexpr int SimpleXmlMaxDepth = 256;

// A name with a text value: an attribute, and the name and value of an element.
class SimpleXmlNamedValue {
public:
    SimpleXmlNamedValue(QString name, QString value) : Name(std::move(name)), Value(std::move(value)) {}
    QString Name;
    QString Value;
    int IntValue(int Default = 0) const;
    bool BoolValue(bool Default = false) const;
};

class SimpleXmlProp : public SimpleXmlNamedValue {
public:
    using SimpleXmlNamedValue::SimpleXmlNamedValue;
};

// The lookups by name that the attribute and the element lists share: the list
// (Derived) finds its first item of a name (ItemNamed), names compared without
// regard to case.
template <class Derived, class Item>
class SimpleXmlNamedList {
public:
    const Item *ItemNamed(const QString &Name) const
    {
        return const_cast<Derived *>(static_cast<const Derived *>(this))->ItemNamed(Name);
    }
    QString Value(const QString &Name, const QString &Default = {}) const
    {
        const Item *item = ItemNamed(Name);
        return item ? item->Value : Default;
    }
    int IntValue(const QString &Name, int Default = 0) const
    {
        const Item *item = ItemNamed(Name);
        return item ? item->IntValue(Default) : Default;
    }
    bool BoolValue(const QString &Name, bool Default = false) const
    {
        const Item *item = ItemNamed(Name);
        return item ? item->BoolValue(Default) : Default;
    }
};

class SimpleXmlProps : public SimpleXmlNamedList<SimpleXmlProps, SimpleXmlProp> {
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    SimpleXmlProp &Item(int Index) { return m_items.at(static_cast<size_t>(Index)); }
    const SimpleXmlProp &Item(int Index) const { return m_items.at(static_cast<size_t>(Index)); }

    // Appends an attribute (an existing one of the same name is not replaced).
    // The reference stays valid until the next Add or Delete.
    SimpleXmlProp &Add(const QString &Name, const QString &Value);
    SimpleXmlProp &Add(const QString &Name, int Value);
    // Booleans are written "-1" and "0".
    SimpleXmlProp &Add(const QString &Name, bool Value);
    SimpleXmlProp &Add(const QString &Name, const char *Value) { return Add(Name, QString::fromUtf8(Value)); }

    SimpleXmlProp *ItemNamed(const QString &Name);
    using SimpleXmlNamedList::ItemNamed;

    void Delete(const QString &Name);
    void Clear() { m_items.clear(); }

private:
    std::vector<SimpleXmlProp> m_items;
};

class SimpleXmlElem;

class SimpleXmlElems : public SimpleXmlNamedList<SimpleXmlElems, SimpleXmlElem> {
public:
    explicit SimpleXmlElems(SimpleXmlElem *owner) : m_owner(owner) {}
    int Count() const { return static_cast<int>(m_items.size()); }
    SimpleXmlElem &Item(int Index) { return *m_items.at(static_cast<size_t>(Index)); }
    const SimpleXmlElem &Item(int Index) const { return *m_items.at(static_cast<size_t>(Index)); }

    // Appends a child element; references stay valid while it exists.
    SimpleXmlElem &Add(const QString &Name, const QString &Value = {});
    SimpleXmlElem &Add(const QString &Name, int Value);
    SimpleXmlElem &Add(const QString &Name, bool Value);

    // The first child of that name, or nullptr.
    SimpleXmlElem *ItemNamed(const QString &Name);
    using SimpleXmlNamedList::ItemNamed;

    void Delete(int Index);
    void Delete(const QString &Name);
    void Clear() { m_items.clear(); }

private:
    SimpleXmlElem *m_owner;
    std::vector<std::unique_ptr<SimpleXmlElem>> m_items;
};

class SimpleXmlElem : public SimpleXmlNamedValue {
public:
    explicit SimpleXmlElem(QString name = {}, SimpleXmlElem *parent = nullptr)
        : SimpleXmlNamedValue(std::move(name), {}), m_parent(parent), m_items(this) {}
    SimpleXmlElem(const SimpleXmlElem &) = delete;
    SimpleXmlElem &operator=(const SimpleXmlElem &) = delete;

    SimpleXmlElem *Parent() const { return m_parent; }
    SimpleXmlProps &Properties() { return m_props; }
    const SimpleXmlProps &Properties() const { return m_props; }
    SimpleXmlElems &Items() { return m_items; }
    const SimpleXmlElems &Items() const { return m_items; }

    // Removes the value, the attributes and the children.
    void Clear();

private:
    SimpleXmlElem *m_parent;
    SimpleXmlProps m_props;
    SimpleXmlElems m_items;
};

// The XML declaration of a document.
struct SimpleXmlProlog {
    bool HasHeader = true;
    QString Version = QStringLiteral("1.0");
    QString Encoding = QStringLiteral("utf-16");
    bool Standalone = true;
};

class TJclSimpleXMLMX {
public:
    // A new document: header with encoding "utf-16" and standalone, an unnamed empty root.
    TJclSimpleXMLMX();

    SimpleXmlElem &Root() { return *m_root; }
    const SimpleXmlElem &Root() const { return *m_root; }
    SimpleXmlProlog &Prolog() { return m_prolog; }
    const SimpleXmlProlog &Prolog() const { return m_prolog; }

    // Called with every value read, after the entity rules.
    std::function<void(QString &)> OnDecodeValue;

    // Replaces the document by the parsed text; an empty or blank text gives
    // an empty document without header. Malformed text raises ESimpleXmlError.
    void LoadFromString(const QString &Value);
    // The header (when the prolog has one) and the root element. An unnamed
    // root writes nothing; an unnamed root with content raises ESimpleXmlError.
    QString SaveToString() const;

    // Files: a byte-order mark decides the encoding; without one, a header that
    // names "iso-8859-1" or "windows-1250" means Windows-1250 bytes, else UTF-8.
    // Saving uses the prolog's encoding: UTF-16 LE with a mark by default,
    // UTF-8 with a mark for "utf-8", Windows-1250 for the two ANSI names.
    void LoadFromFile(const QString &FileName);
    void SaveToFile(const QString &FileName) const;

    // Value decoding by the document's rules (see the top of this header).
    void DecodeValue(QString &Value) const;

private:
    SimpleXmlProlog m_prolog;
    std::unique_ptr<SimpleXmlElem> m_root;
};

// A new document as the whole program creates them.
std::unique_ptr<TJclSimpleXMLMX> CreateSimpleXML();
