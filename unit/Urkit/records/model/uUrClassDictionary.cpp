/*
 * Keeps one process-wide dictionary that ties record class names to their data sets. SetDataSet,
 * GetItem and Delete find their entry through the linear search in IndexOf. UrClassDictionary()
 * gives null until CreateUrClassDictionary has run and again after FreeUrClassDictionary.
 */
#include "uUrClassDictionary.h"

#include "Format.h"
#include "LogMX.h"
#include "StringFunctions.h"

namespace {
std::unique_ptr<TUrClassDictionary> g_dictionary;
}

int TUrClassDictionary::IndexOf(const QString &urClassName) const
{
    // The name compared is the one inside the stored item, so an item passed to SetDataSet must
    // carry the same UrClassName as the key.
    for (size_t i = 0; i < FList.size(); ++i)
        if (SameText(FList[i]->UrClassName, urClassName)) return static_cast<int>(i);
    return -1;
}

// The pointer survives changes to other entries, because FList holds each item in its own
// allocation, but it dangles once this entry is replaced or removed.
const TUrClassDictionaryItem *TUrClassDictionary::GetItem(const QString &urClassName) const
{
    const int i = IndexOf(urClassName);
    return i < 0 ? nullptr : FList[static_cast<size_t>(i)].get();
}

void TUrClassDictionary::SetDataSet(const QString &urClassName, std::unique_ptr<TUrClassDictionaryItem> item)
{
    const int i = IndexOf(urClassName);
    const bool hasDataSet = item && item->DataSet_;
    if (i < 0) {
        if (hasDataSet) {
            FList.push_back(std::move(item));
        } else {
            WriteLog(lsWarning,
                     Format("TTqrClassDictionary.SetDataSet: Byl nalezen prázdný DataSet. ClassName: %s", {urClassName}));
        }
        return;
    }
    if (hasDataSet)
        FList[static_cast<size_t>(i)] = std::move(item);
    else
        FList.erase(FList.begin() + i);
}

void TUrClassDictionary::Delete(const QString &urClassName)
{
    const int i = IndexOf(urClassName);
    if (i >= 0) FList.erase(FList.begin() + i);
}

void TUrClassDictionary::DeleteDataSet(const DataSet *dataSet)
{
    for (auto it = FList.begin(); it != FList.end(); ++it) {
        if ((*it)->DataSet_ == dataSet) {
            FList.erase(it);
            return;
        }
    }
}

TUrClassDictionary *UrClassDictionary()
{
    return g_dictionary.get();
}

void CreateUrClassDictionary()
{
    g_dictionary = std::make_unique<TUrClassDictionary>();
}

void FreeUrClassDictionary()
{
    g_dictionary.reset();
}
