#pragma once
// Test classes standing in for the widget classes that come later (a box
// container, a canvas and a plain control), and a fixture with a started
// toolkit on the headless back end.

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "native/testing.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/component.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/layout.h"
#include "toolkit/core/primitive.h"
#include "toolkit/core/toplevel.h"
#include "toolkit/win/dpi.h"

// A component with a native child window of the canvas class: the common
// shape of boxes, canvases and controls.
struct TestWidget {
    AxObject object;
    AxComponentPart component;
    AxPrimitiveArch primitive;
    int32_t border_on;
    int32_t scroll_horizontal;
    int32_t scroll_vertical;
    int32_t exposed;
};

inline int testWidgetCreate(AxObject *object)
{
    AxComponent *component = reinterpret_cast<AxComponent *>(object);
    AxComponent *parent = axGetParent(component);
    HWND parent_hwnd = axGetWindowHandleWin(parent);
    if (!parent_hwnd) return 0;
    if (!component->component.disable_initial_scaling) axScaleComponentGeometryWin(component);
    axPrimitiveSetDefaultSize(component);
    AxComponentPart *c = &component->component;
    HWND hwnd = CreateWindowExA(0, "axCanvas", "", WS_CHILD | WS_VISIBLE, c->x, c->y,
                                c->width > 0 ? c->width : 1, c->height > 0 ? c->height : 1, parent_hwnd,
                                reinterpret_cast<HMENU>(intptr_t(c->component_id)), nullptr, nullptr);
    AX_PRIMITIVE(component)->hwnd = hwnd;
    reinterpret_cast<TestWidget *>(object)->exposed = 1;
    return hwnd ? 1 : 0;
}

inline const AxParamRec *testWidgetParams(void)
{
    static const AxParamRec params[] = {
        {"bBorderOn", 7, uint32_t(offsetof(TestWidget, border_on)), "0"},
        {"bScrollHorizontal", 7, uint32_t(offsetof(TestWidget, scroll_horizontal)), "0"},
        {"bScrollVertical", 7, uint32_t(offsetof(TestWidget, scroll_vertical)), "0"},
        {"bExposed", 4, uint32_t(offsetof(TestWidget, exposed)), "0"},
    };
    return params;
}

inline AxClassRec testClass(const char *name, int container)
{
    AxClassRec k{};
    k.name = name;
    k.superclass = &axPrimitiveClassRec;
    k.object_size = int32_t(sizeof(TestWidget));
    k.param_count = 4;
    k.params = testWidgetParams();
    k.create = testWidgetCreate;
    k.set_params = [](AxObject *) { return 1; };
    k.layout_flag = 1;
    k.container_flag = container;
    return k;
}

inline AxClassRec *testContainerClass(void)
{
    static AxClassRec k = testClass("Container", 1);
    return &k;
}

inline AxClassRec *testCanvasClass(void)
{
    static AxClassRec k = testClass("Canvas", 1);
    return &k;
}

inline AxClassRec *testControlClass(void)
{
    static AxClassRec k = testClass("Control", 0);
    return &k;
}

template <typename... Pairs>
AxComponent *makeChild(AxClassRec *klass, const char *kind, AxComponent *parent, Pairs... pairs)
{
    std::vector<AxArg> args = {pairs...};
    return axCreateComponentArg(klass, kind, kind, parent, args.data(), int(args.size()));
}

inline AxArg arg(const char *key, int64_t value) { return AxArg{key, value}; }

inline AxArg ptrArg(const char *key, const void *value)
{
    return AxArg{key, int64_t(reinterpret_cast<intptr_t>(value))};
}

// The toolkit is started once per test program; every test starts with no
// window but a hidden-from-tests keeper frame, so that closing a test's
// frame never counts as closing the last window.
class ToolkitTest : public ::testing::Test {
protected:
    static AxTopLevel *top(void)
    {
        static AxTopLevel *started = [] {
            nativeTestInitialize();
            static int argc = 1;
            static char name[] = "test_toolkit";
            static char *argv_data[] = {name, nullptr};
            static char **argv = argv_data;
            return axInitialize(&argc, &argv, "bThreadSafe", 1, nullptr);
        }();
        return started;
    }

    void SetUp() override
    {
        ASSERT_TRUE(top());
        nativeTestSetDisplay(1280, 1024, 1.0);
        top()->arch.dpi_x = top()->arch.dpi_y = 96;
        // As after the first fetch of the toolkit's own loops: the tests also
        // pump with the native layer's loop.
        top()->arch.realized = 1;
        keeper = axCreateFrame("keeper", nullptr);
        ASSERT_TRUE(keeper);
        axPopupWindow(keeper);
        nativeTestPumpUntilIdle();
    }

    void TearDown() override
    {
        axDestroyAllWindow();
        nativeTestReset();
    }

    AxComponent *keeper = nullptr;
};
