/*
 * Converts between note names, frequencies and white-key positions through one index from 0 (C) to
 * 11 (B). Names are looked up in kNoteNames and the index then selects from the key tables, so the
 * tables must keep the same order. Semitones are counted from C of the base octave, and whole
 * octaves are split off with a floor so that pitches below it still get an index in range.
 */
#include "vector/note.h"

#include <cmath>

#include "base/debug.h"
#include "base/memory.h"
#include "base/numeric.h"

namespace {

constexpr int kNotesPerOctave = 12;
constexpr int kNoteA = 9;
constexpr double kPitchA = 440.0;

constexpr const char *kNoteNames[kNotesPerOctave] = {"C",  "C#", "D",  "D#", "E",  "F",
                                                     "F#", "G",  "G#", "A",  "A#", "B"};
// White keys count from 0 (C) to 6 (B). A white key maps to itself in both tables, while C# gives
// 1 (D) here and 0 (C) in the table below.
constexpr int kWhiteKeyAbove[kNotesPerOctave] = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
constexpr int kWhiteKeyBelow[kNotesPerOctave] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
constexpr int kBlackKey[kNotesPerOctave] = {0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0};

// C, D and E share 500 cents, F, G, A and B share 700; C's lower edge is at -50.
constexpr double kLowestEdge = -50.0;
constexpr double kLowerGroupCents = 500.0;
constexpr double kUpperGroupCents = 700.0;

bool validIndex(int index) { return index >= 0 && index < kNotesPerOctave; }

// Rounds down where plain division truncates: -1 / 12 has quotient 0 and remainder -1, so the
// result is -1.
int floorDiv(int n, int d)
{
    int q = n / d;
    return (n % d != 0 && (n < 0) != (d < 0)) ? q - 1 : q;
}

} // namespace

int axNoteNameToIndex(const char *name)
{
    if (name == nullptr) return -1;
    for (int i = 0; i < kNotesPerOctave; i++)
        if (axStrCaseCmp(name, kNoteNames[i]) == 0) return i;
    return -1;
}

const char *axNoteIndexToName(int index) { return validIndex(index) ? kNoteNames[index] : nullptr; }

int axFreqToNoteName(int base_octave, char *name, int *octave, double *cents, double frequency)
{
    // The negated comparison also turns away not-a-number; octave and cents stay unwritten in this
    // case.
    if (!(frequency > 0) || std::isinf(frequency)) {
        if (name != nullptr) name[0] = '\0';
        return 0;
    }
    double s = std::log10(frequency / kPitchA) * kNotesPerOctave / std::log10(2.0) + kNoteA;
    // The half semitone moves a pitch just under C into the octave above: s = 11.7 gives o = 1, r
    // = -0.3, k = 0 and -30 cents.
    double o = std::floor((s + 0.5) / kNotesPerOctave);
    double r = s - kNotesPerOctave * o;
    int k = static_cast<int>(axRound(r));
    if (name != nullptr) axStrCopy(name, 3, kNoteNames[k]);
    if (cents != nullptr) *cents = (r - k) * 100;
    if (octave != nullptr) *octave = base_octave + static_cast<int>(o);
    return 1;
}

int axNoteNameToFreq(const char *name, int octave, int base_octave, double *frequency, double cents)
{
    if (frequency == nullptr || name == nullptr || name[0] == '\0') return 0;
    int i = axNoteNameToIndex(name);
    if (i < 0) {
        axDebug(1, "axNoteNameToFreq", "%s is not note name.\n", name);
        return 0;
    }
    // C of the base octave lies 9 semitones under A, so it gives 440 * 2^(-9/12), about 261.6 Hz.
    double semitones = i + cents / 100 + kNotesPerOctave * static_cast<double>(octave - base_octave) - kNoteA;
    *frequency = kPitchA * std::pow(2.0, semitones / kNotesPerOctave);
    return 1;
}

int axIncrementNoteName(char *name, int *octave, int steps)
{
    if (name == nullptr) return 0;
    int i = axNoteNameToIndex(name);
    if (i < 0) {
        axDebug(1, "axIncrementNoteName", "%s is not note name.\n", name);
        return 0;
    }
    // B plus 1 step is n = 12, which is C one octave up; C minus 1 is n = -1, which is B one
    // octave down.
    int n = i + steps;
    int o = floorDiv(n, kNotesPerOctave);
    if (octave != nullptr) *octave += o;
    axStrCopy(name, 3, kNoteNames[n - kNotesPerOctave * o]);
    return 1;
}

int axGetNearestWhiteKeyIndexFromIndex(int index, int upper_flag)
{
    if (!validIndex(index)) {
        axDebug(1, "axGetNearestWhiteKeyIndexFromIndex", "invalid note name index: %d\n", index);
        return -1;
    }
    return upper_flag ? kWhiteKeyAbove[index] : kWhiteKeyBelow[index];
}

int axGetNearestWhiteKeyIndex(const char *name, int upper_flag)
{
    int i = axNoteNameToIndex(name);
    if (i < 0) {
        axDebug(1, "axGetNearestWhiteKeyIndex", "%s is not note name.\n", name != nullptr ? name : "(null)");
        return -1;
    }
    return upper_flag ? kWhiteKeyAbove[i] : kWhiteKeyBelow[i];
}

// An index out of range gives 0 here and in the white-key test, so the two are complements only
// for valid indices.
int axIsBlackKeyFromIndex(int index) { return validIndex(index) ? kBlackKey[index] : 0; }
int axIsWhiteKeyFromIndex(int index) { return validIndex(index) ? 1 - kBlackKey[index] : 0; }

double axGetWhiteKeyEdgeCents(int index, int upper_flag)
{
    // A lower edge is the upper edge of the white key before, hence the decrement. A black key
    // takes the edges of the white key above it. F (a = 3) ends at 175 + 500 - 50 = 625 cents; an
    // invalid index ends at the lowest edge.
    int a = axGetNearestWhiteKeyIndexFromIndex(index, 1);
    if (!upper_flag) a--;
    if (a < 0) return kLowestEdge;
    if (a < 3) return (a + 1) * kLowerGroupCents / 3 + kLowestEdge;
    return (a - 2) * kUpperGroupCents * 0.25 + kLowerGroupCents + kLowestEdge;
}
