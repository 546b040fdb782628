/*
 * Holds the process-wide list of record classes and answers searches over it. CreateUrClassList
 * has to run before RegisterUrClass and before the searches that go through registry(), which
 * assert that the list exists. The lists store plain pointers and do not own the classes, so a
 * registered class must outlive every list that names it. Derived lists are new objects owned by
 * the caller and keep registration order, except that UrClassesInOrder rearranges the classes so
 * that masters come first, and UrTableNames relies on that order.
 */
#include "uUrClassList.h"

#include "StringFunctions.h"
#include "uUrClass.h"

namespace {
std::unique_ptr<TUrClassList> g_classList;

TUrClassList &registry()
{
    MX_ASSERT(g_classList);
    return *g_classList;
}
} // namespace

const TZaznamClass *TUrClassList::First() const
{
    MX_ASSERT(!m_items.empty());
    return m_items.front();
}

int TUrClassList::FindUrClass(const TTypTabAg &typTabAg) const
{
    // The first match in registration order wins, so a loose search depends on that order. With
    // two classes of the same TypTab registered with TypAg 1 and then 2, a search with TypAg 0
    // returns the first, and a search with TypAg 2 skips it.
    for (size_t i = 0; i < m_items.size(); ++i) {
        const TTypTabAg t = m_items[i]->GetTypTabAg();
        if (t.TypTab != typTabAg.TypTab) continue;
        if (typTabAg.Apl != aplNull && t.Apl != typTabAg.Apl) continue;
        if (typTabAg.TypAg != 0 && t.TypAg != typTabAg.TypAg) continue;
        return static_cast<int>(i);
    }
    return -1;
}

const TZaznamClass *TUrClassList::ClassByMT(const DataSet *mt) const
{
    for (const TZaznamClass *cls : m_items)
        if (cls->GetMemoryTable() == mt) return cls;
    return nullptr;
}

const TZaznamClass *TUrClassList::ClassByName(const QString &name) const
{
    for (const TZaznamClass *cls : m_items)
        if (cls->ClassName() == name) return cls;
    return nullptr;
}

std::unique_ptr<TUrClassList> TUrClassList::GetUrClassList(const TZaznamClass &ancestor) const
{
    auto result = std::make_unique<TUrClassList>();
    for (const TZaznamClass *cls : m_items)
        if (cls->InheritsFrom(ancestor)) result->Add(cls);
    return result;
}

std::unique_ptr<TUrClassList> TUrClassList::GetUrClassListMaVP() const
{
    auto result = std::make_unique<TUrClassList>();
    for (const TZaznamClass *cls : m_items)
        if (cls->GetMaVP()) result->Add(cls);
    return result;
}

std::unique_ptr<TUrClassList> TUrClassList::GetUrClassListMaPripojeneDok() const
{
    auto result = std::make_unique<TUrClassList>();
    for (const TZaznamClass *cls : m_items) {
        MX_ASSERT(cls != nullptr);
        if (cls->GetMaPripojeneDok()) result->Add(cls);
    }
    return result;
}

bool TUrClassListEnumerator::MoveNext()
{
    // FIndex starts at -1, so an empty list gives -1 >= -1 and stops at once. With two classes the
    // calls move to 0, then 1, then return false and leave FIndex on the last class.
    if (FIndex >= FList.Count() - 1) return false;
    ++FIndex;
    return true;
}

void CreateUrClassList()
{
    g_classList = std::make_unique<TUrClassList>();
}

void FreeUrClassList()
{
    g_classList.reset();
}

TUrClassList *UrClassList()
{
    return g_classList.get();
}

void RegisterUrClass(const TZaznamClass &cls)
{
    registry().Add(&cls);
}

std::unique_ptr<TUrClassList> UrClassListOf(const TZaznamClass &ancestor)
{
    if (!g_classList) throw Exception(QStringLiteral("Není přiřazen UrClassList!"));
    return g_classList->GetUrClassList(ancestor);
}

const TZaznamClass *UrClassByTypTabAg(const TTypTabAg &typTabAg)
{
    const int i = registry().FindUrClass(typTabAg);
    return i < 0 ? nullptr : registry().GetItem(i);
}

const TZaznamClass *UrClassByMT(const DataSet *mt)
{
    return registry().ClassByMT(mt);
}

std::unique_ptr<TUrClassList> UrClassListDetails(const TZaznamClass &masterClass)
{
    auto result = std::make_unique<TUrClassList>();
    // Only direct details match: a class whose master is itself a detail of masterClass is left
    // out.
    for (const TZaznamClass *cls : registry())
        if (cls->GetMasterClass() == &masterClass) result->Add(cls);
    return result;
}

std::unique_ptr<TUrClassList> UrClassesInOrder(TApl apl)
{
    std::vector<const TZaznamClass *> remaining;
    const auto all = UrClassListOf(TZaznamClass::Instance());
    for (const TZaznamClass *cls : *all)
        if (cls->GetApl() == apl) remaining.push_back(cls);

    auto result = std::make_unique<TUrClassList>();
    auto placed = [&result](const TZaznamClass *cls) {
        for (const TZaznamClass *done : *result)
            if (done == cls) return true;
        return false;
    };
    // Each pass places the classes whose master is already in the result and carries the others
    // over. For C (master B), B (master A) and A in that order, the passes place A, then B, then
    // C. The result grows during a pass, so a master standing before its detail lets both in at
    // once.
    while (!remaining.empty()) {
        std::vector<const TZaznamClass *> next;
        for (const TZaznamClass *cls : remaining) {
            const TZaznamClass *master = cls->GetMasterClass();
            if (master == nullptr || placed(master))
                result->Add(cls);
            else
                next.push_back(cls);
        }
        // A pass that places nothing would repeat for ever: some master is
        // not registered for this application.
        if (next.size() == remaining.size()) {
            QStringList names;
            // A class without a master was placed in the pass above, so GetMasterClass() is not
            // null here. The list also names classes blocked indirectly, through a master that is
            // itself waiting.
            for (const TZaznamClass *cls : next)
                names << cls->ClassName() + QStringLiteral(" (") + cls->GetMasterClass()->ClassName() +
                             QLatin1Char(')');
            throw EUrError(QStringLiteral("Řídicí třída není registrována pro tuto aplikaci: ") +
                               names.join(QStringLiteral(", ")),
                           MB_ICONERROR);
        }
        remaining = std::move(next);
    }
    return result;
}

StringArray UrTableNames(TApl apl)
{
    StringArray names;
    const auto ordered = UrClassesInOrder(apl);
    for (const TZaznamClass *cls : *ordered) {
        const QString name = cls->GetTableName();
        bool seen = false;
        // Several classes can share one table. The name stays at its first position, so a master's
        // table still precedes those that first appear with its details.
        for (const QString &n : names)
            if (SameText(n, name)) seen = true;
        if (!seen) names << name;
    }
    return names;
}

const TZaznamClass *NajdiTriduZaznamu(const QString &className)
{
    const TUrClassList *registry = UrClassList();
    // Without a registry this returns null instead of asserting, and unlike ClassByName it ignores
    // case.
    if (!registry) return nullptr;
    for (const TZaznamClass *cls : *registry)
        if (AnsiSameText(cls->ClassName(), className)) return cls;
    return nullptr;
}
