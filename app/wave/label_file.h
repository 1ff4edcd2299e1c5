#pragma once
// Label files: the normal labels or the region labels of a version read
// from and written to plain text files in thirteen formats.
//
// The formats (label_format.h) lay a file out in three ways: plain, a
// "# file: name" line, then one label a line: [channel prefix] time [end
// time] texts; indexed, a running number before the time, region times
// joined by '-'; ESPS, the xlabel header up to "#", then time, the colour
// 121 and the text in the column form, normal labels only. Text columns are
// quoted and escaped by the base library's column grammar, except the
// last, which is the rest of the line as written (quoted only where the
// reader would misread it); the channel prefix is the channel + 1 and the
// format's separator ('/' where times hold ':', else ':').

#include "app/wave/label_format.h"

struct OvWaveRec;
struct OvWaveStateRec;

// Size of the message of OvLabelFileStatus (with terminator).
#define OV_LABEL_MESSAGE_SIZE 512

// Size of the encoding name of OvLabelFileStatus (with terminator).
#define OV_LABEL_ENCODING_SIZE 16

// Why a read or write failed: the system's error number (0 when none;
// EISDIR for a folder and EINVAL for another path that names no regular
// file, which a read refuses) and a message naming the file and the cause. A read also gives the first
// line that held no label (1-based; 0 when every line was a label, a
// comment or blank), which is passed over without a message while other
// lines hold labels, and no_label 1 when the file was read whole but held
// no label of the kind (the message then says why: empty, only comments,
// or no line in the format). A file refused because its bytes are no text
// of the code it is in (UTF-16 or UTF-32, by its byte-order mark or its
// NUL bytes) gives EILSEQ and that code's name in encoding ("UTF-16LE");
// encoding is empty for every other outcome.
struct OvLabelFileStatus {
    int line;
    int error_number;
    int no_label;
    char encoding[OV_LABEL_ENCODING_SIZE];
    char message[OV_LABEL_MESSAGE_SIZE];
};

// The default format of a kind from the state's settings; a value that
// names no format the kind can take gives 0 (Seconds).
int ovDefaultLabelFormat(const OvWaveStateRec *state, int region_flag);

// Writes the normal labels (region_flag 0) or the region labels (1) in
// ascending time through a new file beside the target that replaces it
// only when complete; 1 when written. On success the kind's file name
// becomes filename, its saved flag is set and format is recorded for it. A
// failure leaves the old file and the store as they were; status (may be
// NULL) tells why.
int ovWriteLabel(OvWaveRec *wave, const char *signal_name, const char *filename, int format, int region_flag);
int ovWriteLabelEx(OvWaveRec *wave, const char *signal_name, const char *filename, int format,
                   int region_flag, OvLabelFileStatus *status);

// Replaces the labels of a kind by those of a file; format -1 takes the
// kind's default. Only a regular file is read (a named pipe or a device is
// refused at once), and all of it before anything changes: a file that
// cannot be opened or read leaves the labels as they were and gives 0
// (status tells why). A file that begins with a byte-order mark is read
// after it: UTF-8 as it is, UTF-16 and UTF-32 (either byte order; known
// without a mark too by the NUL bytes of their first two characters)
// turned into UTF-8, and refused (EILSEQ, the form in encoding) when its
// bytes are no text of that form. A file whose texts are Shift_JIS (as
// Windows writes it, with its extension kanji) or EUC-JP as a whole is
// read in that code (under a UTF-8 or C locale); UTF-8 texts are
// kept as UTF-8 whatever bytes of no code stand beside them, in the file
// or in their line. A file read whole replaces the kind's labels, which
// are then unchanged and not saved; it gives 1 when it held at least one
// label, and then names the kind's file and records its format (Points as
// Seconds). A file without labels (empty, only comments or only lines that
// hold no label, in every format) gives 0 with no_label set and the reason
// in the status, and leaves the kind without labels and without a file. Lines that begin with '#'
// or a backslash, and lines that hold no label of the format, are passed
// over; a backslash before a line end joins the next line.
int ovReadLabel(OvWaveRec *wave, const char *filename, int format, int region_flag);
int ovReadLabelEx(OvWaveRec *wave, const char *filename, int format, int region_flag,
                  OvLabelFileStatus *status);

// A read split in three, so that a big file can be read on a worker while
// the window shows the waveform. ovBeginLabelRead (on the document's
// thread) resolves the format as ovReadLabelEx does and opens the file;
// NULL only when out of arguments. ovRunLabelRead reads the whole file
// into a store of the read's own: it touches no document and no GUI, so
// it may run on any one thread. ovFinishLabelRead (on the document's
// thread again) installs what was read into wave as ovReadLabelEx does,
// gives its result and status, and frees the read; with keep_changes 1
// labels of the kind that the user changed meanwhile stay and the file's
// join them. ovFreeLabelRead drops a read unused. ovReadLabelEx is the
// three in a row.
struct OvLabelReadRec;
OvLabelReadRec *ovBeginLabelRead(OvWaveRec *wave, const char *filename, int format, int region_flag);
// The size in bytes of the opened file; -1 when the read failed already.
long long ovGetLabelReadSize(const OvLabelReadRec *read);
void ovRunLabelRead(OvLabelReadRec *read);
int ovFinishLabelRead(OvWaveRec *wave, OvLabelReadRec *read, int keep_changes, OvLabelFileStatus *status);
void ovFreeLabelRead(OvLabelReadRec *read);
// The warning ovReadLabel gives after a read with that result and status:
// a file that is there but could not be read.
void ovWarnLabelReadFailure(int result, const OvLabelFileStatus *status);

// Connects the label files to the opening of documents (the default label
// files beside a sound file) and the label store to the freeing of
// versions. Done when the engine library is loaded; callable again.
void ovInitLabelFiles(void);
