/*
 * Loads a sound file or label file into plain values and judges, from a before and an after,
 * whether only permitted things changed. The two check functions take the table's row and the
 * user's state and cut the old file with regionOf, so samples and labels are split at the same
 * points. Differences collect in a Verdict, which stays empty when all was kept. The caller tests
 * Sound::read before comparing, and itself judges rate, format, tags and a changed channel count.
 * Frames and the state's channels count from 0 with -1 for all, while a label's channel 0 means
 * all.
 */
#pragma once
// The keep matrix's oracle, which shares no code with the editor: sound
// files are read by libsndfile, label files by the small reader below, and
// what a command kept is judged from the table (keep_matrix_table.h) and
// the state the user left: the selection, its channel and the cursor.

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "keep_matrix_table.h"

namespace keep_matrix {

// A sound file as libsndfile reads it: values normalised to [-1, 1), which
// for every PCM depth up to 32 bits and for float is exact, so that equal
// values are equal samples bit for bit.
struct Sound {
    // Stays false when the file does not open or gives fewer frames than its header announces.
    bool read = false;
    int channels = 0;
    int rate = 0;
    int format = 0;
    int64_t frames = 0;
    std::vector<double> values;
    std::string title, artist, comment;

    // Values are interleaved: in a stereo file frame 3, channel 1 is values[3 * 2 + 1], the eighth
    // value. Nothing checks the range here, so callers compare lengths and channel counts first.
    double at(int64_t frame, int channel) const
    {
        return values[static_cast<size_t>(frame * channels + channel)];
    }
    // The smallest step between two values of the file's sample format.
    double step(void) const
    {
        // An n-bit integer format has 2^(n-1) steps between 0 and 1, hence 1/32768 for 16 bits.
        // Floating-point and compressed formats have no fixed step and get a small nominal one.
        switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_PCM_S8: return 1.0 / 128;
        case SF_FORMAT_PCM_16: return 1.0 / 32768;
        case SF_FORMAT_PCM_24: return 1.0 / 8388608;
        case SF_FORMAT_PCM_32: return 1.0 / 2147483648.0;
        default: return 1e-6;
        }
    }
};

inline std::string tagOf(SNDFILE *file, int which)
{
    const char *text = sf_get_string(file, which);
    // libsndfile returns NULL for a tag the file lacks, and a std::string must not be built from
    // that. A missing tag and an empty one therefore compare as equal.
    return text ? text : "";
}

// A file without a header is read with the channels, rate and sample
// format that raw_like gives (its type then taken as SF_FORMAT_RAW).
inline Sound readSound(const std::string &path, const SF_INFO *raw_like = nullptr)
{
    Sound out;
    SF_INFO info{};
    // sf_open wants the structure zeroed for a file with a header, but filled in for a raw one,
    // which cannot describe itself.
    if (raw_like) info = *raw_like;
    SNDFILE *file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return out;
    out.channels = info.channels;
    out.rate = info.samplerate;
    out.format = info.format;
    out.frames = info.frames;
    out.values.resize(static_cast<size_t>(info.frames * info.channels));
    const sf_count_t got = sf_readf_double(file, out.values.data(), info.frames);
    // sf_readf_double counts frames, not single values, so the result is compared with info.frames
    // and not with the vector's size.
    out.read = got == info.frames;
    // The tag texts belong to the open handle, so they are copied before sf_close.
    out.title = tagOf(file, SF_STR_TITLE);
    out.artist = tagOf(file, SF_STR_ARTIST);
    out.comment = tagOf(file, SF_STR_COMMENT);
    sf_close(file);
    return out;
}

// One label of a label file in the "Seconds" formats: "[channel:]time
// [end] text data", texts with blanks in double quotes.
struct FileLabel {
    int64_t point; // the time as a point at the document's rate
    int channel;   // 0: every channel
    std::string texts;
    bool operator==(const FileLabel &o) const
    {
        return point == o.point && channel == o.channel && texts == o.texts;
    }
    bool operator<(const FileLabel &o) const
    {
        if (point != o.point) return point < o.point;
        if (channel != o.channel) return channel < o.channel;
        return texts < o.texts;
    }
};

inline std::vector<std::string> columnsOf(const std::string &line)
{
    std::vector<std::string> out;
    size_t i = 0;
    // Each round takes one column. A quote counts only at a column's start, and "" gives an empty
    // column that still holds its place.
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) i++;
        if (i >= line.size()) break;
        std::string column;
        if (line[i] == '"') {
            for (i++; i < line.size() && line[i] != '"'; i++) column += line[i];
            // Steps over the closing quote. If the line ended without one, i passes the end by
            // one, which the < tests take as finished.
            i++;
        } else {
            for (; i < line.size() && line[i] != ' ' && line[i] != '\t'; i++) column += line[i];
        }
        out.push_back(column);
    }
    return out;
}

// A file that cannot be opened gives an empty list, just as a file without labels does.
inline std::vector<FileLabel> readLabels(const std::string &path, double rate)
{
    std::vector<FileLabel> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // getline leaves the carriage return of a CRLF line ending, which would otherwise become
        // part of the last text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> columns = columnsOf(line);
        if (columns.empty()) continue;
        FileLabel label{0, 0, ""};
        std::string time = columns[0];
        const size_t colon = time.find(':');
        // At a rate of 8000, 2:0.125 gives channel 2 and point 1000; without a colon the channel
        // stays 0.
        if (colon != std::string::npos) {
            label.channel = std::stoi(time.substr(0, colon));
            time = time.substr(colon + 1);
        }
        // Rounds to the nearest point, since a decimal time may fall just short of it: 0.0124999 s
        // at 8000 is 99.9992 and must give 100, not 99.
        label.point = std::llround(std::stod(time) * rate);
        // The remaining columns are joined as written, so an end time is compared as text and not
        // as a point.
        for (size_t k = 1; k < columns.size(); k++) label.texts += (k > 1 ? "|" : "") + columns[k];
        out.push_back(label);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The state the user left the window in before the command: a selection
// of first .. last (inclusive; first < 0: none), its channel (-1: all) and
// the cursor.
struct State {
    int64_t first = -1;
    int64_t last = -1;
    int channel = -1;
    // Negative when there is no cursor.
    int64_t point = -1;
    int64_t clip = 0; // the clipboard's points, for the commands that read it
};

// The stretch a region command works on: the selection, or the whole file
// without one.
inline void regionOf(const State &s, int64_t frames, int64_t *first, int64_t *last)
{
    // The ends may come in either order: 600 and 100 give 100..600. Without a selection, 8000
    // frames give 0..7999, and an empty file gives 0..-1, a stretch of no points.
    if (s.first >= 0 && s.last >= 0) {
        *first = std::min(s.first, s.last);
        *last = std::max(s.first, s.last);
    } else {
        *first = 0;
        *last = frames - 1;
    }
}

// What a row found wrong, one line each; empty when the command kept all
// it must.
class Verdict {
public:
    void fail(const std::string &what)
    {
        // Keeps the first eight lines so that a badly damaged file does not flood the report; ok()
        // is not affected by the limit.
        if (lines_.size() < 8) lines_.push_back(what);
    }
    bool ok(void) const { return lines_.empty(); }
    std::string text(void) const
    {
        std::string out;
        for (const std::string &l : lines_) out += "  " + l + "\n";
        return out;
    }

private:
    std::vector<std::string> lines_;
};

inline std::string pointText(int64_t frame, int channel)
{
    std::ostringstream out;
    // Channels are told from 1, as in the names of the states, but frames from 0.
    out << "point " << frame << " channel " << channel + 1;
    return out.str();
}

// Compares after[frame_a] with before[frame_b] over count frames, every
// channel; the first difference is told.
inline void compareFrames(const Sound &before, int64_t frame_b, const Sound &after, int64_t frame_a,
                          int64_t count, double tolerance, const char *what, Verdict &v)
{
    // Frames of different widths cannot be paired. The row's check reports a channel count that
    // was not allowed to change.
    if (before.channels != after.channels) return;
    for (int64_t k = 0; k < count; k++) {
        for (int c = 0; c < before.channels; c++) {
            const double a = after.at(frame_a + k, c), b = before.at(frame_b + k, c);
            // With a tolerance of 0 the values must be equal. Only the first difference is told,
            // because a shifted stretch would differ nearly everywhere.
            if (std::fabs(a - b) > tolerance) {
                std::ostringstream out;
                out << what << ": " << pointText(frame_a + k, c) << " is " << a << ", was " << b << " at "
                    << pointText(frame_b + k, c);
                v.fail(out.str());
                return;
            }
        }
    }
}

// The factor between two files' values, taken at the largest value: 1
// when the first file is silent.
inline double commonFactor(const Sound &before, const Sound &after)
{
    // The largest value gives the ratio least disturbed by rounding. If 0.5 became 16384, the
    // factor is 32768.
    size_t at = 0;
    for (size_t i = 0; i < before.values.size(); i++)
        if (std::fabs(before.values[i]) > std::fabs(before.values[at])) at = i;
    if (before.values.empty() || before.values[at] == 0.0 || at >= after.values.size()) return 1.0;
    return after.values[at] / before.values[at];
}

// Tells whether a value may differ when the length stays the same; the other length rules compare
// whole stretches instead.
inline bool mayTouch(const MayChange &may, const State &s, int64_t frames, int64_t frame, int channel)
{
    int64_t first = 0, last = 0;
    regionOf(s, frames, &first, &last);
    switch (may.samples) {
    case Samples::none: return false;
    case Samples::selection:
        return frame >= first && frame <= last && (s.channel < 0 || channel == s.channel);
    case Samples::selection_all: return frame >= first && frame <= last;
    case Samples::file_channel: return s.channel < 0 || channel == s.channel;
    // With the cursor at 2000 and a clipboard of 500 points, frames 2000..2499 may change. Without
    // a cursor none may.
    case Samples::from_point: return s.point >= 0 && frame >= s.point && frame < s.point + s.clip;
    // The channel is not looked at, so the cursor's frame may change on every channel.
    case Samples::one_value: return frame == s.point;
    case Samples::every: return true;
    }
    return true;
}

inline void checkSamples(const Sound &before, const Sound &after, const MayChange &may, const State &s,
                         Verdict &v)
{
    // A converted value can be no closer than the coarser format allows: from 24 to 16 bits the
    // tolerance is 1/32768.
    const double tolerance = may.format ? std::max(before.step(), after.step()) : 0.0;
    int64_t first = 0, last = 0;
    regionOf(s, before.frames, &first, &last);
    const int64_t region = last - first + 1;
    const int64_t grown = after.frames - before.frames;
    // An absent cursor counts as the file's start, and one past the end as the end, so both
    // stretches around it stay within the file.
    const int64_t point = std::clamp<int64_t>(s.point, 0, before.frames);
    // Reports a wrong length and also returns false, so that the caller stops before at() reads
    // past the shorter file.
    auto expectFrames = [&](int64_t frames) {
        if (after.frames != frames) {
            std::ostringstream out;
            out << "length " << after.frames << ", expected " << frames;
            v.fail(out.str());
        }
        return after.frames == frames;
    };
    switch (may.length) {
    case Length::same: {
        // After a permitted mix to one channel there is no channel to pair with, so only the
        // length is judged here.
        if (!expectFrames(before.frames) || before.channels != after.channels) return;
        const double factor = may.scale ? commonFactor(before, after) : 1.0;
        for (int64_t f = 0; f < before.frames; f++) {
            for (int c = 0; c < before.channels; c++) {
                if (mayTouch(may, s, before.frames, f, c)) continue;
                const double expected = before.at(f, c) * factor;
                // The relative part absorbs rounding in large scaled values: around 16384 it
                // allows about 0.016. Where silence is expected and the format may not change, the
                // value must be exactly 0.
                if (std::fabs(after.at(f, c) - expected) > std::max(tolerance, std::fabs(expected) * 1e-6)) {
                    std::ostringstream out;
                    out << "changed " << pointText(f, c) << ": " << after.at(f, c) << ", was "
                        << before.at(f, c);
                    v.fail(out.str());
                    return;
                }
            }
        }
        return;
    }
    case Length::less_selection:
        // With 8000 frames and 2000..2999 removed, 7000 must remain: 0..1999 in place, and old
        // 3000..7999 now starting at 2000.
        if (!expectFrames(before.frames - region)) return;
        compareFrames(before, 0, after, 0, first, tolerance, "before the selection", v);
        compareFrames(before, last + 1, after, first, before.frames - last - 1, tolerance,
                      "after the selection", v);
        return;
    case Length::only_selection: {
        if (!expectFrames(region)) return;
        if (after.channels == before.channels) {
            compareFrames(before, first, after, 0, region, tolerance, "the kept selection", v);
        } else if (after.channels == 1 && s.channel >= 0) {
            // A crop to one channel pairs the new file's only channel with the one the selection
            // named.
            for (int64_t k = 0; k < region; k++) {
                if (std::fabs(after.at(k, 0) - before.at(first + k, s.channel)) > tolerance) {
                    v.fail("the kept channel differs at " + pointText(k, 0));
                    return;
                }
            }
        } else {
            v.fail("the crop has " + std::to_string(after.channels) + " channels");
        }
        return;
    }
    case Length::more_at_point:
        // The growth is measured from the files. With the cursor at 1000 and 80 points inserted,
        // old frame 1000 must be found at 1080.
        if (grown < 0) return v.fail("the file got shorter");
        compareFrames(before, 0, after, 0, point, tolerance, "before the cursor", v);
        compareFrames(before, point, after, point + grown, before.frames - point, tolerance,
                      "after the cursor", v);
        return;
    case Length::replace_selection: {
        // The part after the selection is lined up from the file's end, so the length of what came
        // in need not be known. With 2000..2999 of 8000 replaced by 500 points, the tail of 5000
        // starts at 2500.
        const int64_t tail = before.frames - last - 1;
        if (after.frames < first + tail) return v.fail("the file lost more than the selection");
        compareFrames(before, 0, after, 0, first, tolerance, "before the selection", v);
        compareFrames(before, last + 1, after, after.frames - tail, tail, tolerance, "after the selection",
                      v);
        return;
    }
    case Length::more_at_end:
        if (grown < 0) return v.fail("the file got shorter");
        compareFrames(before, 0, after, 0, before.frames, tolerance, "the file before the new end", v);
        return;
    case Length::more_at_start:
        if (grown < 0) return v.fail("the file got shorter");
        compareFrames(before, 0, after, grown, before.frames, tolerance, "the file after the new start", v);
        return;
    // A rate conversion leaves no frame-to-frame pairing, so nothing is compared.
    case Length::any: return;
    }
}

inline void checkLabels(const std::vector<FileLabel> &before, const std::vector<FileLabel> &after,
                        const MayChange &may, const State &s, int64_t frames_before, int64_t frames_after,
                        Verdict &v)
{
    auto has = [&](const FileLabel &l) { return std::find(after.begin(), after.end(), l) != after.end(); };
    auto tell = [&](const char *what, const FileLabel &l) {
        std::ostringstream out;
        out << what << ": the label \"" << l.texts << "\" at point " << l.point;
        v.fail(out.str());
    };
    // A moved label counts as one gone and one come, so a single insertion, removal or move
    // passes.
    if (may.labels == Labels::one) {
        size_t gone = 0, come = 0;
        for (const FileLabel &l : before) gone += has(l) ? 0 : 1;
        for (const FileLabel &l : after)
            come += std::find(before.begin(), before.end(), l) != before.end() ? 0 : 1;
        if (gone > 1 || come > 1) v.fail("more than one label changed");
        return;
    }
    if (may.labels == Labels::same || may.length == Length::same || may.length == Length::any) {
        if (may.length == Length::any) return;
        for (const FileLabel &l : before)
            if (!has(l)) tell("lost or moved", l);
        // The loop above finds only missing labels; the count shows added ones.
        if (after.size() > before.size()) v.fail("labels came that the file did not hold");
        return;
    }
    int64_t first = 0, last = 0;
    regionOf(s, frames_before, &first, &last);
    // An insertion has no stretch, only a place, clamped as in checkSamples so that labels and
    // samples part at the same point.
    if (may.length == Length::more_at_point) first = last = std::clamp<int64_t>(s.point, 0, frames_before);
    // Negative when points were removed: after 8000 became 7000, a label at 3500 belongs at 2500.
    const int64_t shift = frames_after - frames_before;
    for (const FileLabel &l : before) {
        FileLabel moved = l;
        if (may.length == Length::only_selection) {
            if (l.point < first || l.point > last) continue;
            moved.point -= first;
        } else if (may.length == Length::more_at_start) {
            moved.point += shift;
        } else if (may.length == Length::more_at_end || l.point < first) {
        } else if (l.point > last || (may.length == Length::more_at_point && l.point >= first)) {
            // A label exactly at the insertion point moves too, because the sample it marks moved.
            moved.point += shift;
        } else {
            continue; // inside the stretch that changed
        }
        if (!has(moved)) tell("not kept where its points went", l);
    }
}

} // namespace keep_matrix
