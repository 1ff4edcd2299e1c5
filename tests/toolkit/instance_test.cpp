// Single instance: a second start hands its arguments to the first (two
// real processes); peers of another user and malformed peers are refused;
// a stale socket is replaced, anything else at its place is named and kept;
// idle peers delay nobody; starts that come while a dialog is up wait for it.
#include <poll.h>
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

#include "native/dialogs/dialogs.h"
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

// A connection to the socket at path; -1 when none could be made.
int connectTo(const std::string &path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
}

// The one-byte answer of the listener, waited for at most ten seconds; 0
// when none came.
char answerOf(int fd)
{
    pollfd ready{fd, POLLIN, 0};
    char answer = 0;
    if (poll(&ready, 1, 10000) == 1 && read(fd, &answer, 1) == 1) return answer;
    return 0;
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

// A shown frame that takes dropped names and carries the program's
// property, as the running program's main window does.
AxComponent *receiverFrame(const char *id)
{
    AxComponent *frame = axCreateFrame("receiver", nullptr);
    axSetDropFilesCallback(frame, received, nullptr);
    axPopupWindow(frame);
    SetPropA(axGetWindowHandleWin(frame), id, reinterpret_cast<HANDLE>(intptr_t(getpid())));
    return frame;
}

TEST_F(InstanceTest, PeersOfAnotherUserAndMalformedPeersAreRefused)
{
    const char *id = "orvane-test-refuse";
    receiverFrame(id);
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

int g_frame_ready = 1;
int readyWhenAllowed(AxComponent *, void *) { return g_frame_ready; }

// A frame not ready for a later start (busy with a process) keeps it: the
// starts wait, in order, and open once the frame is ready.
TEST_F(InstanceTest, StartsThatComeWhileTheFrameIsNotReadyOpenInOrderWhenItIs)
{
    const char *id = "orvane-test-busy";
    AxComponent *frame = axCreateFrame("receiver", nullptr);
    axSetDropFilesCallback(frame, received, nullptr);
    EXPECT_EQ(axSetHandOffReadyCallback(frame, nullptr, nullptr), 0);
    EXPECT_EQ(axSetHandOffReadyCallback(frame, readyWhenAllowed, nullptr), 1);
    axPopupWindow(frame);
    SetPropA(axGetWindowHandleWin(frame), id, reinterpret_cast<HANDLE>(intptr_t(getpid())));
    ASSERT_EQ(nativeInstanceListen(id), 1);
    g_received.clear();
    g_frame_ready = 0;
    const char *first[] = {"/tmp/one.wav", "/tmp/two.wav"};
    const char *second[] = {"/tmp/three.wav"};
    EXPECT_EQ(nativeInstanceSend(id, 2, first, 2000), 1);
    EXPECT_EQ(nativeInstanceSend(id, 1, second, 2000), 1);
    nativeTestPumpUntilIdle();
    EXPECT_TRUE(g_received.empty());
    g_frame_ready = 1;
    nativeTestPumpUntilIdle();
    EXPECT_EQ(g_received, (std::vector<std::string>{"/tmp/one.wav", "/tmp/two.wav", "/tmp/three.wav"}));
}

// An idle peer, and one that stopped half-way, must not hold up a later
// start: the listener serves them all at once, each with its own deadline.
TEST_F(InstanceTest, IdleOrSlowPeersDelayNoLaterStart)
{
    const char *id = "orvane-test-idle";
    receiverFrame(id);
    ASSERT_EQ(nativeInstanceListen(id), 1);
    g_received.clear();
    std::string path = socketPath(id);
    std::vector<int> idle;
    for (int i = 0; i < 3; i++) idle.push_back(connectTo(path));
    const uint32_t magic = 0x31495841u;
    ASSERT_EQ(write(idle[2], &magic, sizeof(magic)), ssize_t(sizeof(magic))); // and then nothing more
    for (int fd : idle) ASSERT_GE(fd, 0);

    const char *args[] = {"/tmp/later.wav"};
    EXPECT_EQ(nativeInstanceSend(id, 1, args, 2000), 1);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(g_received, std::vector<std::string>{"/tmp/later.wav"});
    // The idle ones are refused once their time is up.
    for (int fd : idle) {
        EXPECT_EQ(answerOf(fd), 'R');
        close(fd);
    }
}

TEST_F(InstanceTest, MorePeersThanTheListenerServesAtOnceDelayNoLaterStart)
{
    const char *id = "orvane-test-crowd";
    ASSERT_EQ(nativeInstanceListen(id), 1);
    std::string path = socketPath(id);
    std::vector<int> idle;
    for (int i = 0; i < 40; i++) {
        int fd = connectTo(path);
        ASSERT_GE(fd, 0) << i;
        idle.push_back(fd);
    }
    const char *args[] = {"/tmp/crowded.wav"};
    EXPECT_EQ(nativeInstanceSend(id, 1, args, 2000), 1);
    // The ones that made room, and the rest after their time-out, are refused.
    for (int fd : idle) {
        EXPECT_EQ(answerOf(fd), 'R');
        close(fd);
    }
}

// Something that is not our socket holds the socket's name: it is left as it
// is, named on the error stream, and the start goes on without listening.
TEST_F(InstanceTest, SomethingElseAtTheSocketsPlaceIsNamedAndKept)
{
    const char *id = "orvane-test-occupied";
    std::string path = socketPath(id);
    std::string target = runtime + "/elsewhere";
    struct Case {
        const char *kind;
        int (*make)(const std::string &path, const std::string &target);
    } cases[] = {
        {"a regular file",
         [](const std::string &p, const std::string &) {
             std::ofstream(p) << "keep me";
             return 0;
         }},
        {"a folder", [](const std::string &p, const std::string &) { return mkdir(p.c_str(), 0700); }},
        {"a named pipe", [](const std::string &p, const std::string &) { return mkfifo(p.c_str(), 0600); }},
        {"a symbolic link",
         [](const std::string &p, const std::string &t) { return symlink(t.c_str(), p.c_str()); }},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(c.make(path, target), 0) << c.kind;
        struct stat before;
        ASSERT_EQ(lstat(path.c_str(), &before), 0);
        testing::internal::CaptureStderr();
        EXPECT_EQ(nativeInstanceListen(id), 0) << c.kind;
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(path), std::string::npos) << c.kind << ": " << said;
        EXPECT_NE(said.find(std::string(" is ") + c.kind), std::string::npos) << said;
        struct stat after;
        ASSERT_EQ(lstat(path.c_str(), &after), 0) << c.kind;
        EXPECT_EQ(after.st_ino, before.st_ino) << c.kind;
        EXPECT_EQ((after.st_mode & S_IFMT), (before.st_mode & S_IFMT)) << c.kind;
        if (S_ISDIR(after.st_mode))
            rmdir(path.c_str());
        else
            unlink(path.c_str());
    }
    // A later start that finds no listener starts on its own, as before.
    std::ofstream(path) << "keep me";
    pid_t lone = spawn({AX_INSTANCE_HELPER, "second", id, "x.wav"}, runtime);
    EXPECT_EQ(exitStatus(lone), 3);
    EXPECT_EQ(lines(path), std::vector<std::string>{"keep me"});
}

// What a modal dialog's loop does while starts arrive: the first step sends
// two, the second looks at what was opened so far and ends the dialog.
struct ModalHandOff {
    const char *id;
    AxComponent *dialog; // a modal frame, or NULL for a message box
    size_t opened_while_up;
    int step;
};

int handOffDuringDialog(HWND, int, void *data)
{
    ModalHandOff *h = static_cast<ModalHandOff *>(data);
    switch (h->step++) {
    case 0: {
        const char *first[] = {"/tmp/one.wav"};
        const char *second[] = {"/tmp/two.wav", "/tmp/three.wav"};
        EXPECT_EQ(nativeInstanceSend(h->id, 1, first, 5000), 1);
        EXPECT_EQ(nativeInstanceSend(h->id, 2, second, 5000), 1);
        return 1;
    }
    case 1:
        h->opened_while_up = g_received.size();
        if (h->dialog)
            axPopdownWindow(h->dialog);
        else
            nativeTestAnswerMessageBox(IDOK);
        return 1;
    default: return 0;
    }
}

TEST_F(InstanceTest, StartsThatComeWhileADialogIsUpOpenInOrderWhenItEnds)
{
    const char *id = "orvane-test-modal";
    AxComponent *frame = receiverFrame(id);
    HWND receiver = axGetWindowHandleWin(frame);
    ASSERT_EQ(nativeInstanceListen(id), 1);
    const std::vector<std::string> all = {"/tmp/one.wav", "/tmp/two.wav", "/tmp/three.wav"};
    for (bool message_box : {false, true}) {
        SCOPED_TRACE(message_box ? "message box" : "modal frame");
        g_received.clear();
        ModalHandOff h{id, nullptr, 0, 0};
        if (message_box) {
            nativeTestSetResponder(handOffDuringDialog, &h);
            MessageBoxA(receiver, "Proceed?", "Question", MB_OK);
        } else {
            // Every frame of the program carries the property, the dialog too.
            h.dialog = axCreateFrame("Select Format", "ePopupStyle", 1, nullptr);
            SetPropA(axGetWindowHandleWin(h.dialog), id, reinterpret_cast<HANDLE>(intptr_t(getpid())));
            nativeTestSetResponder(handOffDuringDialog, &h);
            axPopupWindow(h.dialog); // returns when the responder ended it
        }
        nativeTestSetResponder(nullptr, nullptr);
        EXPECT_EQ(h.step >= 2, true);
        EXPECT_EQ(h.opened_while_up, 0u);
        nativeTestPumpUntilIdle();
        EXPECT_EQ(g_received, all);
        if (h.dialog) axDestroyComponent(h.dialog, 1);
    }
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
    receiverFrame(id);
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
