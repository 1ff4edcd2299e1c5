/*
 * Translates between seconds and their texts under a code that joins one unit bit with flag bits.
 * Names are parsed into a code and built back from one, and the code then selects how a time is
 * printed or read. Separated output goes through splitSeconds, rounding and carry in that order,
 * so that a rounded 60 never reaches the text. The public calls return 0 for arguments they don't
 * accept.
 */
#include "base/time_format.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/memory.h"
#include "base/numeric.h"

namespace {

constexpr int kMsecRound = AX_TIME_FORMAT_MSEC | AX_TIME_FORMAT_FLAG_ROUND;
constexpr int kSecRound = AX_TIME_FORMAT_SEC | AX_TIME_FORMAT_FLAG_ROUND;
constexpr int kSecSeparated = AX_TIME_FORMAT_SEC | AX_TIME_FORMAT_FLAG_SEPARATED;
constexpr int kSecSeparatedRound = kSecSeparated | AX_TIME_FORMAT_FLAG_ROUND;

bool endsWith(const char *text, size_t length, const char *ending)
{
    size_t n = strlen(ending);
    return length >= n && memcmp(text + length - n, ending, n) == 0;
}

// The unit from the end of the name, and the length of the prefix before it.
int unitOfName(const char *name, size_t *prefix_length)
{
    size_t length = strlen(name);
    struct Ending {
        const char *text;
        int unit;
    } endings[] = {{"msec", AX_TIME_FORMAT_MSEC},
                   {"sec", AX_TIME_FORMAT_SEC},
                   {"m", AX_TIME_FORMAT_MSEC},
                   {"s", AX_TIME_FORMAT_SEC}};
    // Order matters: "msec" also ends in "sec" and "s", so the longer endings must be tried first.
    for (const Ending &e : endings) {
        if (endsWith(name, length, e.text)) {
            *prefix_length = length - strlen(e.text);
            return e.unit;
        }
    }
    return 0;
}

struct Clock {
    double hours;
    int minutes;
    double seconds;
};

// Far from zero the subtractions lose precision; the clamps keep the
// minutes and seconds within their fields.
Clock splitSeconds(double x)
{
    Clock clock;
    // Rounding down leaves only the hours negative: -1 second becomes -1 hour, 59 minutes and 59
    // seconds, and readSeparated adds these up to -1 again.
    clock.hours = floor(x / 3600.0);
    double minutes = floor((x - clock.hours * 3600.0) / 60.0);
    // The negated test also catches a NaN, which a plain "less than zero" would let through to the
    // int cast.
    if (!(minutes >= 0.0)) minutes = 0.0;
    if (minutes > 59.0) minutes = 59.0;
    clock.minutes = static_cast<int>(minutes);
    clock.seconds = x - clock.hours * 3600.0 - minutes * 60.0;
    if (!(clock.seconds >= 0.0)) clock.seconds = 0.0;
    if (clock.seconds > 60.0) clock.seconds = 60.0;
    return clock;
}

// Rounding may give 60 seconds; they are carried into the minutes and on
// into the hours.
void carry(Clock *clock, int *whole_seconds)
{
    // For 0 h, 59 min and 60 s, the seconds drop to 0, the minutes reach 60 and turn to 0, and the
    // hours become 1. splitSeconds gives at most 59 minutes and 60 seconds, so a single hour step
    // is enough.
    while (*whole_seconds >= 60) {
        *whole_seconds -= 60;
        clock->minutes++;
    }
    if (clock->minutes >= 60) {
        clock->minutes -= 60;
        clock->hours += 1.0;
    }
}

int printSeparated(char *buf, int size, double x, bool with_microseconds)
{
    if (!std::isfinite(x)) return 0;
    Clock clock = splitSeconds(x);
    if (!with_microseconds) {
        int whole = static_cast<int>(axRound(clock.seconds));
        carry(&clock, &whole);
        snprintf(buf, static_cast<size_t>(size), "%.0f:%02d:%02d", clock.hours, clock.minutes, whole);
        return 1;
    }
    int whole = static_cast<int>(clock.seconds);
    int micro = static_cast<int>(axRound((clock.seconds - whole) * 1000000.0));
    // A fraction just below one can round up to a full million, which would need a seventh digit:
    // 12.9999999 becomes 13 seconds and 0 microseconds.
    if (micro >= 1000000) {
        whole++;
        micro -= 1000000;
    }
    carry(&clock, &whole);
    snprintf(buf, static_cast<size_t>(size), "%.0f:%02d:%02d.%06d", clock.hours, clock.minutes, whole, micro);
    return 1;
}

bool containsColon(const char *text)
{
    for (int i = 0; text[i] != '\0'; i++)
        if (text[i] == ':' && !_axIsTrailByteAt(text, i)) return true;
    return false;
}

bool readSeparated(const char *text, double *seconds)
{
    int hours = 0, minutes = 0;
    double s = 0.0;
    // The count of fields read tells which form the text has. "1:30.5" gives 1 and 30 and stops at
    // the dot, so it is read again as 1 minute and 30.5 seconds, or 90.5. A lone number counts as
    // seconds.
    int n = sscanf(text, "%d:%d:%lf", &hours, &minutes, &s);
    if (n == 1) {
        hours = 0;
        if (sscanf(text, "%lf", &s) != 1) return false;
    } else if (n == 2) {
        hours = 0;
        if (sscanf(text, "%d:%lf", &minutes, &s) != 2) return false;
    } else if (n != 3) {
        return false;
    }
    *seconds = minutes * 60.0 + hours * 3600.0 + s;
    return true;
}

} // namespace

int axConvertTimeFormatString(const char *name, int *code)
{
    if (name == nullptr || name[0] == '\0' || code == nullptr) return 0;
    size_t prefix_length = 0;
    int unit = unitOfName(name, &prefix_length);
    if (unit == 0) {
        // "point" has none of the unit endings, so it is compared whole and takes no flags.
        if (strcmp(name, "point") != 0) return 0;
        *code = AX_TIME_FORMAT_POINT;
        return 1;
    }
    int flags = 0;
    // Only the first two prefix characters can set flags, in either order; other letters are
    // ignored. "fsmsec" gives milliseconds with both flags.
    for (size_t i = 0; i < prefix_length && i < 2; i++) {
        if (name[i] == 'f') flags |= AX_TIME_FORMAT_FLAG_ROUND;
        if (name[i] == 's') flags |= AX_TIME_FORMAT_FLAG_SEPARATED;
    }
    *code = unit | flags;
    return 1;
}

int axGetTimeFormatStringN(int code, char *buf, int size)
{
    if (buf == nullptr || size <= 0) return 0;
    const char *unit = "sec";
    if (code & AX_TIME_FORMAT_POINT)
        unit = "point";
    else if (code & AX_TIME_FORMAT_MSEC)
        unit = "msec";
    // Writes the flags where axConvertTimeFormatString looks for them: seconds with both flags
    // give "fssec".
    snprintf(buf, static_cast<size_t>(size), "%s%s%s", (code & AX_TIME_FORMAT_FLAG_ROUND) ? "f" : "",
             (code & AX_TIME_FORMAT_FLAG_SEPARATED) ? "s" : "", unit);
    return 1;
}

int axGetTimeFormatString(int code, char *buf)
{
    return axGetTimeFormatStringN(code, buf, AX_TIME_STRING_SIZE);
}

int axTimeToStringN(int code, char *buf, int size, double seconds)
{
    if (buf == nullptr || size <= 0) return 0;
    // Whole codes are compared, so a combination without a case, such as milliseconds with the
    // separated flag, returns 0 and leaves the buffer untouched.
    switch (code) {
    case AX_TIME_FORMAT_MSEC: snprintf(buf, static_cast<size_t>(size), "%.3f", seconds * 1000.0); return 1;
    case kMsecRound: snprintf(buf, static_cast<size_t>(size), "%.0f", axRound(seconds * 1000.0)); return 1;
    case AX_TIME_FORMAT_SEC: snprintf(buf, static_cast<size_t>(size), "%f", seconds); return 1;
    case kSecRound: snprintf(buf, static_cast<size_t>(size), "%.0f", axRound(seconds)); return 1;
    // No sample rate is known here, so the value is rounded but not scaled; the caller passes a
    // number of points.
    case AX_TIME_FORMAT_POINT:
        snprintf(buf, static_cast<size_t>(size), "%d", static_cast<int>(axSaturateToInt32(axRound(seconds))));
        return 1;
    case kSecSeparated: return printSeparated(buf, size, seconds, true);
    case kSecSeparatedRound: return printSeparated(buf, size, seconds, false);
    default: return 0;
    }
}

int axTimeToString(int code, char *buf, double seconds)
{
    return axTimeToStringN(code, buf, AX_TIME_STRING_SIZE, seconds);
}

int axStringToTime(const char *text, int code, double *seconds)
{
    if (text == nullptr || text[0] == '\0' || seconds == nullptr) return 0;
    // A colon overrides the caller's code, and the return value reports the code used: "1:02:03"
    // read as milliseconds still gives 3723 seconds.
    if (containsColon(text)) code = kSecSeparated;
    // Parsed into a local, so a failed read leaves the caller's seconds unchanged.
    double value = 0.0;
    switch (code) {
    case AX_TIME_FORMAT_MSEC:
    case kMsecRound:
        if (sscanf(text, "%lf", &value) != 1) return 0;
        value /= 1000.0;
        break;
    case AX_TIME_FORMAT_SEC:
    case kSecRound:
    case AX_TIME_FORMAT_POINT:
        if (sscanf(text, "%lf", &value) != 1) return 0;
        break;
    case kSecSeparated:
    case kSecSeparatedRound:
        if (!readSeparated(text, &value)) return 0;
        break;
    default: return 0;
    }
    *seconds = value;
    return code;
}
