/*
 * Runs the real program as a child process in a temporary folder and gives host tests the means to
 * feed it, watch it and judge how it ended. The usual path is to write the ini and script into the
 * game folder, start the child, poll its captured output files while it runs, then reap it for its
 * exit code. The child's id is the shared state: it is positive only while a child is still to be
 * reaped, and the waiting methods depend on that. The free functions build scripts that print
 * known lines, find those lines again in the output, and read saved bitmaps back for pixel checks.
 */
#include "tests/host/GameProcess.h"

#include "platform/TextCodec.h"
#include "tests/support/AinFixture.h"
#include "tests/support/PngWriter.h"
#include "tests/support/ScriptProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace hosttest {

namespace {

std::string ProgramPath()
{
    // MEREL_TOOLS names the folder, not the program: a value of /opt/t gives /opt/t/merel.
    const char* tools = std::getenv("MEREL_TOOLS");
    return std::string(tools ? tools : "bin") + "/merel";
}

} // namespace

CGameProcess::CGameProcess()
{
    // The process id keeps boot names apart between test programs running at once, the serial
    // between games within one of them.
    static int serial = 0;
    m_bootName = "MerelTest" + std::to_string(::getpid()) + "x" + std::to_string(++serial);
    m_folder.MakeHostFolder("game");
    m_folder.MakeHostFolder("home");
}

CGameProcess::~CGameProcess()
{
    // A child still running here is killed at once and reaped, since a timeout of 0 allows a
    // single look.
    if (m_pid > 0)
        Wait(0);
}

std::string CGameProcess::GameHostPath(const std::string& relative) const
{
    return m_folder.HostPath(relative.empty() ? "game" : "game/" + relative);
}

void CGameProcess::WriteGameFile(const std::string& relative, const std::string& bytes) const
{
    m_folder.WriteHostFile("game/" + relative, bytes);
}

// The extra text is appended as it stands, so it must bring its own line ends.
void CGameProcess::WriteStartIni(const std::string& gameName, const std::string& more) const
{
    WriteGameFile("MerelStart.ini", "GameName = \"" + gameName + "\"\nBootName = \"" + m_bootName + "\"\n" + more);
}

void CGameProcess::WriteScript(const std::string& assemblerText) const
{
    const std::vector<std::uint8_t> bytes = testsupport::AssembleAin(assemblerText);
    WriteGameFile("code.ain", std::string(bytes.begin(), bytes.end()));
}

void CGameProcess::WriteScriptWithDebug(const std::string& assemblerText) const
{
    const testsupport::SAssembledScript script = testsupport::AssembleAinWithDebug(assemblerText);
    WriteGameFile("code.ain", std::string(script.ain.begin(), script.ain.end()));
    WriteGameFile("code.DebugA", std::string(script.debug.begin(), script.debug.end()));
}

// True means only that the fork succeeded. If the game folder can't be entered or the program
// can't be executed, the child ends with 126 or 127, which Wait then returns. The id of an earlier
// child is overwritten, so wait for that one first.
bool CGameProcess::Start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
{
    const std::string program = ProgramPath();
    const std::string game = GameHostPath();
    const std::string home = m_folder.HostPath("home");
    // Everything the child needs is made before the fork: a test may run
    // threads (a loopback server, say), and a forked child can wait forever
    // on a lock such a thread held at the fork (the allocator's, the
    // environment's), so until it execs it makes only async-signal-safe calls.
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry)
        variables.emplace_back(*entry);
    // No sound card: a sound server would also make the runtime folder that
    // some tests need to stay missing.
    variables.insert(variables.end(), {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                       "XDG_DOCUMENTS_DIR=" + home + "/Documents", "XDG_DATA_HOME=" + home + "/data"});
    // The caller's settings go last so that they win over both the inherited ones and the defaults
    // above.
    variables.insert(variables.end(), environment.begin(), environment.end());
    // The last setting of a name holds, as with putenv one after another; a
    // name alone takes the variable away.
    std::vector<char*> envp;
    // The views here and the pointers in envp point into the strings of variables, which must not
    // change from here until the fork.
    std::set<std::string_view> named;
    // Walking backwards meets the last setting of a name first. With A=1, A=2, B=3, B the walk
    // takes B (no equals sign, so nothing is passed), skips B=3, passes A=2 and skips A=1.
    for (auto it = variables.rbegin(); it != variables.rend(); ++it) {
        if (named.insert(std::string_view(*it).substr(0, it->find('='))).second && it->find('=') != std::string::npos)
            envp.push_back(it->data());
    }
    envp.push_back(nullptr);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // Close-on-exec drops these two descriptors in the program; the copies dup2 makes on stdout
    // and stderr don't carry the flag and stay open.
    const int out = ::open(m_folder.HostPath("stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open(m_folder.HostPath("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out >= 0 && err >= 0) {
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out, STDOUT_FILENO);
            ::dup2(err, STDERR_FILENO);
            if (::chdir(game.c_str()) != 0)
                ::_exit(126);
            ::execve(program.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
    } else {
        m_pid = -1;
    }
    if (out >= 0)
        ::close(out);
    if (err >= 0)
        ::close(err);
    return m_pid > 0;
}

// Time is counted in sleeps of 20 ms, so a timeout of 0 still looks once. A child found ended is
// reaped here and its status dropped: a later Wait returns -1, not the exit code.
bool CGameProcess::WaitForOutput(const std::string& text, int timeoutMs)
{
    for (int waited = 0; waited <= timeoutMs; waited += 20) {
        if (Output().find(text) != std::string::npos)
            return true;
        int status = 0;
        if (m_pid > 0 && ::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            // The child may have written the text between the search above and its end, so the
            // finished file is searched once more.
            return Output().find(text) != std::string::npos;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Unlike WaitForOutput this leaves an ended child unreaped, so Wait can still fetch its exit code
// afterwards. With no child it gives its answer at once instead of polling on.
bool CGameProcess::WaitForErrorOutput(const std::string& text, int timeoutMs)
{
    for (int waited = 0; waited <= timeoutMs; waited += 20) {
        if (ErrorOutput().find(text) != std::string::npos)
            return true;
        if (Ended(0))
            return ErrorOutput().find(text) != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void CGameProcess::Signal(int signal)
{
    if (m_pid > 0)
        ::kill(m_pid, signal);
}

// Returns the exit code, or -1 when there is no child, when the time ran out and the child was
// killed, or when a signal ended it. Only in the last case is m_endSignal set to a signal number;
// the kill on timeout leaves it 0.
int CGameProcess::Wait(int timeoutMs)
{
    if (m_pid <= 0)
        return -1;
    int status = 0;
    for (int waited = 0;; waited += 20) {
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
            break;
        if (waited >= timeoutMs) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
            m_pid = -1;
            m_endSignal = 0;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_pid = -1;
    m_endSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// WNOWAIT leaves the child waitable, so asking doesn't use up the status Wait needs.
bool CGameProcess::Ended(int timeoutMs)
{
    if (m_pid <= 0)
        return true;
    for (int waited = 0;; waited += 20) {
        siginfo_t info{};
        // With WNOHANG, waitid also returns 0 while the child still runs; the zeroed si_pid tells
        // that case apart.
        if (::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == m_pid)
            return true;
        if (waited >= timeoutMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string CGameProcess::Output() const
{
    std::ifstream in(m_folder.HostPath("stdout.txt"), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Converted to code page 932 so that the byte strings Notice builds can be found in it;
    // ErrorOutput stays as written.
    return platform::Utf8ToCp932(text.str());
}

std::string CGameProcess::ErrorOutput() const
{
    std::ifstream in(m_folder.HostPath("stderr.txt"), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string CGameProcess::ExitReason() const
{
    const std::vector<std::string> lines = LinesStartingWith(ErrorOutput(), "merel: ");
    return lines.empty() ? std::string() : lines.back();
}

int CGameProcess::Run(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
{
    if (!Start(arguments, environment))
        return -1;
    return Wait();
}

// Declares 51 globals, g0 to g50, and reads index 999 after running the given instructions.
std::string OutOfRangeGlobalScript(const std::string& first)
{
    const std::string code = "main: " + first + " PUSHGLOBALPAGE PUSH 999 REF RETURN";
    testsupport::SScriptProgram program;
    program.code = code;
    std::string globals = "globals { int g0";
    for (int i = 1; i < 51; ++i)
        globals += ", int g" + std::to_string(i);
    globals += " }";
    program.tables = globals;
    return testsupport::ScriptProgram(program);
}

// The counter is raised before it is printed, so the first notice says frame 1.
std::string FrameCountingScript(int sleepMilliseconds)
{
    const std::string code = R"(
        main:
            S_PUSH "script line\n" CALLHLL "system" "Output" void DeletePage
        loop:
            PUSHGLOBALPAGE PUSH 0 INC
            S_PUSH "frame %d" PUSHGLOBALPAGE PUSH 0 REF S_MOD 2 CALLHLL "system" "Error" string DeletePage
            CALLHLL "system" "Peek" void
            PUSH )" + std::to_string(sleepMilliseconds) +
                   R"( CALLHLL "system" "Sleep" void
            JUMP loop
    )";
    testsupport::SScriptProgram program;
    program.libraries = "\"system\"";
    program.tables = "globals { int frame }";
    program.code = code;
    return testsupport::ScriptProgram(program);
}

int LastFrame(const CGameProcess& game)
{
    const std::string output = game.Output();
    // The leading newline accepts the label only at the start of a line; rfind takes the latest
    // one.
    const std::string label = "\nframe ";
    const std::size_t at = output.rfind(label);
    return at == std::string::npos ? 0 : std::atoi(output.c_str() + at + label.size());
}

bool FramesPass(CGameProcess& game, int frame)
{
    // Notice includes the closing line, so waiting for frame 15 (from 10) isn't met by frame 150.
    return game.WaitForOutput(Notice("frame " + std::to_string(frame + 5)));
}

std::vector<std::string> LinesStartingWith(const std::string& output, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    }
    return lines;
}

// Takes the first line holding the label anywhere, so a label that ends another one can match the
// wrong line. A missing label fails the test and yields -1.
std::int64_t PrintedNumber(const std::string& output, const std::string& label)
{
    for (const std::string& line : LinesStartingWith(output, "")) {
        const std::size_t at = line.find(label + " ");
        if (at != std::string::npos)
            return std::strtoll(line.c_str() + at + label.size() + 1, nullptr, 10);
    }
    ADD_FAILURE() << "nothing printed as " << label << " in\n" << output;
    return -1;
}

// The rest of each "before " line must also appear behind "after " somewhere in the output. The
// count is returned so that a caller can tell a pass from nothing having been compared.
int ExpectPrintedAgain(const std::string& output)
{
    std::size_t at = 0;
    int compared = 0;
    while ((at = output.find("before ", at)) != std::string::npos) {
        const std::size_t end = output.find('\n', at);
        const std::string line = output.substr(at + 7, end - at - 7);
        EXPECT_NE(output.find("after " + line), std::string::npos) << line << "\n" << output;
        at = end;
        ++compared;
    }
    return compared;
}

// Reads only 24-bit bitmaps whose pixels start right after 54 bytes of headers. A file that is
// missing, too short or of another depth gives back the bitmap unfilled, as does a height below 1.
SBitmap FindBitmapFile(const std::string& hostFolder, const std::string& fileName)
{
    std::filesystem::path found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(hostFolder))
        if (entry.path().filename() == fileName)
            found = entry.path();
    std::ifstream in(found, std::ios::binary);
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    SBitmap bitmap;
    if (file.size() < 54 || file[28] != 24)
        return bitmap;
    const auto word = [&](std::size_t at) {
        // The top byte is widened to unsigned first, as shifting it into the sign bit of an int
        // could overflow.
        return std::int32_t(file[at] | file[at + 1] << 8 | file[at + 2] << 16 | std::uint32_t(file[at + 3]) << 24);
    };
    const int width = word(18), height = word(22);
    // Rows are padded to a multiple of 4 bytes: a width of 5 has 15 bytes of pixels and a stride
    // of 16.
    const std::size_t stride = (std::size_t(width) * 3 + 3) / 4 * 4;
    if (width < 1 || height < 1 || file.size() < 54 + stride * std::size_t(height))
        return bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.rgba.resize(std::size_t(width) * std::size_t(height) * 4);
    // Rows bottom-up, blue, green, red.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The top row is stored last: with a height of 2, y 0 reads stored row 1.
            const std::uint8_t* from = &file[54 + std::size_t(height - 1 - y) * stride + std::size_t(x) * 3];
            std::uint8_t* to = &bitmap.rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
            to[0] = from[2], to[1] = from[1], to[2] = from[0], to[3] = 255;
        }
    return bitmap;
}

bool KeepAsPng(const SBitmap& bitmap, const std::string& name)
{
    return bitmap.width > 0 && testsupport::WritePng(testsupport::FrameFolder() + "/" + name + ".png",
                                                     bitmap.rgba.data(), bitmap.width, bitmap.height,
                                                     bitmap.width * 4);
}

// The text is put in unconverted, so anything beyond ASCII must already be in code page 932, as
// the two frame lines are.
std::string Notice(const std::string& text, const std::string& kind)
{
    // " 出力開始", " 出力終了"
    return ".============== usernotice::" + kind + " \x8f\x6f\x97\xcd\x8a\x4a\x8e\x6e\n" + text +
           "\n.============== usernotice::" + kind + " \x8f\x6f\x97\xcd\x8f\x49\x97\xb9\n";
}

std::string DroppedProgramLine(std::uint32_t program)
{
    return "mainwindow: the debugger program " + std::to_string(program) + " did not answer in time and is dropped\n";
}

} // namespace hosttest
