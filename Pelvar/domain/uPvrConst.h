#pragma once
// The product's enumerations and the constant tables built from them: meter
// tariffs, kinds of renewable source and billing periods with their display
// texts, the regions of the regulator's report, and the registers and groups
// of the main window's evidence tree.

#include "uUrSpol.h"

#include <QString>
#include <array>
#include <cstdint>

// tsSazbaNull, not tsNull: the list marks of the forms layer use that name.
enum TTarifniSazba : uint8_t { tsSazbaNull, tsJednotarifni, tsDvoutarifni };
enum TDruhOZE : uint8_t { ozeNull, ozeFotovoltaika, ozeVodni, ozeVetrna, ozeBioplynova };
enum TVyuctovaciObdobi : uint8_t { voNull, voMesicni, voCtvrtletni, voPulrocni, voRocni };

// Display texts indexed by the enumerations; index 0 is empty. They are the
// value lists of the plant's fields.
extern const std::array<QString, 3> TarifniSazbaText;
extern const std::array<QString, 5> DruhOZEText;
extern const std::array<QString, 5> VyuctovaciObdobiText;

// The regions 1..14 of the producer's setting "firma_IdKraje"; index 0 is empty.
constexpr int PocetKraju = 14;
extern const std::array<QString, PocetKraju + 1> KrajeText;

// Groups of the evidence tree 1..4; index 0 is empty.
extern const std::array<QString, 5> SkupinyEvidenceText;

// The registers of the evidence tree as the main window hands them to the
// framework: a first row with every field empty, then the product's twelve.
// Every row is disabled; the main window enables them.
TEvidenceArray EvidencePvr();

// Names of the product's code lists by agenda type (the low seven bits of
// TypAg); every entry is empty, so the framework's own naming applies.
extern const std::array<QString, 16> NazvyCisPvr;

// The product's table names by table type; index 0 is empty.
extern const std::array<QString, 9> NazvyTabulekPvr;
// The table name of a table type; an unknown type is an unexpected value.
QString NazevTabulkyPvr(int typTab);
