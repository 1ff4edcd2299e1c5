// The box layout. One axis at a time: the Axis record names the fields of
// the horizontal or the vertical axis, so both share one computation.
#include "toolkit/core/layout.h"

#include <algorithm>

#include "toolkit/core/frame.h"
#include "toolkit/win/dpi.h"
#include "toolkit/win/scrolled_body_win.h"

namespace {

// Computes positions and sizes for a component tree, then hands the sizes to the native windows.
// optimum() measures one box on one axis through spanning() or stacked(), which write the
// children's position and current size and call optimum() again for composite children.
// getOptimumSize() repeats this over both axes until the sizes agree, and setComponentsSize() must
// follow it to apply them. The fields in the component records are the shared state: a current
// size of -1 means not yet sized, a prev size of -1 marks a first layout, and layout_mark stops a
// nested pass.
struct Axis {
    bool vertical;
    int32_t AxComponentPart::*pos;
    int32_t AxComponentPart::*current;
    int32_t AxComponentPart::*prev;
    int32_t AxComponentPart::*required;
    int32_t AxComponentPart::*percentage;
    int32_t AxComponentPart::*requested;
    int32_t AxComponentPart::*margin;
    int32_t AxComponentPart::*lead_inset;
    int32_t AxComponentPart::*trail_inset;
};

const Axis kHorizontal = {false,
                          &AxComponentPart::x,
                          &AxComponentPart::current_width,
                          &AxComponentPart::prev_width,
                          &AxComponentPart::initial_width,
                          &AxComponentPart::percentage_width,
                          &AxComponentPart::width,
                          &AxComponentPart::margin_width,
                          &AxComponentPart::left_inset,
                          &AxComponentPart::right_inset};
const Axis kVertical = {true,
                        &AxComponentPart::y,
                        &AxComponentPart::current_height,
                        &AxComponentPart::prev_height,
                        &AxComponentPart::initial_height,
                        &AxComponentPart::percentage_height,
                        &AxComponentPart::height,
                        &AxComponentPart::margin_height,
                        &AxComponentPart::top_inset,
                        &AxComponentPart::bottom_inset};

int optimum(AxComponent *b, const Axis &axis);

AxComponentPart &P(AxComponent *c) { return c->component; }

// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3. The negative branch is needed because
// the cast to int truncates toward zero, so adding 0.5 to -2.5 would give -2.
int roundHalfUp(double v) { return v >= 0 ? int(v + 0.5) : -int(-v + 0.5); }

// A requested size of zero or less is counted back from the box's extent: 0 takes the rest and -50
// leaves 50 free. A percentage makes a child flexible only together with a nonzero required size,
// the same test as in hasPercentage().
bool flexible(AxComponent *k, const Axis &axis)
{
    return P(k).*axis.requested <= 0 || (P(k).*axis.percentage > 0 && P(k).*axis.required != 0);
}

bool hasPercentage(AxComponent *k, const Axis &axis)
{
    return P(k).*axis.percentage > 0 && P(k).*axis.required != 0;
}

// A settled box dictates its children's sizes, while an unsettled one may still grow to fit them.
// The parent is checked too because getOptimumSize() records the prev size on the window, not on
// the boxes directly inside it.
bool settled(AxComponent *b, const Axis &axis)
{
    if (P(b).*axis.prev >= 0) return true;
    return P(b).parent && P(P(b).parent).*axis.prev >= 0;
}

int lead(AxComponent *b, AxComponent *k, const Axis &axis)
{
    int inset = P(k).*axis.lead_inset;
    if (isMarginRequired(b, k) == 1) return std::max(inset, P(b).*axis.margin);
    return inset > 0 ? inset : 0;
}

// Unlike lead(), an inset without a margin counts here only once the child is created.
int trail(AxComponent *b, AxComponent *k, const Axis &axis)
{
    int inset = P(k).*axis.trail_inset;
    if (isMarginRequired(b, k) == 1) return std::max(inset, P(b).*axis.margin);
    return axIsCreated(k) && inset > 0 ? inset : 0;
}

// The part of the trailing margin that a negative requested size has not already left free. With a
// trail of 12, a request of -5 leaves 7 to subtract and a request of -20 leaves 0, so the space is
// not taken twice.
int uncovered(AxComponent *b, AxComponent *k, const Axis &axis)
{
    int v = trail(b, k, axis) - std::max(0, -(P(k).*axis.requested));
    return v < 0 ? 0 : v;
}

// One neighbour with spacing on is enough to separate the pair. The larger of inset and spacing is
// used, not their sum: inset 3 and spacing 5 give 5.
int gap(AxComponent *b, AxComponent *p, AxComponent *k, const Axis &axis)
{
    int inset = P(k).*axis.lead_inset;
    if (P(p).spacing_on == 1 || P(k).spacing_on == 1) return std::max(inset, P(b).spacing);
    return inset > 0 ? inset : 0;
}

// Percentages are taken from the whole extent, so the gaps between children must come out of their
// sizes. Each side with a spaced neighbour costs half the spacing, in whole pixels: spacing 6
// between two such neighbours costs 3 + 3.
int halfSpacing(AxComponent *b, AxComponent *p, AxComponent *k)
{
    if (P(k).spacing_on != 1) return 0;
    int s = 0;
    if (p && P(p).spacing_on == 1) s += P(b).spacing / 2;
    AxComponent *next = axGetNextVisibleSibling(k);
    if (next && P(next).spacing_on == 1) s += P(b).spacing / 2;
    return s;
}

// The required size when it still counts (first layout of its window).
bool required(AxComponent *k, const Axis &axis, int *value)
{
    // The test is on the window's prev size, not on the child's, so the required sizes in a window
    // stop counting together once it has been laid out. On false, *value is left unset.
    AxComponent *w = P(k).window;
    if (P(k).*axis.required == 0 || !w || P(w).*axis.prev >= 0) return false;
    *value = P(k).*axis.required;
    return true;
}

int percentOf(AxComponent *k, const Axis &axis, int extent)
{
    // The multiplication is done in double, so a large extent cannot overflow int. 25 percent of
    // 50 is 12.5 and becomes 13.
    return roundHalfUp(double(extent) * P(k).*axis.percentage / 100.0);
}

bool compositeNonCanvas(AxComponent *k) { return axIsCompositeComponent(k) && !axIsCanvas(k); }

bool lastLaidOut(AxComponent *k)
{
    // Siblings that take no part in the layout are skipped, so the trailing margin goes to the
    // last child that does, even with others behind it in the list.
    for (AxComponent *s = P(k).next_sibling; s; s = P(s).next_sibling)
        if (axIsLaidOut(s)) return false;
    return true;
}

AxComponent *visibleToolBar(AxComponent *b)
{
    if (!axIsFrame(b)) return nullptr;
    AxComponent *bar = AX_FRAME(b)->tool_bar;
    return bar && axIsVisible(bar) ? bar : nullptr;
}

// Children each spanning B's extent on this axis.
int spanning(AxComponent *b, const Axis &axis)
{
    int border = P(b).border_width;
    int start_extra = 0;
    // The tool bar takes space only on the vertical axis, where it pushes the other children down.
    // The loop below skips it so that it is not placed a second time.
    AxComponent *bar = axis.vertical ? visibleToolBar(b) : nullptr;
    if (bar) {
        if (bar->object.klass->layout_flag) P(bar).current_height = optimum(bar, axis);
        start_extra = P(bar).height;
    }
    int result = 0;
    for (AxComponent *k = P(b).first_child; k; k = P(k).next_sibling) {
        if (!axIsLaidOut(k) || (bar && axIsToolBar(k))) continue;
        P(k).*axis.pos = start_extra + lead(b, k, axis) + border;
        if (flexible(k, axis)) {
            // A percentage is a share of the whole box, while a plain flexible size is what
            // remains after the child's own position. With extent 300, border 2, margins 8 and
            // request 0, the position is 10 and w is 290, then 280 after the trailing margin and
            // border.
            int w = hasPercentage(k, axis) ? percentOf(k, axis, P(b).*axis.current)
                                           : P(k).*axis.requested + P(b).*axis.current - P(k).*axis.pos;
            w -= border + uncovered(b, k, axis);
            if (settled(b, axis)) {
                // The box's size is fixed here, so the child is cut to it. optimum() is called for
                // its side effect of placing the grandchildren, and its result is dropped.
                P(k).*axis.current = w < 0 ? 0 : w;
                if (compositeNonCanvas(k)) optimum(k, axis);
            } else {
                int r;
                if (required(k, axis, &r) && r >= w) w = r;
                // Stored before optimum() runs, because the recursion reads this field as the
                // extent to divide among the grandchildren. The result may then raise it.
                P(k).*axis.current = w;
                if (compositeNonCanvas(k)) P(k).*axis.current = std::max(w, optimum(k, axis));
            }
        } else {
            P(k).*axis.current = P(k).*axis.requested;
            if (compositeNonCanvas(k)) optimum(k, axis);
        }
        // Adds back what was taken off above, so a filling child reports the box's own extent: 10
        // + 280 + 8 + 2 = 300. The widest child decides the result.
        int extent = P(k).*axis.pos + P(k).*axis.current + uncovered(b, k, axis) + border;
        result = std::max(result, extent);
    }
    return result;
}

// Children placed one after the other along this axis.
int stacked(AxComponent *b, const Axis &axis)
{
    int border = P(b).border_width;
    // a is the running position. t is the extent that later flexible children measure against, and
    // stays at -1 until a non-percentage flexible child has filled a box of known size.
    int a = 0, t = -1;
    AxComponent *p = nullptr;
    bool started = false;
    for (AxComponent *k = P(b).first_child; k; k = P(k).next_sibling) {
        if (!axIsLaidOut(k)) continue;
        // In a horizontal row a tool bar spans the full width instead of taking a place. p stays
        // unchanged, so the next child gets no gap on its account.
        if (axIsToolBar(k) && !axis.vertical) {
            P(k).*axis.pos = 0;
            P(k).*axis.current = P(b).*axis.current;
            optimum(k, axis);
            continue;
        }
        bool bar = axIsToolBar(k);
        // The border and leading margin are added once, before the first child that is not a tool
        // bar, so a leading tool bar sits at the very edge.
        if (!started && !bar) {
            a += border + lead(b, k, axis);
            started = true;
        } else if (p && started) {
            a += gap(b, p, k, axis);
        }
        P(k).*axis.pos = a;
        if (flexible(k, axis) && t < 1) {
            int w;
            // The first child starts after the border and margin, so that offset comes out of its
            // share. Later children pay through halfSpacing() instead.
            if (hasPercentage(k, axis))
                w = percentOf(k, axis, P(b).*axis.current) - (p ? 0 : P(k).*axis.pos);
            else
                w = P(k).*axis.requested + P(b).*axis.current - a;
            int s = hasPercentage(k, axis) ? halfSpacing(b, p, k) : 0;
            s += border;
            if (lastLaidOut(k)) s += uncovered(b, k, axis);
            w -= s;
            if (settled(b, axis)) {
                P(k).*axis.current = w;
                if (compositeNonCanvas(k)) optimum(k, axis);
            } else {
                int r;
                if (required(k, axis, &r) && r >= w) w = r;
                P(k).*axis.current = compositeNonCanvas(k) ? std::max(w, optimum(k, axis)) : w;
            }
            a += P(k).*axis.current;
            // Undoes the subtractions, giving back the box's extent unless the child was enlarged.
            // With extent 300, a at 10, request -50 and border 2, w is 238, a becomes 248 and t is
            // 2 + 248 + 50 = 300. If contents raised w to 350, t would be 412. An unsized box
            // gives -1 again, which leaves t unset.
            if (!hasPercentage(k, axis)) t = s + a - P(k).*axis.requested;
        } else if (flexible(k, axis)) {
            // Space is now bounded by t, so this child takes what is left and does not grow to its
            // contents. With t at 300 and a at 253, a request of 0 gives 47 before border and
            // margin come off.
            int w;
            if (hasPercentage(k, axis))
                w = percentOf(k, axis, t) - (p ? 0 : P(k).*axis.pos) - halfSpacing(b, p, k);
            else
                w = P(k).*axis.requested + t - a;
            w -= border;
            if (lastLaidOut(k)) w -= uncovered(b, k, axis);
            P(k).*axis.current = w;
            a += w;
            if (compositeNonCanvas(k)) optimum(k, axis);
        } else {
            int w = P(k).*axis.requested;
            // A fixed size is a minimum for a composite child. The recursion still reads the
            // current size from the pass before, so a change reaches the grandchildren on the next
            // pass.
            if (compositeNonCanvas(k)) w = std::max(w, optimum(k, axis));
            P(k).*axis.current = w;
            a += w;
        }
        p = k;
    }
    if (p) a += uncovered(b, p, axis);
    // A filled box reports the filled extent. Otherwise the sum counts: border 2, margins 8,
    // children 40 and 60 and a gap of 5 give 125.
    return t >= 0 ? t : a + border;
}

int optimum(AxComponent *b, const Axis &axis)
{
    if (!b || !axIsLaidOut(b)) return 0;
    if (!P(b).first_child) {
        int r;
        // A childless component falls back on its requested size. The required size can raise it
        // only while neither the component nor its window has a prev size.
        if (P(b).*axis.prev >= 0 || !required(b, axis, &r)) return P(b).*axis.requested;
        return std::max(P(b).*axis.requested, r);
    }
    int stacked_orientation = axis.vertical ? 1 : 0;
    // A box that scrolls lays its children out in its contents' full size.
    const int own = P(b).*axis.current;
    // The field is swapped because spanning() and stacked() read the extent from it. It must be
    // restored below, since the parent still needs the box's own visible size.
    if (P(b).scrolls_contents) P(b).*axis.current = axContentExtent(b, axis.vertical);
    int result =
        axIsTabBox(b) || P(b).orientation != stacked_orientation ? spanning(b, axis) : stacked(b, axis);
    P(b).*axis.current = own;
    return result;
}

// A window's first layout sizes everything inside it afresh: sizes given
// by earlier layouts of a part (a tab box showing a page before its window
// was shown) must not hold the contents to their old extent.
void unsettleContents(AxComponent *c)
{
    for (AxComponent *child = P(c).first_child; child; child = P(child).next_sibling) {
        P(child).prev_width = P(child).prev_height = -1;
        unsettleContents(child);
    }
}

void resetTree(AxComponent *c, bool keep_current)
{
    P(c).layout_mark = 0;
    P(c).prev_width = P(c).prev_height = -1;
    // With both current sizes at -1, getOptimumSize() takes its first-layout branch. Frames of
    // window type 3 keep theirs, matching setComponentsSize(), which does not size them.
    if (!keep_current) P(c).current_width = P(c).current_height = -1;
    for (AxComponent *child = P(c).first_child; child; child = P(child).next_sibling)
        resetTree(child, axIsFrame(child) && AX_FRAME(child)->window_type == 3);
}

} // namespace

int isMarginRequired(AxComponent *b, AxComponent *k)
{
    // Margins depend on the child first: without spacing on it gets none, whatever the box says.
    if (!k || P(k).spacing_on != 1) return 0;
    if (!b) return 1;
    if (axIsCanvas(b)) return axGetIntParam(b, "bBorderOn", 0) == 1 ? 1 : 0;
    if (axIsKindOf(b, "Container")) {
        // A container at the top or directly in a tab box gives its children a margin. Deeper ones
        // do so only with a border or with their own spacing off, which keeps nested margins from
        // adding up.
        if (!P(b).parent || axIsTabBox(P(b).parent)) return 1;
        return axGetIntParam(b, "bBorderOn", 0) == 1 || P(b).spacing_on == 0 ? 1 : 0;
    }
    return P(b).spacing_on == 0 || b->object.klass->window_flag ? 1 : 0;
}

int getOptimumWidth(AxComponent *component) { return optimum(component, kHorizontal); }

int getOptimumHeight(AxComponent *component) { return optimum(component, kVertical); }

int getOptimumSize(AxComponent *b)
{
    if (!b || !axIsLaidOut(b)) return 1;
    AxComponentPart &c = P(b);
    if (c.current_width == -1 && c.current_height == -1) {
        // A window's first size is its requested size, grown to fit its
        // contents: flexible contents alone would shrink it to nothing.
        bool window = b->object.klass->window_flag != 0;
        if (window) unsettleContents(b);
        // One pass is not enough. In an unsized box a flexible child has nothing to fill until a
        // fixed sibling has set the extent: if that gives 120 in the first pass, the flexible
        // child fills 120 in the second.
        for (int i = 0; i < 4; i++) {
            int width = getOptimumWidth(b);
            c.current_width = window && c.width > 0 ? std::max(width, c.width) : width;
            int height = getOptimumHeight(b);
            c.current_height = window && c.height > 0 ? std::max(height, c.height) : height;
        }
    } else {
        if (b->object.klass->window_flag) {
            // Recording the old size makes the window settled, so its contents now fit the window
            // rather than enlarge it. Clearing the client size makes the code below ask for the
            // real one.
            c.prev_width = c.current_width;
            c.prev_height = c.current_height;
            c.current_width = c.current_height = -1;
            c.client_width = c.client_height = -1;
        }
        // A box that scrolls keeps its window's size: its bars are its own.
        bool client =
            (axIsCompositeComponent(b) || axIsCanvas(b) || axIsPluginCanvas(b)) && !c.scrolls_contents;
        if (client && axIsCreated(b)) {
            int w, h;
            if ((axIsPluginCanvas(b) || c.client_width == -1) && axGetClientSize(b, &w, &h)) {
                c.current_width = w;
                c.current_height = h;
            }
        } else if (axIsCreated(b) && c.current_width == -1) {
            axGetComponentSize(b, nullptr, nullptr);
        }
        // The results are dropped because the component's own size is already given. The passes
        // serve to place and size its contents.
        for (int i = 0; i < 4; i++) {
            getOptimumWidth(b);
            getOptimumHeight(b);
        }
    }
    if (b->object.klass->window_flag && axIsFrame(b)) {
        AxComponent *bar = AX_FRAME(b)->status_bar;
        if (bar && axIsVisible(bar)) {
            P(bar).x = 0;
            // The status bar lies below the computed height, so it takes no room from the other
            // children.
            P(bar).y = c.current_height;
            P(bar).current_width = c.current_width;
            P(bar).current_height = axScaleHeightByDPI(18);
        }
    }
    return 1;
}

void setComponentsSize(AxComponent *b)
{
    // The mark stops a resize that arrives while this component is being sized, which would
    // otherwise recurse.
    if (!axIsCreated(b) || (!axIsLaidOut(b) && !axIsStatusBar(b)) || P(b).layout_mark == 1) return;
    AxComponentPart &c = P(b);
    c.client_width = c.client_height = -1;
    c.layout_mark = 1;
    // A frame with a prev size already has its native size, and the contents were fitted to that,
    // so it is not resized here.
    bool sized_frame = axIsFrame(b) && (c.prev_width >= 0 || c.prev_height >= 0);
    bool full_screen = axIsFrame(b) && AX_FRAME(b)->window_type == 3;
    if (!sized_frame && !full_screen) {
        // A frame's own re-layout inside axSetSize stops at the mark set above.
        axSetSize(b, c.current_width, c.current_height);
        if (axIsTabBox(b)) {
            // A positive request follows the applied size. Zero or less is left alone, since
            // overwriting it would make the tab box stop being flexible.
            if (c.width > 0) c.width = c.current_width;
            if (c.height > 0) c.height = c.current_height;
        }
    }
    if (c.scrolls_contents) axUpdateContentScroll(b);
    for (AxComponent *child = c.first_child; child; child = P(child).next_sibling) setComponentsSize(child);
    c.layout_mark = 0;
}

int axAdjustComponentSize(AxComponent *b)
{
    if (!axIsCreated(b) || P(b).layout_mark != 0) return 0;
    getOptimumSize(b);
    setComponentsSize(b);
    return 1;
}

int axAdjustWindowSize(AxComponent *component, int reset)
{
    AxComponent *w = axGetWindow(component);
    if (!axIsCreated(component) || !axIsCreated(w)) return 0;
    if (reset == 1) resetTree(w, axIsFrame(w) && AX_FRAME(w)->window_type == 3);
    // A window already in a layout pass is skipped, yet the call still returns 1.
    if (P(w).layout_mark == 0) {
        getOptimumSize(w);
        setComponentsSize(w);
    }
    return 1;
}

int axAllocateSize(AxComponent *component, int width, int height)
{
    AxComponent *w = axGetWindow(component);
    if (!axIsCreated(component) || !axIsCreated(w) || (width <= 0 && height <= 0)) return 0;
    // Forgetting the window's sizes starts a first layout, so the window can adapt to the new size
    // and required sizes count again.
    P(w).prev_width = P(w).prev_height = P(w).current_width = P(w).current_height = -1;
    P(w).client_width = P(w).client_height = -1;
    AxComponentPart &c = P(component);
    c.client_width = c.client_height = -1;
    bool leaf = axIsCanvas(component) || !axIsCompositeComponent(component);
    if (width > 0) {
        c.prev_width = c.current_width;
        c.current_width = width;
        // A leaf has no contents to measure, so the size is also kept as its required size, which
        // optimum() reads during the new layout. A dimension of zero or less is left unchanged.
        if (leaf) c.initial_width = width;
    }
    if (height > 0) {
        c.prev_height = c.current_height;
        c.current_height = height;
        if (leaf) c.initial_height = height;
    }
    axAdjustComponentSize(w);
    return 1;
}
