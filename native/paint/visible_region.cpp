// The visible region of a window as a list of rectangles on its top-level
// surface.
#include "native/paint/paint_internal.h"

namespace {

// A top-level window starts its own surface at 0,0. A child adds its rect to its parent's client
// origin: origin 4,24 and rect.left 10 give a left of 14.
RECT windowOnSurface(const NativeWindow *window)
{
    int width = window->rect.right - window->rect.left;
    int height = window->rect.bottom - window->rect.top;
    if (nativeIsTopLevel(window)) return RECT{0, 0, width, height};
    POINT parent = nativeClientSurfaceOrigin(window->parent);
    int left = parent.x + window->rect.left, top = parent.y + window->rect.top;
    return RECT{left, top, left + width, top + height};
}

RECT clientOnSurface(const NativeWindow *window)
{
    RECT client = nativeClientInWindow(window);
    POINT origin = nativeClientSurfaceOrigin(window);
    return RECT{origin.x, origin.y, origin.x + client.right - client.left,
                origin.y + client.bottom - client.top};
}

// Stops before the top-level window, whose own WS_VISIBLE is not tested here.
bool hiddenBelowTopLevel(const NativeWindow *window)
{
    for (; window && !nativeIsTopLevel(window); window = window->parent)
        if (!(window->style & WS_VISIBLE)) return true;
    return false;
}

// Children are listed front to back, so those before the window lie above it and the walk ends at
// the window itself.
void cutSiblingsAbove(const NativeWindow *window, std::vector<RECT> *rects)
{
    for (const NativeWindow *sibling : window->parent->children) {
        if (sibling == window) return;
        if (sibling->style & WS_VISIBLE) nativeSubtractRect(rects, windowOnSurface(sibling));
    }
}

} // namespace

// Each rectangle leaves up to four pieces that do not overlap: full-width strips above and below
// the cut, then left and right pieces between them. Cutting {20,30,60,70} from {0,0,100,100}
// leaves {0,0,100,30}, {0,70,100,100}, {0,30,20,70} and {60,30,100,70}. A rectangle fully covered
// leaves none.
void nativeSubtractRect(std::vector<RECT> *rects, const RECT &cut)
{
    std::vector<RECT> out;
    for (const RECT &r : *rects) {
        RECT overlap;
        if (!IntersectRect(&overlap, &r, &cut)) {
            out.push_back(r);
            continue;
        }
        if (r.top < overlap.top) out.push_back(RECT{r.left, r.top, r.right, overlap.top});
        if (overlap.bottom < r.bottom) out.push_back(RECT{r.left, overlap.bottom, r.right, r.bottom});
        if (r.left < overlap.left) out.push_back(RECT{r.left, overlap.top, overlap.left, overlap.bottom});
        if (overlap.right < r.right) out.push_back(RECT{overlap.right, overlap.top, r.right, overlap.bottom});
    }
    rects->swap(out);
}

void nativeIntersectRects(std::vector<RECT> *rects, const RECT &keep)
{
    std::vector<RECT> out;
    for (const RECT &r : *rects) {
        RECT overlap;
        if (IntersectRect(&overlap, &r, &keep)) out.push_back(overlap);
    }
    rects->swap(out);
}

std::vector<RECT> nativeVisibleRects(NativeWindow *window, bool client_only)
{
    std::vector<RECT> rects;
    // A window without a parent has no visible part, and the walk below relies on having one.
    if (!window->parent || hiddenBelowTopLevel(window)) return rects;
    rects.push_back(client_only ? clientOnSurface(window) : windowOnSurface(window));
    // Siblings above an ancestor also cover the window, so they are cut at each level whose node
    // has WS_CLIPSIBLINGS. The walk ends at the top-level window, so other top-level windows are
    // not subtracted.
    for (NativeWindow *node = window; !nativeIsTopLevel(node); node = node->parent) {
        nativeIntersectRects(&rects, clientOnSurface(node->parent));
        if (node->style & WS_CLIPSIBLINGS) cutSiblingsAbove(node, &rects);
    }
    // Children are cut by their whole window rectangle, frame included, and only when the client
    // area was asked for.
    if (client_only && (window->style & WS_CLIPCHILDREN))
        for (const NativeWindow *child : window->children)
            if (child->style & WS_VISIBLE) nativeSubtractRect(&rects, windowOnSurface(child));
    return rects;
}
