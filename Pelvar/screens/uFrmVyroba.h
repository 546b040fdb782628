#pragma once
// The quantities of one month of one plant: for each metered quantity the
// month's value and the value from the start of the year, kept consistent
// with the previous month's cumulative values. Hosted by the production and
// the invoice editors, which bind it to their master dataset.

#include "uMesice.h"
#include "uPvrClass.h"

#include <QWidget>
#include <array>
#include <functional>

class DataSource;
class DBNumberEdit;
class QGroupBox;

class TfrmVyroba : public QWidget {
public:
    explicit TfrmVyroba(QWidget *parent = nullptr);
    ~TfrmVyroba() override;

    // Binds the twelve edits and the change handlers to the dataset's fields.
    void SetDatasource(DataSource *source);
    DataSource *Datasource() const { return FDatasource; }

    // The hosting form's record; its class decides the table the queries read.
    TVyrobaBase *VyrobaBase = nullptr;
    // Called after every handled change of a quantity.
    std::function<void()> OnPrepocetEvent;

    // The hosting form's own lock, which the change handlers respect too.
    std::function<bool()> FormLocked;
    bool LockEvent() const { return FLockEvent > 0 || (FormLocked && FormLocked()); }
    void SetLockEvent(bool value) { FLockEvent += value ? 1 : -1; }

    // Reloads the cumulative values of the month before the current row's month.
    void InitPredchoziKumulUdaje();
    const TKumulUdaje &PredchoziKumulUdaje() const { return FPredchoziKumulUdaje; }
    bool PredchoziKumulUdajeExists() const { return FPredchoziKumulUdajeExists; }

    // The month's value of a quantity changed: the cumulative one follows.
    void UdajChange(TTypKumulUdaj typ);
    // The cumulative value changed: the month's one follows.
    void UdajKumulChange(TTypKumulUdaj typ);

    // Takes the plant's tariff.
    void AfterVyberVyrobny(const TVyrobna &vyrobna);
    TTarifniSazba TarifniSazba() const { return FTarifniSazba; }
    void SetEnabledControls();
    // Another row of the same table belongs to the same plant and month.
    bool DuplicitniVyrobaMesic() const;
    // The tariff panel of the month's values (kumul false) or the cumulative ones.
    void DvoutarifniSazba(bool kumul);

    // The month's and the cumulative edits, indexed by quantity (index 0 unused).
    std::array<DBNumberEdit *, 7> editMesic{};
    std::array<DBNumberEdit *, 7> editKumul{};
    QGroupBox *gbDvoutarifniSazba = nullptr;

private:
    Currency hodnota(const QString &field) const;
    void setHodnota(const QString &field, Currency value);

    DataSource *FDatasource = nullptr;
    TKumulUdaje FPredchoziKumulUdaje{};
    bool FPredchoziKumulUdajeExists = false;
    TTarifniSazba FTarifniSazba = tsSazbaNull;
    int FLockEvent = 0;
};
