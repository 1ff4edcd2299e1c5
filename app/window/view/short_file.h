#pragma once
// The user learns when a document's file is shorter than its header says:
// the document holds the points that the file holds.

struct OvWindowRec;

// Tells, over the window, that the file of the document it shows is
// shorter than its header says, with both lengths; the open of a file
// calls it once the window shows the document. 1 when told, 0 when the
// file was whole.
int ovTellFileShorterThanHeader(OvWindowRec *window);
