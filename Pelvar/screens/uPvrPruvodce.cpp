/*
 * Points the wizard at the shared 48-pixel pictures, or at none while TabVCLUr() is null.
 */
#include "uPvrPruvodce.h"

#include "uTabVCLUr.h"

void TfPvrPruvodce::SetImageList()
{
    FImageList = TabVCLUr() ? &TabVCLUr()->ImageList48 : nullptr;
}
