// Single instance: a second start hands its arguments to the first (two
// real processes); peers of another user and malformed peers are refused;
// a stale socket is replaced.
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "toolkit_test_support.h"

extern char **environ;

namespace {

std::string makeFolder(const char *pattern)
{
    std::vector<char> name(pattern, pattern + strlen(pattern) + 1);
    const char *made = mkdtemp(name.data());
    return made ? made : "";
}

pid_t spawn(const std::vector<std::string> &args, const std::string &folder)
{
    std::vector<char *> argv;
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int exitStatus(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

bool waitForFile(const std::string &path)
{
    for (int i = 0; i < 2000; i++) {
        if (access(path.c_str(), F_OK) == 0) return true;
        usleep(5000);
    }
    return false;
}

std::vector<std::string> lines(const std::string &path)
{
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

class InstanceTest : public ToolkitTest {
protected:
    std::string runtime;
    std::string saved_runtime;

    void SetUp() override
    {
        ToolkitTest::SetUp();
        const char *old = getenv("XDG_RUNTIME_DIR");
        saved_runtime = old ? old : "";
        runtime = makeFolder("/tmp/axinstance-XXXXXX");
        ASSERT_FALSE(runtime.empty());
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }

    void TearDown() override
    {
        nativeInstanceClose();
        ToolkitTest::TearDown();
        if (saved_runtime.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", saved_runtime.c_str(), 1);
        std::string command = "rm -rf '" + runtime + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }

    std::string socketPath(const char *id)
    {
        char path[256];
        EXPECT_EQ(nativeInstanceSocketPath(id, path, sizeof(path)), 1);
        return path;
    }
};

TEST_F(InstanceTest, ASecondStartHandsItsFilesToTheFirstAndEnds)
{
    const char *id = "orvane-test-handoff";
    // A stale socket from a crashed first start lies in the way.
    int stale = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string path = socketPath(id);
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    close(stale);

    std::string out = runtime + "/received.txt";
    pid_t first = spawn({AX_INSTANCE_HELPER, "first", out, id}, runtime);
    ASSERT_GT(first, 0);
    ASSERT_TRUE(waitForFile(out + ".ready"));
    std::string work = runtime + "/work";
    mkdir(work.c_str(), 0700);
    const std::string spaced = "name with spaces.wav";
    const std::string accented = "ñandú 音.wav";
    pid_t second =
        spawn({AX_INSTANCE_HELPER, "second", id, "take.wav", spaced, accented, "/abs/path.wav"}, work);
    ASSERT_GT(second, 0);
    EXPECT_EQ(exitStatus(second), 0); // handed over, not started on its own
    EXPECT_EQ(exitStatus(first), 0);
    std::vector<std::string> expected = {work + "/take.wav", work + "/" + spaced, work + "/" + accented,
                                         "/abs/path.wav", "--"};
    EXPECT_EQ(lines(out), expected);
    // The first start removed its socket on the way out.
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST_F(InstanceTest, WithoutARunningInstanceTheSecondStartsOnItsOwn)
{
    pid_t lone = spawn({AX_INSTANCE_HELPER, "second", "orvane-test-alone", "x.wav"}, runtime);
    EXPECT_EQ(exitStatus(lone), 3);
}

std::vector<std::string> g_received;

void received(AxComponent *, void *, int count, char **names)
{
    for (int i = 0; i < count; i++) g_received.push_back(names[i]);
}

TEST_F(InstanceTest, PeersOfAnotherUserAndMalformedPeersAreRefused)
{
    const char *id = "orvane-test-refuse";
    AxComponent *frame = axCreateFrame("receiver", nullptr);
    axSetDropFilesCallback(frame, received, nullptr);
    axPopupWindow(frame);
    SetPropA(axGetWindowHandleWin(frame), id, reinterpret_cast<HANDLE>(intptr_t(getpid())));
    ASSERT_EQ(nativeInstanceListen(id), 1);
    g_received.clear();
    const char *args[] = {"/tmp/one.wav"};

    nativeTestSetInstancePeerUid(long(getuid()) + 1);
    EXPECT_EQ(nativeInstanceSend(id, 1, args, 2000), 0);
    nativeTestSetInstancePeerUid(-1);

    // Malformed peers: a wrong magic number, and a length beyond the bound.
    std::string path = socketPath(id);
    struct Forged {
        const char *name;
        std::vector<uint32_t> words;
    } forged[] = {{"bad magic", {0x12345678u, 1, '/'}},
                  {"huge folder", {0x31495841u, 0x7FFFFFFFu}},
                  {"too many args", {0x31495841u, 1, uint32_t('/'), 100000u}}};
    for (const Forged &f : forged) {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        memcpy(address.sun_path, path.c_str(), path.size() + 1);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0) << f.name;
        std::string bytes;
        for (size_t i = 0; i < f.words.size(); i++) {
            // The folder text of the first case is one byte, the rest are words.
            if (std::string(f.name) == "bad magic" && i == 2) {
                bytes += '/';
                continue;
            }
            if (std::string(f.name) == "too many args" && i == 2) {
                bytes += '/';
                continue;
            }
            bytes.append(reinterpret_cast<const char *>(&f.words[i]), 4);
        }
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        char answer = 0;
        EXPECT_EQ(read(fd, &answer, 1), 1) << f.name;
        EXPECT_EQ(answer, 'R') << f.name;
        close(fd);
    }
    nativeTestPumpUntilIdle();
    EXPECT_TRUE(g_received.empty());

    // The same user is heard.
    EXPECT_EQ(nativeInstanceSend(id, 1, args, 2000), 1);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(g_received, std::vector<std::string>{"/tmp/one.wav"});
}

TEST_F(InstanceTest, AStartThatArrivesBeforeAnyWindowWaitsForOne)
{
    const char *id = "orvane-test-early";
    ASSERT_EQ(nativeInstanceListen(id), 1);
    g_received.clear();
    // The second start is answered before the first has shown its frame.
    const char *args[] = {"/tmp/early.wav"};
    ASSERT_EQ(nativeInstanceSend(id, 1, args, 2000), 1);
    nativeTestPumpUntilIdle();
    AxComponent *frame = axCreateFrame("late receiver", nullptr);
    axSetDropFilesCallback(frame, received, nullptr);
    SetPropA(axGetWindowHandleWin(frame), id, reinterpret_cast<HANDLE>(intptr_t(getpid())));
    axPopupWindow(frame);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(g_received, std::vector<std::string>{"/tmp/early.wav"});
}

TEST_F(InstanceTest, ANameTheHandOffCannotCarryIsRefusedNotDropped)
{
    const char *id = "orvane-test-quote";
    AxComponent *frame = axCreateFrame("receiver", nullptr);
    axSetDropFilesCallback(frame, received, nullptr);
    axPopupWindow(frame);
    SetPropA(axGetWindowHandleWin(frame), id, reinterpret_cast<HANDLE>(intptr_t(getpid())));
    ASSERT_EQ(nativeInstanceListen(id), 1);
    g_received.clear();
    // The command-line form has no escape for a double quote: the second
    // start is told no, so that it opens its files itself.
    const char *args[] = {"/tmp/plain.wav", "/tmp/say \"hi\".wav"};
    EXPECT_EQ(nativeInstanceSend(id, 2, args, 2000), 0);
    // The same for a relative name sent from a folder whose name has one.
    std::string quoted_folder = runtime + "/a \"b\"";
    ASSERT_EQ(mkdir(quoted_folder.c_str(), 0700), 0);
    char *before = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(quoted_folder.c_str()), 0);
    const char *relative[] = {"take.wav"};
    EXPECT_EQ(nativeInstanceSend(id, 1, relative, 2000), 0);
    EXPECT_EQ(chdir(before), 0);
    free(before);
    nativeTestPumpUntilIdle();
    EXPECT_TRUE(g_received.empty());
}

TEST_F(InstanceTest, ASecondListenerDoesNotStealTheSocket)
{
    const char *id = "orvane-test-busy";
    ASSERT_EQ(nativeInstanceListen(id), 1);
    std::string path = socketPath(id);
    // Another process cannot take it over while the first listens.
    pid_t other = spawn({AX_INSTANCE_HELPER, "second", id}, runtime);
    EXPECT_EQ(exitStatus(other), 0); // it handed over (no window to deliver to here)
    EXPECT_EQ(access(path.c_str(), F_OK), 0);
    EXPECT_EQ(nativeInstanceSocketPath("../escape", nullptr, 0), 0);
    char buffer[256];
    EXPECT_EQ(nativeInstanceSocketPath("bad/id", buffer, sizeof(buffer)), 0);
}

} // namespace
