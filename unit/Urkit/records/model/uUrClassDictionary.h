#pragma once
// The process-wide map from a record class's name to the memory table (and
// its data source) that holds that class's rows.

#include <QString>
#include <memory>
#include <vector>

class DataSet;
class DataSource;

struct TUrClassDictionaryItem {
    QString UrClassName;
    DataSet *DataSet_ = nullptr;     // not owned
    DataSource *DataSource_ = nullptr; // not owned
};

class TUrClassDictionary {
public:
    void Clear() { FList.clear(); }
    int Count() const { return static_cast<int>(FList.size()); }
    // The entries in their order.
    const TUrClassDictionaryItem &Item(int index) const { return *FList.at(static_cast<size_t>(index)); }
    // Names compare without regard to case.
    int IndexOf(const QString &urClassName) const;
    const TUrClassDictionaryItem *GetItem(const QString &urClassName) const;
    // Takes the item: adds or replaces the class's entry; an item without a
    // data set removes the entry (and is only logged when there was none).
    void SetDataSet(const QString &urClassName, std::unique_ptr<TUrClassDictionaryItem> item);
    void Delete(const QString &urClassName);
    // Removes the first entry (of any class) holding that data set.
    void DeleteDataSet(const DataSet *dataSet);

private:
    std::vector<std::unique_ptr<TUrClassDictionaryItem>> FList;
};

// The global dictionary; null outside InitUrClass..DoneUrClass.
TUrClassDictionary *UrClassDictionary();
void CreateUrClassDictionary();
void FreeUrClassDictionary();
