#pragma once
// The mark operations of a list and the ways a find marks its hits.

#include "uClassMX.h"

#include <cstdint>

class TfFormUrSeznBase;

enum TTypSel : uint8_t {
    tsNull,
    tsZrusitOznaceni,          // clear all marks
    tsOznacitVse,              // mark all
    tsInverze,                 // invert
    tsOznacitDleVyberu_Pridat, // mark the rows of a hit list, keeping the other marks
    tsOznacitDleVyberu_ZrusOzn // the marks become the rows of a hit list
};

enum TZpusobVyberu : uint8_t {
    zvNull,
    zvDalsiOznacit, // the hits join the marks
    zvJenOznacene,  // search among the marked rows: the marks become the marked hits
    zvZnovuOznacit  // clear the marks first, then mark the hits
};

class TZpusobVyberuCls {
public:
    explicit TZpusobVyberuCls(TfFormUrSeznBase *list) : FfFormUrSezn(list) {}

    TfFormUrSeznBase *FfFormUrSezn;

    // "Prohledat": which rows the find works on; cancelling aborts silently.
    TZpusobVyberu InputDialog();
    // Without marks zvNull unasked; otherwise the question, and for
    // zvZnovuOznacit the marks are cleared at once.
    TZpusobVyberu InputZpusobVyberu();
    // Marks the hits (record numbers from 1, or ids) the way chosen.
    void SelZpusobVyberu(TZpusobVyberu zpusob, const IntegerArray &hits, bool hledatCisloRadku);
};
