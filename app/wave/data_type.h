#pragma once
// The data-type table that gives a document's value axis its name, unit and
// default range, and what kind of analysis a code names. The names of
// analysis types and window functions are settings (settings/type_names).

#include "app/settings/type_names.h"

struct OvWaveRec;

// Unit codes of a data type.
#define OV_UNIT_NONE 0
#define OV_UNIT_SPECTRUM_DB 1
#define OV_UNIT_DB 3
#define OV_UNIT_HZ 4
#define OV_UNIT_SECOND 5
#define OV_UNIT_RADIAN 6
#define OV_UNIT_NONE_CEPSTRUM (-1)

// The data-type code of sound.
#define OV_DATA_TYPE_SOUND 134

// One row of the data-type table. A default maximum below the default
// minimum means an automatic range.
struct OvDataTypeRec {
    int mask;
    const char *name;
    int unit;
    int spectrum_flag;
    double default_min;
    double default_max;
};

// The first row whose mask has no bit outside the code, or NULL.
const OvDataTypeRec *ovFindDataType(int code);
// Stores the code and its row in the wave's core; without a row the core
// gets code 0 and the result is 0. 0 for a wave without core.
int ovSetDataType(OvWaveRec *wave, int code);
const char *ovGetDataTypeName(OvWaveRec *wave);
// "dB", "Hz", "s", "rad" (bracketed with bracket_flag), or NULL.
const char *ovGetDataTypeUnit(OvWaveRec *wave, int bracket_flag);

int ovIsF0Type(int code);
int ovIsPowerType(int code);
int ovIsAperiodicityType(int code);
int ovIsStraightType(int code);
