/*
 * Follows a change of a record's key through the relations of its class. Aktualizace rewrites the
 * referring rows by a condition on the old key, then finds them again by the new key to learn
 * their ids. These go to the open lists at once, or are collected until InsertUpdateRecords sends
 * them in one batch. The record must still hold its old field values when Aktualizace runs, since
 * both the test for a change and the condition read them.
 */
#include "uRelace.h"

#include "DataSet.h"
#include "Field.h"
#include "Format.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "uFormUrSeznList.h"
#include "uUrClassList.h"

namespace {
StringArray splitNames(const QString &names)
{
    // A composite key is a list of names joined by ";", and primary and foreign names pair up by
    // position: "A;B" with "X;Y" pairs A with X and B with Y.
    return SplitToStrArray(names, QStringLiteral(";"), false, true, true);
}

} // namespace

void TRelaceDeleter::operator()(TRelace *relace) const
{
    delete relace;
}

TRel TRelace::ReverseRel(const TRel &rel)
{
    TRel r = rel;
    std::swap(r.PrimaryZaznamClass, r.ZaznamClass);
    std::swap(r.PrimaryFieldName, r.ForeignFieldName);
    // The extra condition was written for the table of the original ZaznamClass, which after the
    // swap is no longer the one being searched.
    r.AdditionalWhere.clear();
    return r;
}

QString TRelace::GetFieldQuote(const QString &fieldName) const
{
    const TFieldDefMX def = FZaznam.Class().FindFieldDefMX(fieldName, &FZaznam.FieldDefs());
    if (def.FieldType == ftString || def.FieldType == ftWideString) return QStringLiteral("'");
    // Text and integer columns are the only ones supported as keys; another type fails the
    // assertion below.
    if (IsIntegerFieldType(def.FieldType)) return QString();
    MX_ASSERT_MSG(false, QStringLiteral("FieldName: ") + fieldName + QStringLiteral("  TableName: ") +
                             FZaznam.Class().GetTableName());
    return QString();
}

QString TRelace::Literal(const QString &primaryField, const Variant &value) const
{
    const QString text = VarToStr(value);
    // The type comes from the primary field even when the literal is meant for the foreign column,
    // so the two columns must be of the same kind.
    if (GetFieldQuote(primaryField).isEmpty())
        return text.isEmpty() ? QStringLiteral("NULL") : text; // an empty integer key is no number
    return QuotedStr(text);
}

QString TRelace::GetWhereFK(const TRel &rel, bool aGetOldFieldValue, bool &prazdnaPodm) const
{
    // One value that is not empty clears the flag, so a composite key counts as empty only when
    // all its parts are.
    prazdnaPodm = true;
    const StringArray primary = splitNames(rel.PrimaryFieldName);
    const StringArray foreign = splitNames(rel.ForeignFieldName);
    MX_ASSERT(primary.size() == foreign.size());
    QString where;
    for (qsizetype i = 0; i < primary.size(); ++i) {
        const Variant value =
            aGetOldFieldValue ? FZaznam.GetOldFieldValue(primary[i]) : FZaznam.GetVariant(primary[i]);
        if (!VarToStr(value).isEmpty()) prazdnaPodm = false;
        // For foreign fields X and Y with the values 5 and abc the result is "(X=5) and
        // (Y='abc')".
        if (!where.isEmpty()) where += QStringLiteral(" and ");
        where += Format("(%s=%s)", {foreign[i], Literal(primary[i], value)});
    }
    MX_ASSERT(rel.ZaznamClass != nullptr);
    // Limits the condition to rows of the class's own TypAg. No leading space is needed, because
    // the text before it ends with a parenthesis.
    if (rel.ZaznamClass->GetTypAg() > 0) where += Format("and (TypAg=%d)", {rel.ZaznamClass->GetTypAg()});
    UrAddSqlCondition(where, rel.AdditionalWhere, QStringLiteral("AND"));
    MX_ASSERT(!where.isEmpty());
    return where;
}

QString TRelace::GetWhereFK(const TRel &rel, bool aGetOldFieldValue) const
{
    bool prazdna;
    return GetWhereFK(rel, aGetOldFieldValue, prazdna);
}

void TRelace::Aktualizace(const TPripojeni &pripojeni, bool dontSendRefresh)
{
    for (const TRel &rel : RelArray()) {
        // A fresh copy for each relation, so that one relation's own server does not carry over to
        // the next.
        TPripojeni relPripojeni = pripojeni;
        if (rel.Db) relPripojeni.dbServer = rel.Db;

        // Such a relation writes nothing to the database; only the rows in open lists are
        // corrected.
        if (rel.TypRelace == trRefresh) {
            if (FormUrSeznList()) FormUrSeznList()->RefreshRelace(FZaznam, rel);
            continue;
        }
        const StringArray primary = splitNames(rel.PrimaryFieldName);
        const StringArray foreign = splitNames(rel.ForeignFieldName);
        bool changed = false;
        for (const QString &name : primary) {
            // Compared as text, so Null and an empty string count as the same key.
            if (VarToStr(FZaznam.GetOldFieldValue(name)) != VarToStr(FZaznam.GetVariant(name))) {
                changed = true;
                break;
            }
        }
        if (!changed) continue;

        bool oldEmpty;
        const QString whereOld = GetWhereFK(rel, true, oldEmpty);
        // Rows with an empty reference refer to nothing: a key that gets its
        // first value must not take them over.
        if (oldEmpty) continue;

        QString setSQL;
        for (qsizetype i = 0; i < primary.size(); ++i) {
            if (!setSQL.isEmpty()) setSQL += QStringLiteral(", ");
            // The new values go into the SET part while whereOld still selects by the old ones: a
            // key changed from 5 to 7 gives "X=7" where "(X=5)".
            setSQL += Format("%s=%s", {foreign[i], Literal(primary[i], FZaznam.GetVariant(primary[i]))});
        }
        MX_ASSERT(!setSQL.isEmpty());
        rel.ZaznamClass->HromadnyUpdate(0, setSQL, whereOld, foreign, relPripojeni, rel.IgnorujFieldType);

        // The rows now carry the new key, so the search uses the current values. Rows that already
        // referred to that key are found too and are merely refreshed as well.
        const auto ids = UrOpenQuery(relPripojeni.dbServer, Format("select id from %s where %s",
                                                                   {rel.ZaznamClass->GetTableName(),
                                                                    GetWhereFK(rel, false)}));
        const TTypTabAg foreignIdentity = rel.ZaznamClass->GetTypTabAg();
        Field *idField = ids->FieldByName(QStringLiteral("id"));
        for (ids->First(); !ids->Eof(); ids->Next()) {
            const int id = idField->AsInteger();
            // The collected list drops duplicates, so a row reached through two relations of the
            // same class is sent once.
            if (dontSendRefresh)
                FTypTabAgIdRecList.Add(MakeTypTabAgIdRec(foreignIdentity, id));
            else if (FormUrSeznList())
                FormUrSeznList()->InsertUpdateRecord(foreignIdentity, id);
        }
    }
}

void TRelace::InsertUpdateRecords()
{
    if (FTypTabAgIdRecList.Count() == 0) return;
    // Must come before UpdateRecords, which recognises the whole-table mark -1 only when it is the
    // single id of its identity.
    FTypTabAgIdRecList.RemoveRedundant();
    if (FormUrSeznList()) FormUrSeznList()->UpdateRecords(FTypTabAgIdRecList);
    // Emptied even when there is no registry, so a later call does not send the same rows again.
    FTypTabAgIdRecList.Clear();
}

TRelArray TRelace::RelArrayReverse(const TZaznamClass &zaznamClass)
{
    TRelArray result;
    const TUrClassList *registry = UrClassList();
    if (!registry) return result;
    for (const TZaznamClass *cls : *registry) {
        for (const TRel &rel : cls->GetRelArray()) {
            if (!rel.ZaznamClass ||
                !(rel.ZaznamClass->InheritsFrom(zaznamClass) || zaznamClass.InheritsFrom(*rel.ZaznamClass)))
                continue;
            TRel copy = rel;
            // Set on a copy, so the relation held by the class stays as it was declared.
            copy.PrimaryZaznamClass = cls;
            TRelace::AddRelArray(result, copy);
        }
    }
    return result;
}
