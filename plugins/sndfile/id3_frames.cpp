/*
 * Converts song information to ID3v2 frames and back, with one table pairing libsndfile's string
 * kinds with frame ids for both directions. Writing and the check for content walk the info
 * through the same forEachSongTag call and differ only in the callback. Comments bypass the table
 * both ways.
 */
#include "plugins/sndfile/id3_frames.h"

#include <sndfile.h>
#include <taglib/commentsframe.h>
#include <taglib/textidentificationframe.h>

#include <string>

#include "plugins/sndfile/sndfile_tags.h"

namespace {

// The frames that libsndfile reads each string kind from.
const struct {
    int kind;
    const char *id;
} kFrames[] = {
    {SF_STR_TITLE, "TIT2"},    {SF_STR_ARTIST, "TPE1"},      {SF_STR_ALBUM, "TALB"},
    {SF_STR_GENRE, "TCON"},    {SF_STR_DATE, "TDRC"},        {SF_STR_COPYRIGHT, "TCOP"},
    {SF_STR_SOFTWARE, "TENC"}, {SF_STR_TRACKNUMBER, "TRCK"},
};

const char *frameIdOf(int kind)
{
    for (const auto &frame : kFrames) {
        if (frame.kind == kind) return frame.id;
    }
    return nullptr; // comments have a frame of their own
}

int addFrame(int kind, const std::string &text, void *data)
{
    auto *tag = static_cast<TagLib::ID3v2::Tag *>(data);
    const TagLib::String value(text, TagLib::String::UTF8);
    if (kind == SF_STR_COMMENT) {
        // Latin1 is only a preference: TagLib picks a Unicode encoding at rendering when the text
        // does not fit.
        auto *frame = new TagLib::ID3v2::CommentsFrame(TagLib::String::Latin1);
        frame->setLanguage("eng");
        frame->setText(value);
        // The tag owns the frame from here on and deletes it.
        tag->addFrame(frame);
        return 1;
    }
    const char *id = frameIdOf(kind);
    // A kind without a table entry adds no frame, yet returns 1 like a written one.
    if (id == nullptr) return 1;
    auto *frame = new TagLib::ID3v2::TextIdentificationFrame(TagLib::ByteVector(id), TagLib::String::Latin1);
    frame->setText(value);
    tag->addFrame(frame);
    return 1;
}

} // namespace

void addSongFrames(TagLib::ID3v2::Tag *tag, const AxSongInfo *info)
{
    forEachSongTag(info, true, addFrame, tag);
}

bool hasSongFrames(const AxSongInfo *info)
{
    bool any = false;
    forEachSongTag(
        info, true,
        [](int, const std::string &, void *data) {
            *static_cast<bool *>(data) = true;
            return 0;
        },
        &any);
    return any;
}

void readSongFrames(const TagLib::ID3v2::Tag *tag, AxSongInfo *info, uint32_t *cut_mask)
{
    const TagLib::ID3v2::FrameListMap &frames = tag->frameListMap();
    for (const auto &frame : kFrames) {
        const auto found = frames.find(TagLib::ByteVector(frame.id));
        if (found == frames.end() || found->second.isEmpty()) continue;
        // Only the first frame of an id is read; the isEmpty test keeps front() valid.
        const std::string text = found->second.front()->toString().to8Bit(true);
        setSongTag(info, frame.kind, text.c_str(), cut_mask);
    }
    const TagLib::String comment = tag->comment();
    // An empty comment leaves the field as it was.
    if (!comment.isEmpty()) setSongTag(info, SF_STR_COMMENT, comment.to8Bit(true).c_str(), cut_mask);
}
