// tools/check-layers reads the calls between files from a build's object
// files: here a build of a few small objects that stand for files of the
// tree, each defining or calling one function.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace {

const std::string kSourceDir = AX_FIXTURE_DIR "/../..";

struct FakeObject {
    const char *object; // under the build folder, as CMake names it
    const char *code;   // C
};

class CheckLayers : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/ax_check_layers_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        build_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(build_); }

    void compile(const FakeObject &fake)
    {
        const std::string object = build_ + "/" + fake.object;
        std::filesystem::create_directories(std::filesystem::path(object).parent_path());
        const std::string source = object + ".c";
        FILE *fp = fopen(source.c_str(), "w");
        ASSERT_NE(fp, nullptr);
        fputs(fake.code, fp);
        fclose(fp);
        const std::string command = "cc -c -o '" + object + "' '" + source + "'";
        ASSERT_EQ(system(command.c_str()), 0) << command;
        std::filesystem::remove(source);
    }
    // The check's report on the build, and its exit status.
    std::string check(int *status)
    {
        const std::string command = "'" + kSourceDir + "/tools/check-layers' '" + build_ + "' 2>/dev/null";
        std::string text;
        FILE *pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) return text;
        char buffer[512];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
        const int result = pclose(pipe);
        *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
        return text;
    }

    std::string build_;
};

TEST_F(CheckLayers, ACallUpTheLayersOrIntoAFolderNotLinkedFailsAndOthersPass)
{
    struct Case {
        const char *name;
        FakeObject caller;
        FakeObject callee;
        const char *report; // "" when the call is allowed
    };
    const Case cases[] = {
        {"drawing calls the window",
         {"app/CMakeFiles/ovgui.dir/window/drawing/scales.cpp.o",
          "int fakeVisible(void); int f(void) { return fakeVisible(); }"},
         {"app/CMakeFiles/ovgui.dir/window/view/selection.cpp.o", "int fakeVisible(void) { return 1; }"},
         "app/window/drawing/scales.cpp: calls app/window/view/selection.cpp (drawing -> view): "
         "fakeVisible\n"},
        {"the view calls the window's widgets",
         {"app/CMakeFiles/ovgui.dir/window/view/redraw.cpp.o",
          "int fakeWidgets(void); int f(void) { return fakeWidgets(); }"},
         {"app/CMakeFiles/ovgui.dir/window/frame/components.cpp.o", "int fakeWidgets(void) { return 1; }"},
         "app/window/view/redraw.cpp: calls app/window/frame/components.cpp (view -> frame): fakeWidgets\n"},
        {"the engine calls a dialog",
         {"app/CMakeFiles/ovwave.dir/wave/edit_step.cpp.o",
          "int fakeAsk(void); int f(void) { return fakeAsk(); }"},
         {"app/CMakeFiles/ovgui.dir/dialogs/amplify_dialog.cpp.o", "int fakeAsk(void) { return 1; }"},
         "app/wave/edit_step.cpp: calls app/dialogs/amplify_dialog.cpp (engine -> dialogs): fakeAsk\n"},
        {"base calls the toolkit",
         {"base/CMakeFiles/axbase.dir/memory.cpp.o",
          "int fakeWidget(void); int f(void) { return fakeWidget(); }"},
         {"toolkit/CMakeFiles/axtoolkit.dir/core/object.cpp.o", "int fakeWidget(void) { return 1; }"},
         "base/memory.cpp: calls toolkit/core/object.cpp (base/ does not link toolkit/): fakeWidget\n"},
        {"audio calls the native layer beside it",
         {"audio/CMakeFiles/axaudio.dir/driver.cpp.o",
          "int fakeNative(void); int f(void) { return fakeNative(); }"},
         {"native/CMakeFiles/axnative.dir/gdi/raster.cpp.o", "int fakeNative(void) { return 1; }"},
         "audio/driver.cpp: calls native/gdi/raster.cpp (audio/ does not link native/): fakeNative\n"},
        {"the window calls drawing",
         {"app/CMakeFiles/ovgui.dir/window/view/selection.cpp.o",
          "int fakeDraw(void); int f(void) { return fakeDraw(); }"},
         {"app/CMakeFiles/ovgui.dir/window/drawing/scales.cpp.o", "int fakeDraw(void) { return 1; }"},
         ""},
        {"the toolkit calls base through the native layer",
         {"toolkit/CMakeFiles/axtoolkit.dir/core/object.cpp.o",
          "int fakeBase(void); int f(void) { return fakeBase(); }"},
         {"base/CMakeFiles/axbase.dir/memory.cpp.o", "int fakeBase(void) { return 1; }"},
         ""},
        // An inline function of a header is compiled into every file that
        // uses it: only a file's own definitions count.
        {"a weak definition above",
         {"app/CMakeFiles/ovwave.dir/wave/edit_step.cpp.o",
          "int fakeInline(void); int f(void) { return fakeInline(); }"},
         {"app/CMakeFiles/ovgui.dir/window/life/window.cpp.o",
          "__attribute__((weak)) int fakeInline(void) { return 1; }"},
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(build_);
        compile(c.caller);
        compile(c.callee);
        int status = -1;
        const std::string report = check(&status);
        EXPECT_EQ(report, c.report);
        EXPECT_EQ(status, c.report[0] != '\0' ? 1 : 0);
    }
}

// A header declares the functions of its own layer or those below: a
// function of the engine's header defined in the window would hand the
// window to every file of the engine.
TEST_F(CheckLayers, AHeaderThatDeclaresAFunctionOfAHigherLayerIsNamed)
{
    compile({"app/CMakeFiles/ovgui.dir/window/life/window.cpp.o", "int ovGetOrigWave(void) { return 1; }"});
    int status = -1;
    EXPECT_EQ(check(&status),
              "app/wave/open_wave.h: declares functions of app/window/life/window.cpp (engine -> "
              "window-life): ovGetOrigWave\n");
    EXPECT_EQ(status, 1);
}

// A unity build compiles a group of files as one object, named after the
// group; its calls are read as its first file's (a group keeps to one
// layer).
TEST_F(CheckLayers, AUnityGroupsObjectCallsAsItsFirstFile)
{
    const std::string unity = "app/CMakeFiles/ovgui.dir/Unity/unity_ovgui_1_cxx.cxx";
    compile({(unity + ".o").c_str(), "int fakeVisible(void); int f(void) { return fakeVisible(); }"});
    const std::string top = std::filesystem::canonical(kSourceDir).string();
    std::ofstream(build_ + "/" + unity) << "/* generated by CMake */\n\n#include \"" << top
                                        << "/app/window/drawing/scales.cpp\"\n\n#include \"" << top
                                        << "/app/window/drawing/wave_image.cpp\"\n";
    compile({"app/CMakeFiles/ovgui.dir/window/view/selection.cpp.o", "int fakeVisible(void) { return 1; }"});
    int status = -1;
    EXPECT_EQ(check(&status), "app/window/drawing/scales.cpp: calls app/window/view/selection.cpp (drawing "
                              "-> view): fakeVisible\n");
    EXPECT_EQ(status, 1);
}

} // namespace
