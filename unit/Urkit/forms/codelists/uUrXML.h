#pragma once
// The record XML file: one record with its user-defined fields and its detail
// records written as an "envelope" document, and a record read back from it.
// Code lists save and load single rows through it.

#include <QString>
#include <functional>
#include <memory>

class DataSet;
class SimpleXmlElem;
class TZaznamBase;
class TZaznamClass;
struct TPripojeni;

// Told of each detail class with its query and of each written record element,
// so that a caller can add to the file.
struct TUrXmlObserver {
    std::function<void(const TZaznamClass &detailClass, DataSet &query)> OnDetail;
    std::function<void(const TZaznamBase &zaznam, SimpleXmlElem &element)> OnZaznam;
};

// Writes the record to a new file in the temporary folder, named by the
// class's name and the record's number; returns its full name.
QString ExportZaznamXml(const TZaznamBase &zaznam, const TUrXmlObserver *observer = nullptr);
// The document text of the record (what the file holds).
QString ZaznamToXml(const TZaznamBase &zaznam, const TUrXmlObserver *observer = nullptr);

// A new record of the class on the connections, read from the XML text; the
// caller owns and posts it. Any fault raises EUrError "Chyba při importu XML: ...".
std::unique_ptr<TZaznamBase> ImportZaznamXml(const TZaznamClass &zaznamClass, const QString &text,
                                             const TPripojeni &pripojeni);
// The same from a file; a missing file raises EUrError "Soubor neexistuje "%s"".
std::unique_ptr<TZaznamBase> ImportZaznamXmlFile(const TZaznamClass &zaznamClass, const QString &fileName,
                                                 const TPripojeni &pripojeni);
