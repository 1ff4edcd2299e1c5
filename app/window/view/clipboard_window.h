#pragma once
// Showing the clipboard window (an ordinary wave window, made hidden at
// start-up and counted only while shown) and the small predicates on
// windows that menus, commands and sense levels ask. Whether a window
// holds no document is the record's own question (window_rec.h).

struct AxComponent;
struct OvWindowRec;

// The "clipboard" menu item; data is the settings record.
void ovPopupClipboardWindowCB(AxComponent *item, void *data);
int ovIsClipboardWindow(OvWindowRec *window);
int ovIsClipboardWindowVisible(OvWindowRec *window);
int ovIsClipboardEmpty(OvWindowRec *window);
int ovPopupWindow(OvWindowRec *window, int x, int y);
int ovIsWindowLabelNone(OvWindowRec *window);
int ovIsWindowProcessing(OvWindowRec *window);
int ovIsVisible(OvWindowRec *window);
int ovIsWindowPlayable(OvWindowRec *window);
int ovNeedWindowProcessBlock(OvWindowRec *window, OvWindowRec *other);
int ovIsSpectrogramShown(OvWindowRec *window);
int ovAlwaysFalse(void);
