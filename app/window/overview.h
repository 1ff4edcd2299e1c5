#pragma once
// The overview strip: the whole document at a glance with the view and the
// selection marked.

struct OvWindowRec;

void ovDrawOverview(OvWindowRec *window, int flag);
