#pragma once
// The display formats a record class's definitions give the numeric fields
// of a dataset: what the edit form and its details show.

class DataSet;
class TZaznamClass;

// Each numeric field without a format of its own takes its definition's format.
void SetDisplayFormatDataset(const TZaznamClass &cls, DataSet &dataSet);
