/*
 * Goes through the class's field definitions and hands their display formats to the matching
 * numeric fields.
 */
#include "DatasetDisplayFormat.h"

#include "DataSet.h"
#include "Field.h"
#include "FieldTypes.h"
#include "uUrClass.h"

void SetDisplayFormatDataset(const TZaznamClass &cls, DataSet &dataSet)
{
    for (const TFieldDefMX &d : cls.GetFieldDefsMX()) {
        Field *f = dataSet.FindField(d.FieldName);
        // A definition without a field in this dataset is passed over.
        if (!f || !IsNumericFieldType(f->DataType()) || !f->DisplayFormat().isEmpty()) continue;
        if (!d.DisplayFormat.isEmpty()) f->SetDisplayFormat(d.DisplayFormat);
    }
}
