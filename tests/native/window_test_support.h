#pragma once
// A headless fixture and a window class that records the messages it gets.

#include <gtest/gtest.h>

#include <vector>

#include "native/testing.h"
#include "native/windows.h"

struct RecordedMessage {
    HWND hwnd;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
};

// Messages received by windows of the class "Recorder", in order.
inline std::vector<RecordedMessage> &recordedMessages()
{
    static std::vector<RecordedMessage> log;
    return log;
}

// Optional per-test hook run inside the recorder's procedure; returning
// true means it handled the message with *result.
typedef bool (*RecorderHook)(HWND, UINT, WPARAM, LPARAM, LRESULT *result);
inline RecorderHook &recorderHook()
{
    static RecorderHook hook;
    return hook;
}

inline LRESULT recorderProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    recordedMessages().push_back(RecordedMessage{hwnd, message, wparam, lparam});
    LRESULT result = 0;
    if (recorderHook() && recorderHook()(hwnd, message, wparam, lparam, &result)) return result;
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

// Messages of the given kinds, in order.
inline std::vector<RecordedMessage> recordedOf(std::initializer_list<UINT> kinds)
{
    std::vector<RecordedMessage> out;
    for (const RecordedMessage &m : recordedMessages())
        for (UINT kind : kinds)
            if (m.message == kind) out.push_back(m);
    return out;
}

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(nativeTestInitialize());
        recordedMessages().clear();
        recorderHook() = nullptr;
        WNDCLASSA wc = {};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = recorderProc;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = "Recorder";
        RegisterClassA(&wc);
    }
    void TearDown() override
    {
        nativeTestReset();
        recorderHook() = nullptr;
    }

    HWND topLevel(int x, int y, int width, int height, DWORD style = WS_OVERLAPPEDWINDOW, DWORD ex_style = 0)
    {
        return CreateWindowExA(ex_style, "Recorder", "top", style, x, y, width, height, nullptr, nullptr,
                               nullptr, nullptr);
    }
    HWND child(HWND parent, int id, int x, int y, int width, int height, DWORD style = WS_CHILD | WS_VISIBLE,
               DWORD ex_style = 0)
    {
        return CreateWindowExA(ex_style, "Recorder", "child", style, x, y, width, height, parent,
                               reinterpret_cast<HMENU>(intptr_t(id)), nullptr, nullptr);
    }
};
