#pragma once
// Fixtures of the report tests: a people table, preparing a template from
// XML, and prepared pages as text lines.

#include "Field.h"
#include "MemTable.h"
#include "PreparedReport.h"
#include "ReportEngine.h"
#include "ReportTemplate.h"
#include "QtTestText.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

struct Person {
    int id;
    const char *name;
    const char *town;
    int amount; // whole crowns
};

// Id, Nazev, Mesto, Castka (currency): open, in the given order.
inline void fillPeople(MemTable &t, std::initializer_list<Person> people)
{
    t.SetName(QStringLiteral("mdLide"));
    t.GetFieldDefs().add(QStringLiteral("Id"), ftInteger);
    t.GetFieldDefs().add(QStringLiteral("Nazev"), ftWideString, 40);
    t.GetFieldDefs().add(QStringLiteral("Mesto"), ftWideString, 40);
    t.GetFieldDefs().add(QStringLiteral("Castka"), ftCurrency);
    t.Open();
    for (const Person &p : people) {
        t.Append();
        t.FieldByName(QStringLiteral("Id"))->SetAsInteger(p.id);
        t.FieldByName(QStringLiteral("Nazev"))->SetAsString(QString::fromUtf8(p.name));
        t.FieldByName(QStringLiteral("Mesto"))->SetAsString(QString::fromUtf8(p.town));
        t.FieldByName(QStringLiteral("Castka"))->SetAsCurrency(Currency(p.amount));
        t.Post();
    }
}

// A page without margins, `width` x `height` millimetres, around the bands.
inline QByteArray pageXml(const char *bands, const char *size = "paperWidth=\"100\" paperHeight=\"50\"")
{
    return QByteArray("<report name=\"Test\"><page name=\"Page1\" ") + size
        + " marginLeft=\"0\" marginTop=\"0\" marginRight=\"0\" marginBottom=\"0\">" + bands + "</page></report>";
}

// The texts of a page's text items, in order.
inline QStringList texts(const PreparedPage &page)
{
    QStringList out;
    for (const PreparedItem &item : page.items)
        if (item.kind == PreparedItemKind::Text)
            out << item.text;
    return out;
}

inline const PreparedItem *findItem(const PreparedPage &page, const QString &name, int occurrence = 0)
{
    for (const PreparedItem &item : page.items)
        if (item.name == name && occurrence-- == 0)
            return &item;
    return nullptr;
}

// A people table registered as "Lide", the variables and hooks a test sets,
// and preparing a template with them.
class ReportTestBase : public ::testing::Test {
protected:
    MemTable people;
    ReportDataSources sources;
    ReportVariables variables;
    ReportHooks hooks;

    void SetUp() override { sources.add(QStringLiteral("Lide"), &people); }

    // People "Osoba 1" to "Osoba count" of Brno, each with as many crowns as its number.
    void addPeople(int count)
    {
        fillPeople(people, {});
        for (int i = 1; i <= count; ++i)
            people.AppendRecord({Variant(i), Variant(QStringLiteral("Osoba %1").arg(i)), Variant(QStringLiteral("Brno")),
                                 Variant(Currency(i))});
    }

    PreparedReport prepare(const ReportTemplate &tpl)
    {
        PreparedReport out;
        PrepareReport(tpl, sources, variables, hooks, out);
        return out;
    }
    PreparedReport prepare(const QByteArray &xml) { return prepare(ReportTemplate::fromXml(xml)); }
};
