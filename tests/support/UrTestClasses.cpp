/*
 * Builds field definitions, in-memory tables and one relation for the test records, and plugs
 * doubles into the framework. ScriptedSql replaces the global SQL runners with lambdas that log
 * each text, and the destructor of UrFramework puts default runners back. FakeSeznam reports the
 * calls it gets to a journal passed in by pointer.
 */
#include "UrTestClasses.h"

namespace urtest {

TFieldDefMX def(const char *name, TFieldType type, int index, int width, bool inDb)
{
    TFieldDefMX d;
    d.FieldName = QString::fromUtf8(name);
    d.FieldType = type;
    d.Index = index;
    d.Width = width;
    d.ExistsInDB = inDb;
    d.Visible = true;
    return d;
}

TRelArray TVyrobnaClass::GetRelArray() const
{
    TRelArray rels;
    TRel rel;
    rel.PrimaryZaznamClass = &Instance();
    rel.ZaznamClass = &TFakturaClass::Instance();
    rel.PrimaryFieldName = QStringLiteral("Kod");
    rel.ForeignFieldName = QStringLiteral("KodVyrobny");
    rels.push_back(rel);
    return rels;
}

UrFramework::UrFramework()
{
    InitUrClass();
}

UrFramework::~UrFramework()
{
    DoneUrClass();
    // Runners set by ScriptedSql hold a pointer to that object, so they must not stay for the next
    // test.
    GetUrSqlRunners() = UrSqlRunners();
}

std::unique_ptr<MemTable> table(const QStringList &columns, const std::vector<TFieldType> &types,
                                const std::vector<std::vector<Variant>> &rows)
{
    auto t = std::make_unique<MemTable>();
    // types is read with the index of columns and needs at least as many entries. Text columns get
    // a width of 50, the others 0.
    for (qsizetype i = 0; i < columns.size(); ++i)
        t->AddField(columns[i], types[static_cast<size_t>(i)], types[static_cast<size_t>(i)] == ftWideString ? 50 : 0);
    t->CreateDataSet();
    for (const auto &row : rows) t->AppendRecord(row);
    t->First();
    return t;
}

ScriptedSql::ScriptedSql()
{
    GetUrSqlRunners().openQuery = [this](TAdoConnectionMX *, const QString &sql) -> std::unique_ptr<DataSet> {
        queries << sql;
        if (answer) return answer(sql);
        // Without a script the caller still gets a real data set with no rows, not a null pointer.
        return table({QStringLiteral("id")}, {ftInteger}, {});
    };
    GetUrSqlRunners().execSQL = [this](TAdoConnectionMX *, const QString &sql) {
        statements << sql;
        return rowsAffected;
    };
}

FakeSeznam::FakeSeznam(const TZaznamClass *cls, QStringList *journal, QString name)
    : m_class(cls), m_journal(journal), m_name(std::move(name))
{
    m_mt.AddField(QStringLiteral("id"), ftInteger);
    m_mt.AddField(QStringLiteral("KodVyrobny"), ftWideString, 10);
    m_mt.CreateDataSet();
}

FakeSeznam::~FakeSeznam()
{
    if (m_journal) *m_journal << m_name + QStringLiteral(" freed");
    // The list may already be gone when the form ends; if it exists, it must drop its pointer to
    // this object.
    if (FormUrSeznList()) FormUrSeznList()->Delete(this);
}

void FakeSeznam::note(const QString &what)
{
    if (m_journal) *m_journal << m_name + QLatin1Char(' ') + what;
}

} // namespace urtest
