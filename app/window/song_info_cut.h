#pragma once
// The user learns when a document's file held song tags longer than their
// fields: the document keeps them cut, and a save writes them so.

#include <cstdint>
#include <string>

struct OvWindowRec;

// The song-information dialog's labels of the text fields in mask, in the
// dialog's order, joined for a message ("Title, Comment"); "" for none.
std::string ovSongFieldNames(uint32_t mask);
// Tells, over the window, which tags of the document it shows were cut
// when the file was read; the open of a file calls it once the window
// shows the document. 1 when told, 0 when no tag was cut.
int ovTellSongInfoCut(OvWindowRec *window);
