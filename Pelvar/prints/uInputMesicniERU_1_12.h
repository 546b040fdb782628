#pragma once
// The parameter dialog of the regulator's monthly report: plant, month and
// year, preset to the plants table's current plant and the previous month.
// "OK" asks before a report for a plant under 0.5 MW and sends a producer
// without a region to the settings first.

#include "DataSource.h"
#include "MemTable.h"
#include "uInputHlaseniVyrobna.h"

class TfInputMesicniERU_1_12 : public TfInputHlaseniVyrobna {
public:
    explicit TfInputMesicniERU_1_12(QWidget *parent = nullptr);
    ~TfInputMesicniERU_1_12() override;

    // The month 1..12, 0 when empty.
    int Mesic() const;
    void SetMesic(int mesic);

    TDBEls *ElsMesic;
    MemTable mdMesic;

protected:
    void Potvrdit() override;

private:
    DataSource m_dsMesic;
};
