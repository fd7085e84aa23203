// Runs DOSBox (or node with the DOSBox-X runner) as a child process in its
// own process group, so that a run that hangs can be killed with everything
// it started.
#include "tests/dosbox/dosbox_session.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vk::dosbox {

bool dosbox_installed()
{
    return std::system("command -v dosbox >/dev/null 2>&1") == 0;
}

static const std::string dosbox_x_runner = std::string(VK_SOURCE_DIR) + "/tests/dosboxx/runner.mjs";

bool dosbox_x_installed()
{
    const std::string probe = "command -v node >/dev/null 2>&1 && cd \"" + std::string(VK_SOURCE_DIR) +
                              "\" && node -e 'require.resolve(\"emulators\")' >/dev/null 2>&1";
    return std::system(probe.c_str()) == 0;
}

bool backend_installed(Backend b)
{
    return b == Backend::dosbox ? dosbox_installed() : dosbox_x_installed();
}

std::string make_config(const std::string& mount_dir, const std::vector<std::string>& commands,
                        bool exit_at_end, Backend backend, bool umb)
{
    std::ostringstream c;
    c << "[sdl]\nfullscreen=false\noutput=surface\n"
         "[dosbox]\nmachine=svga_s3\nmemsize=16\n"
      // DOSBox-X's welcome text would fill the screen: without it the
      // commands start at the top, as they do in DOSBox.
      << (backend == Backend::dosbox_x ? "startbanner=false\n" : "")
      << "[cpu]\ncore=normal\ncycles=max\n"
         "[mixer]\nnosound=true\n"
         "[speaker]\npcspeaker=false\ntandy=off\n"
         "[midi]\nmpu401=none\n"
         "[sblaster]\nsbtype=none\n"
         "[gus]\ngus=false\n"
      << "[dos]\nxms=true\nems=false\numb=" << (umb ? "true" : "false") << "\nkeyboardlayout=none\n"
         "[autoexec]\n@echo off\n"
      << "mount c \"" << (backend == Backend::dosbox ? mount_dir : ".") << "\"\nc:\n";

    for (const auto& cmd : commands)
        c << cmd << "\n";
    if (exit_at_end)
        c << (backend == Backend::dosbox ? std::string("exit") : "echo " + std::string(END_MARKER)) << "\n";
    return c.str();
}

static void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

static std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

Session::Session(const std::string& name, Backend backend)
    : backend_(backend), temp_("vk-dosbox-" + name), dir_(temp_.path()), drive_(dir_ + "/c")
{
    fs::create_directory(drive_);
}

Session::~Session()
{
    if (std::getenv("VK_KEEP_DOSBOX"))
        temp_.keep();
}

void Session::add_program(const std::string& name)
{
    fs::copy_file(std::string(DOS_OUTPUT_DIR) + "/" + name + ".COM", drive_ + "/" + name + ".COM",
                  fs::copy_options::overwrite_existing);
}

void Session::add_file(const std::string& dos_name, const std::string& bytes)
{
    write_file(drive_ + "/" + dos_name, bytes);
}

Session::Result Session::run(const std::vector<std::string>& commands, double timeout_seconds,
                             bool exit_at_end)
{
    const std::string conf = dir_ + "/dosbox.conf";
    write_file(conf, make_config(drive_, commands, exit_at_end, backend_, umb_));
    // DOSBox-X's WebAssembly sometimes dies on its own ("RuntimeError:
    // unreachable", always seen inside the shell's CLS, in its console
    // write, more often under load: at a load average of 20 to 27 about one
    // session in four, and three in a row now and then).  The runner then
    // writes nothing back, so the drive is as the test left it: up to four
    // more attempts from there, each one said (scripts/test.sh counts them).
    constexpr int kAttempts = 5;
    std::string earlier_logs;
    Result r;
    for (int attempt = 1; attempt <= kAttempts; attempt++) {
        r = run_once(conf, dir_ + "/dosbox.log", timeout_seconds);
        if (!r.crashed)
            break;
        std::printf("DOSBox-X crashed (attempt %d of %d)\n", attempt, kAttempts);
        earlier_logs += "[attempt " + std::to_string(attempt) + ": the emulator crashed]\n" + log() + "\n";
    }
    if (!earlier_logs.empty())
        write_file(dir_ + "/dosbox.log", earlier_logs + "[last attempt]\n" + log());
    return r;
}

Session::Result Session::run_once(const std::string& conf, const std::string& logpath,
                                  double timeout_seconds)
{
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        setpgid(0, 0);
        int fd = open(logpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        // Headless: SDL's dummy drivers; HOME keeps DOSBox's own files in our folder.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("HOME", dir_.c_str(), 1);
        if (chdir(dir_.c_str()) != 0)
            _exit(126);
        if (backend_ == Backend::dosbox) {
            execlp("dosbox", "dosbox", "-conf", conf.c_str(), "-noconsole", (char*)nullptr);
        } else {
            // The runner's own bound lies just inside ours, so that it still
            // writes the drive back when a session runs too long.
            const std::string bound = std::to_string(timeout_seconds - 2);
            execlp("node", "node", dosbox_x_runner.c_str(), drive_.c_str(), conf.c_str(), "--timeout",
                   bound.c_str(), "--end", END_MARKER, (char*)nullptr);
        }
        _exit(127);
    }
    setpgid(pid, pid);

    Result r;
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (done == pid) {
            // The runner says with its status whether the session ended:
            // 0 ended, 3 timed out, anything else the emulator failed.
            const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            r.exited = backend_ == Backend::dosbox || code == 0;
            r.crashed = backend_ == Backend::dosbox_x && code != 0 && code != 3;
            break;
        }
        if (r.seconds > timeout_seconds) {
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return r;
}

std::string Session::host_path(const std::string& dos_name) const
{
    for (const auto& entry : fs::directory_iterator(drive_)) {
        std::string a = entry.path().filename().string(), b = dos_name;
        if (a.size() != b.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < a.size() && same; i++)
            same = std::toupper((unsigned char)a[i]) == std::toupper((unsigned char)b[i]);
        if (same)
            return entry.path().string();
    }
    return "";
}

bool Session::has_file(const std::string& dos_name) const { return !host_path(dos_name).empty(); }

std::string Session::file(const std::string& dos_name) const
{
    std::string p = host_path(dos_name);
    return p.empty() ? std::string() : read_file(p);
}

std::string Session::log() const { return read_file(dir_ + "/dosbox.log"); }

}  // namespace vk::dosbox
