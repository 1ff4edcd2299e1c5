#pragma once
// What each command of the keep matrix may change, written once. The check
// of a row reads this table and the state the user left the window in (its
// selection, the selection's channel, the cursor); it never asks the
// command's own code what it did.

#include <cstdint>

namespace keep_matrix {

// The samples a command may change, in the terms of the state before it.
enum class Samples {
    none,          // not one
    selection,     // the selection (the whole file without one) on its channel, or all
    selection_all, // the selection on every channel
    file_channel,  // the whole file on the selection's channel, or all
    from_point,    // the clipboard's length from the cursor on, every channel
    one_value,     // one value at the cursor
    every,         // any (the values are converted: rate, filter, channel mix)
};

// How the length may change, and so which samples are compared where.
enum class Length {
    same,
    less_selection,    // the selection's points go
    only_selection,    // only the selection's points stay
    more_at_point,     // points come in at the cursor
    replace_selection, // the selection's points give way to the clipboard's
    more_at_end,       // the clipboard comes after the last point
    more_at_start,     // the clipboard comes before the first point
    any,
};

// What happens to the labels.
enum class Labels {
    same,
    follow, // they move with the points that move; those in a removed stretch may go
    one,    // one label comes, goes or moves
};

struct MayChange {
    Samples samples;
    Length length;
    bool channels = false; // the channel count (a crop of one channel, a mix to one)
    bool rate = false;
    bool format = false; // the sample format: the values then agree to the coarser step
    bool tags = false;
    Labels labels = Labels::same;
    bool scale = false; // every value may be multiplied by one factor
};

} // namespace keep_matrix
