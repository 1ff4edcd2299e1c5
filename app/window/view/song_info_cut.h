#pragma once
// The user learns when a document's file held song tags longer than their
// fields (the document keeps them cut, and a save writes them so), and when
// a save wrote a type that has no place for some of the document's tags.

#include <cstdint>
#include <string>

struct OvWindowRec;

// The song-information dialog's labels of the fields in mask, in the
// dialog's order, joined for a message ("Title, Comment"); a number and
// its total are named once ("Track"). "" for none.
std::string ovSongFieldNames(uint32_t mask);
// Tells, over the window, which tags of the document it shows were cut
// when the file was read; the open of a file calls it once the window
// shows the document. 1 when told, 0 when no tag was cut.
int ovTellSongInfoCut(OvWindowRec *window);
// Tells, over the window, which tags of its document the save that just
// finished left out of the file, because its type cannot store them; the
// end of a save calls it. 1 when told, 0 when the file holds every tag.
int ovTellSongInfoUnsaved(OvWindowRec *window);
