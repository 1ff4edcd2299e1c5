/*
 * Maps a data-type code to a row of a fixed table and answers questions about a wave's name and
 * unit from that row. Setting a type stores both the code and a pointer to the row in the wave's
 * core, and the getters read that pointer without searching again. The kind tests work on the bare
 * code and need neither wave nor table.
 */
#include "app/wave/data_type.h"

#include <numbers>

#include "app/wave/engine_state.h"
#include "app/wave/wave_rec.h"

namespace {

// Order matters, since the search takes the first match: 262273 contains all bits of 129, so its
// row must stand before the plain 129 row to be found.
constexpr OvDataTypeRec kDataTypes[] = {
    {70, "F0", OV_UNIT_HZ, 0, 50.0, 400.0},
    {270465, "STRAIGHT Spectrum", OV_UNIT_SPECTRUM_DB, 1, 0.0, -1.0},
    {134, "Amplitude", OV_UNIT_NONE, 0, -1.0, 1.0},
    {262273, "Smoothed Amplitude", OV_UNIT_SPECTRUM_DB, 1, 0.0, -1.0},
    {129, "Amplitude", OV_UNIT_SPECTRUM_DB, 1, 0.0, -1.0},
    {131585, "Unwrapped Phase", OV_UNIT_RADIAN, 0, 0.0, -1.0},
    {513, "Phase", OV_UNIT_RADIAN, 0, -std::numbers::pi, std::numbers::pi},
    {263169, "Smoothed Group Delay", OV_UNIT_SECOND, 0, 0.0, -1.0},
    {1025, "Group Delay", OV_UNIT_SECOND, 0, 0.0, -1.0},
    {2050, "Cepstrum", OV_UNIT_NONE_CEPSTRUM, 0, 0.0, -1.0},
    {262, "Power", OV_UNIT_DB, 0, 0.0, -1.0},
    {4097, "Aperiodicity", OV_UNIT_DB, 0, 0.0, -1.0},
    {2113665, "Amplitude", OV_UNIT_SPECTRUM_DB, 1, 0.0, -1.0},
    {2637953, "Amplitude", OV_UNIT_SPECTRUM_DB, 1, 0.0, -1.0},
};

// Sharing some bits is not enough: 134 (0x86) has 0x06 in common with 0x46 but lacks 0x40, so it
// is no F0 code.
bool hasAllBits(int code, int bits) { return (code & bits) == bits; }

const OvDataTypeRec *rowOf(OvWaveRec *wave)
{
    return wave != nullptr && wave->core != nullptr ? wave->core->data_type_rec : nullptr;
}

// Needs a non-null wave; the wave's own state takes precedence over the global one.
bool isLinearSpectrum(OvWaveRec *wave)
{
    const OvWaveStateRec *state = wave->wave_state != nullptr ? wave->wave_state : &ovWaveState;
    return state->linear_spectrum == 1;
}

// The result is a string literal, not to be freed; both unitless codes end in the default.
const char *unitText(int unit)
{
    switch (unit) {
    case OV_UNIT_SPECTRUM_DB:
    case OV_UNIT_DB: return "dB";
    case OV_UNIT_HZ: return "Hz";
    case OV_UNIT_SECOND: return "s";
    case OV_UNIT_RADIAN: return "rad";
    default: return nullptr;
    }
}

const char *bracketedUnitText(int unit)
{
    switch (unit) {
    case OV_UNIT_SPECTRUM_DB:
    case OV_UNIT_DB: return "[dB]";
    case OV_UNIT_HZ: return "[Hz]";
    case OV_UNIT_SECOND: return "[s]";
    case OV_UNIT_RADIAN: return "[rad]";
    default: return nullptr;
    }
}

} // namespace

const OvDataTypeRec *ovFindDataType(int code)
{
    for (const OvDataTypeRec &row : kDataTypes) {
        if ((row.mask & ~code) == 0) return &row;
    }
    return nullptr;
}

int ovSetDataType(OvWaveRec *wave, int code)
{
    if (wave == nullptr || wave->core == nullptr) return 0;
    const OvDataTypeRec *row = ovFindDataType(code);
    wave->core->data_type = row != nullptr ? code : 0;
    // The table is read-only; nothing writes through the core's pointer.
    wave->core->data_type_rec = const_cast<OvDataTypeRec *>(row);
    return row != nullptr ? 1 : 0;
}

const char *ovGetDataTypeName(OvWaveRec *wave)
{
    const OvDataTypeRec *row = rowOf(wave);
    return row != nullptr ? row->name : nullptr;
}

const char *ovGetDataTypeUnit(OvWaveRec *wave, int bracket_flag)
{
    const OvDataTypeRec *row = rowOf(wave);
    if (row == nullptr) return nullptr;
    // Only the spectrum unit depends on the linear setting; Power, with OV_UNIT_DB, keeps its
    // "dB".
    if (row->unit == OV_UNIT_SPECTRUM_DB && isLinearSpectrum(wave)) return nullptr;
    return bracket_flag ? bracketedUnitText(row->unit) : unitText(row->unit);
}

int ovIsF0Type(int code) { return hasAllBits(code, 0x46) ? 1 : 0; }
int ovIsPowerType(int code) { return hasAllBits(code, 0x106) ? 1 : 0; }
int ovIsAperiodicityType(int code) { return hasAllBits(code, 0x1001) ? 1 : 0; }
int ovIsStraightType(int code) { return hasAllBits(code, 0x2000) ? 1 : 0; }
