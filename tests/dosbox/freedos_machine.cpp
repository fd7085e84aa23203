// QEMU runs as a child in its own process group (and dies with the test
// process), driven through its human monitor on a Unix socket.  C: is a
// partitioned FAT12 hard disk image of our own: mtools writes the test's
// files onto it before the boot and reads DOS's files back after QEMU has
// ended, so nothing depends on a host folder that DOS and the host share.
#include "tests/dosbox/freedos_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace vk::freedos {

namespace {

// C:'s geometry: 16 cylinders of 16 heads of 63 sectors (7.9 MB), one
// FAT12 partition from the second track on.
constexpr unsigned kHeads = 16, kSectorsPerTrack = 63, kCylinders = 16;
constexpr unsigned kDiskSectors = kHeads * kSectorsPerTrack * kCylinders;
constexpr unsigned kPartitionStart = kSectorsPerTrack;
const std::string kPartitionOffset = "@@" + std::to_string(kPartitionStart * 512);

// Every file handed to C: carries this time, so that DIR lists the same
// dates and times in every session.
constexpr time_t kFileTime = 1704110400;   // 2024-01-01 12:00 UTC

// How long sendkey holds a key down: QEMU delivers queued keys one hold
// after the other, and its default of 100 ms makes typing slow.
constexpr int kHoldMilliseconds = 30;

using Clock = std::chrono::steady_clock;
double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

std::string read_whole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_whole(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string crlf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::string upper(std::string s)
{
    for (auto& c : s)
        c = char(std::toupper((unsigned char)c));
    return s;
}

bool on_path(const char* program)
{
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a tool to its end, its output to `log`; true when it succeeded.
bool run_tool(const std::vector<std::string>& argv, const std::string& log)
{
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The CHS address of a sector, as a partition entry holds it.
void put_chs(uint8_t* p, unsigned lba)
{
    const unsigned c = lba / (kHeads * kSectorsPerTrack), h = (lba / kSectorsPerTrack) % kHeads,
                   s = lba % kSectorsPerTrack + 1;
    p[0] = uint8_t(h);
    p[1] = uint8_t(((c >> 2) & 0xC0) | s);
    p[2] = uint8_t(c);
}

void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = uint8_t(v >> (8 * i));
}

// A blank disk with a master boot record that holds one active FAT12
// partition; mformat then formats the partition, always with the same
// serial number, so that DIR's heading is the same in every session.
void make_hard_disk(const std::string& path, const std::string& log)
{
    std::string image(size_t(kDiskSectors) * 512, '\0');
    uint8_t* entry = reinterpret_cast<uint8_t*>(&image[446]);
    entry[0] = 0x80;
    put_chs(entry + 1, kPartitionStart);
    entry[4] = 0x01;   // FAT12
    put_chs(entry + 5, kDiskSectors - 1);
    put32(entry + 8, kPartitionStart);
    put32(entry + 12, kDiskSectors - kPartitionStart);
    image[510] = char(0x55);
    image[511] = char(0xAA);
    write_whole(path, image);
    if (!run_tool({"mformat", "-i", path + kPartitionOffset, "-T", std::to_string(kDiskSectors - kPartitionStart),
                   "-h", std::to_string(kHeads), "-s", std::to_string(kSectorsPerTrack), "-H",
                   std::to_string(kPartitionStart), "-N", "20240101", "::"},
                  log))
        throw std::runtime_error("mformat failed (see " + log + ")");
}

// A character as QEMU's sendkey names it on a US keyboard.
std::string key_name(char c)
{
    if (c >= 'a' && c <= 'z')
        return std::string(1, c);
    if (c >= 'A' && c <= 'Z')
        return "shift-" + std::string(1, char(c - 'A' + 'a'));
    if (c >= '0' && c <= '9')
        return std::string(1, c);
    switch (c) {
    case ' ': return "spc";
    case '\n': return "ret";
    case '/': return "slash";
    case '?': return "shift-slash";
    case '\\': return "backslash";
    case '|': return "shift-backslash";
    case ':': return "shift-semicolon";
    case ';': return "semicolon";
    case '.': return "dot";
    case '>': return "shift-dot";
    case ',': return "comma";
    case '<': return "shift-comma";
    case '-': return "minus";
    case '_': return "shift-minus";
    case '=': return "equal";
    case '+': return "shift-equal";
    case '\'': return "apostrophe";
    case '"': return "shift-apostrophe";
    case '[': return "bracket_left";
    case ']': return "bracket_right";
    case '!': return "shift-1";
    case '@': return "shift-2";
    case '#': return "shift-3";
    case '$': return "shift-4";
    case '%': return "shift-5";
    case '*': return "shift-8";
    case '(': return "shift-9";
    case ')': return "shift-0";
    }
    throw std::runtime_error(std::string("no key for character '") + c + "'");
}

}  // namespace

std::string image_path()
{
    if (const char* env = std::getenv("FREEDOS_IMAGE"); env && *env)
        return env;
    return std::string(VK_SOURCE_DIR) + "/../shared/freedos/freedos.img";
}

std::string real_programs_path()
{
    if (const char* env = std::getenv("VK_REAL_PROGRAMS"); env && *env)
        return env;
    const std::string beside_source = std::string(VK_SOURCE_DIR) + "/../shared/realprogs";
    if (fs::exists(beside_source))
        return beside_source;
    // A work tree elsewhere that names the image names the shared folder.
    return (fs::path(image_path()).parent_path().parent_path() / "realprogs").string();
}

std::string why_no_real_programs(const std::vector<std::string>& names)
{
    const std::string folder = real_programs_path();
    for (const auto& n : names)
        if (!fs::exists(folder + "/" + n))
            return "no " + n + " in " + folder + " (set VK_REAL_PROGRAMS to the folder of real DOS programs)";
    return "";
}

std::string why_unavailable()
{
    const std::string image = image_path();
    if (!fs::exists(image))
        return "no FreeDOS image at " + image + " (set FREEDOS_IMAGE)";
    if (!on_path("qemu-system-i386"))
        return "qemu-system-i386 is not installed (Debian: qemu-system-x86)";
    if (!on_path("mcopy") || !on_path("mformat"))
        return "mtools is not installed";
    return "";
}

// ---- Screen -----------------------------------------------------------------

std::string Screen::text(unsigned row) const
{
    std::string s;
    for (unsigned c = 0; c < columns; c++)
        s += char(ch(row, c));
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.pop_back();
    return s;
}

std::string Screen::dump() const
{
    std::string s;
    for (unsigned r = 0; r < rows; r++) {
        std::string line = text(r);
        for (auto& c : line)
            if ((unsigned char)c < 32 || (unsigned char)c > 126)
                c = '~';
        s += (r == cursor_row ? "> |" : "  |") + line + "\n";
    }
    return s;
}

bool Screen::contains(const std::string& needle) const
{
    for (unsigned r = 0; r < rows; r++)
        if (text(r).find(needle) != std::string::npos)
            return true;
    return false;
}

std::vector<unsigned> Screen::cells_holding(uint8_t code) const
{
    std::vector<unsigned> at;
    for (unsigned i = 0; i < rows * columns; i++)
        if (cells[i * 2] == code)
            at.push_back(i);
    return at;
}

bool Screen::operator==(const Screen& o) const
{
    return rows == o.rows && columns == o.columns && mode == o.mode && page == o.page &&
           cursor_row == o.cursor_row && cursor_col == o.cursor_col && cursor_shape == o.cursor_shape &&
           cells == o.cells;
}

std::string differences_beyond_cursor(const Screen& plain, const Screen& drawn, uint8_t cursor_char)
{
    std::ostringstream d;
    if (plain.rows != drawn.rows || plain.columns != drawn.columns)
        d << "size " << plain.columns << "x" << plain.rows << " without VORTEL, " << drawn.columns << "x"
          << drawn.rows << " with it\n";
    else if (plain.cursor_row != drawn.cursor_row || plain.cursor_col != drawn.cursor_col)
        d << "cursor at row " << plain.cursor_row << " column " << plain.cursor_col << " without VORTEL, row "
          << drawn.cursor_row << " column " << drawn.cursor_col << " with it\n";
    else
        for (unsigned r = 0; r < plain.rows; r++)
            for (unsigned c = 0; c < plain.columns; c++) {
                const bool cursor_cell = r == drawn.cursor_row && c == drawn.cursor_col;
                if (cursor_cell && drawn.ch(r, c) == cursor_char)
                    continue;
                if (plain.ch(r, c) != drawn.ch(r, c) || plain.attr(r, c) != drawn.attr(r, c)) {
                    char line[96];
                    std::snprintf(line, sizeof line, "row %u column %u: %02X/%02X without VORTEL, %02X/%02X with it\n",
                                  r, c, plain.ch(r, c), plain.attr(r, c), drawn.ch(r, c), drawn.attr(r, c));
                    d << line;
                }
            }
    return d.str();
}

// ---- Machine ----------------------------------------------------------------

// The folder's name is cut short enough for the monitor's socket path (108
// bytes at most).
Machine::Machine(const std::string& name)
    : name_(name), temp_("vk-freedos-" + name.substr(0, 40)), dir_(temp_.path())
{
    floppy_ = dir_ + "/a.img";
    disk_ = dir_ + "/c.img";
    staging_ = dir_ + "/c";
    fs::create_directory(staging_);
    fs::copy_file(image_path(), floppy_);
    fs::permissions(floppy_, fs::perms::owner_read | fs::perms::owner_write);
    make_hard_disk(disk_, dir_ + "/mtools.log");
}

Machine::~Machine()
{
    if (running())
        quit();
    const bool keep = ::testing::Test::HasFailure() || std::getenv("VK_KEEP_FREEDOS");
    if (keep) {
        std::printf("FreeDOS session %s kept in %s (a picture per step):\n%s", name_.c_str(), dir_.c_str(),
                    steps_.c_str());
        temp_.keep();
    } else {
        std::printf("FreeDOS session %s:\n%s", name_.c_str(), steps_.c_str());
    }
}

void Machine::add_program(const std::string& name)
{
    add_file(name + ".COM", read_whole(std::string(DOS_OUTPUT_DIR) + "/" + name + ".COM"));
}

void Machine::add_file(const std::string& dos_name, const std::string& bytes)
{
    std::string relative = upper(dos_name);
    for (auto& c : relative)
        if (c == '\\')
            c = '/';
    const fs::path host = fs::path(staging_) / relative;
    fs::create_directories(host.parent_path());
    write_whole(host.string(), bytes);
    utimbuf times{kFileTime, kFileTime};
    utime(host.c_str(), &times);
}

void Machine::add_real_program(const std::string& name)
{
    add_file(name, read_whole(real_programs_path() + "/" + name));
}

void Machine::add_text_file(const std::string& dos_name, const std::string& text)
{
    add_file(dos_name, crlf(text));
}

void Machine::write_start_up_files()
{
    const std::string log = dir_ + "/mtools.log";
    for (const auto& [name, text] : {std::pair{std::string("CONFIG.SYS"), config_sys_},
                                     std::pair{std::string("AUTOEXEC.BAT"), autoexec_bat_}}) {
        const std::string host = dir_ + "/" + name;
        write_whole(host, crlf(text));
        if (!run_tool({"mcopy", "-o", "-i", floppy_, host, "::/" + name}, log))
            throw std::runtime_error("mcopy to A: failed (see " + log + ")");
    }
    // Folders carry the files' time too, so that DIR lists them alike.
    utimbuf times{kFileTime, kFileTime};
    for (const auto& e : fs::recursive_directory_iterator(staging_))
        if (e.is_directory())
            utime(e.path().c_str(), &times);
    std::vector<std::string> copy = {"mcopy", "-s", "-m", "-o", "-i", disk_ + kPartitionOffset};
    for (const auto& e : fs::directory_iterator(staging_))
        copy.push_back(e.path().string());
    copy.push_back("::/");
    if (copy.size() > 7 && !run_tool(copy, log))
        throw std::runtime_error("mcopy to C: failed (see " + log + ")");
}

bool Machine::boot(const std::string& ready, double timeout_seconds)
{
    write_start_up_files();
    started_ = Clock::now();
    const std::string socket_path = dir_ + "/monitor.sock";
    const std::string log = dir_ + "/qemu.log";
    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);   // a test killed on its time-out takes QEMU with it
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        int null = open("/dev/null", O_RDONLY);
        if (null >= 0)
            dup2(null, 0);
        // C: on virtio rather than IDE: under load SeaBIOS's IDE path now and
        // then sits out its 32-second request time-out while the kernel
        // looks at the disks (about one boot in twenty at a load of 10).
        const std::string disk = "file=" + disk_ + ",format=raw,if=virtio";
        const std::string mon = "unix:" + socket_path + ",server=on,wait=off";
        execlp("qemu-system-i386", "qemu-system-i386", "-nodefaults", "-no-reboot", "-cpu", "486", "-m", "16",
               "-fda", floppy_.c_str(), "-boot", "a,menu=off", "-drive", disk.c_str(), "-display", "none",
               "-vga", "std", "-monitor", mon.c_str(), (char*)nullptr);
        _exit(127);
    }
    setpgid(pid_, pid_);
    connect_monitor(10);
    log_step("QEMU's monitor answered", started_);
    return wait_for_text(ready, timeout_seconds);
}

void Machine::connect_monitor(double timeout_seconds)
{
    const std::string path = dir_ + "/monitor.sock";
    const auto start = Clock::now();
    while (seconds_since(start) < timeout_seconds) {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            monitor_fd_ = fd;
            monitor("");   // the greeting, up to the first prompt
            return;
        }
        close(fd);
        int status;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("QEMU ended at start: " + read_whole(dir_ + "/qemu.log"));
        }
        std::this_thread::sleep_for(20ms);
    }
    throw std::runtime_error("QEMU's monitor did not open");
}

// Sends one command (none for the greeting) and reads up to the next
// "(qemu) " prompt, which the monitor prints once the command is done.
std::string Machine::monitor(const std::string& command)
{
    if (monitor_fd_ < 0)
        throw std::runtime_error("QEMU is not running");
    if (!command.empty()) {
        const std::string line = command + "\n";
        if (write(monitor_fd_, line.data(), line.size()) != ssize_t(line.size()))
            throw std::runtime_error("monitor write failed");
    }
    std::string reply;
    const std::string prompt = "(qemu) ";
    const auto start = Clock::now();
    while (reply.size() < prompt.size() || reply.compare(reply.size() - prompt.size(), prompt.size(), prompt) != 0) {
        if (seconds_since(start) > 15)
            throw std::runtime_error("QEMU's monitor did not answer \"" + command + "\"");
        pollfd p{monitor_fd_, POLLIN, 0};
        if (poll(&p, 1, 200) <= 0)
            continue;
        char buf[4096];
        ssize_t n = read(monitor_fd_, buf, sizeof buf);
        if (n <= 0)
            throw std::runtime_error("QEMU's monitor closed");
        reply.append(buf, size_t(n));
    }
    reply_ = reply;
    return reply;
}

std::vector<uint8_t> Machine::read_memory(uint32_t address, uint32_t bytes)
{
    const std::string path = dir_ + "/mem.bin";
    monitor("pmemsave " + std::to_string(address) + " " + std::to_string(bytes) + " \"" + path + "\"");
    const std::string data = read_whole(path);
    if (data.size() != bytes)
        throw std::runtime_error("pmemsave gave " + std::to_string(data.size()) + " bytes: " + reply_);
    return std::vector<uint8_t>(data.begin(), data.end());
}

Screen Machine::screen()
{
    Screen s;
    s.bda = read_memory(0x400, 256);
    auto word = [&](unsigned off) { return unsigned(s.bda[off] | s.bda[off + 1] << 8); };
    s.mode = s.bda[0x49];
    s.columns = word(0x4A);
    s.page = s.bda[0x62];
    s.rows = s.bda[0x84] + 1u;
    s.char_height = word(0x85);
    if (s.columns == 0 || s.columns > 132 || s.rows > 60 || s.rows < 2) {   // before the BIOS set them
        s.columns = 80;
        s.rows = 25;
    }
    s.cursor_col = s.bda[0x50 + 2 * (s.page & 7)];
    s.cursor_row = s.bda[0x51 + 2 * (s.page & 7)];
    s.cursor_shape = uint16_t(word(0x60));
    const uint32_t base = (s.mode == 7 ? 0xB0000 : 0xB8000) + word(0x4E);
    // While a glyph is rewritten (VORTEL's tick, a BIOS font load) the graphics
    // controller maps plane 2 at A0000h and nothing answers at B8000h: the read
    // gives FFh throughout.  Text is back a few instructions later.
    for (int tries = 0;; tries++) {
        s.cells = read_memory(base, s.rows * s.columns * 2);
        const bool unmapped = std::all_of(s.cells.begin(), s.cells.end(), [](uint8_t b) { return b == 0xFF; });
        if (!unmapped || tries == 20)
            return s;
        std::this_thread::sleep_for(5ms);
    }
}

std::string Machine::picture(const std::string& step)
{
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%02d-", ++pictures_);
    std::string file = step;
    for (auto& c : file)
        if (!std::isalnum((unsigned char)c))
            c = '-';
    const std::string path = dir_ + "/" + prefix + file + ".png";
    monitor("screendump \"" + path + "\" -f png");
    return path;
}

void Machine::key(const std::string& qemu_key, int times)
{
    for (int i = 0; i < times; i++)
        monitor("sendkey " + qemu_key + " " + std::to_string(kHoldMilliseconds));
}

void Machine::type(const std::string& text)
{
    for (char c : text)
        key(key_name(c));
}

Screen Machine::settled(double timeout_seconds)
{
    const auto start = Clock::now();
    Screen last = screen();
    for (;;) {
        std::this_thread::sleep_for(280ms);   // five timer ticks: VORTEL has drawn since
        Screen now = screen();
        if (now == last || seconds_since(start) > timeout_seconds)
            return now;
        last = std::move(now);
    }
}

bool Machine::wait_until(const std::function<bool(const Screen&)>& ok, const std::string& what,
                         double timeout_seconds)
{
    const auto start = Clock::now();
    double next_look = 5;   // a long wait leaves a picture every 5 s
    while (!ok(screen())) {
        const double waited = seconds_since(start);
        if (waited > timeout_seconds) {
            log_step("timed out waiting for " + what, start);
            picture("timed-out-" + what);
            return false;
        }
        if (waited > next_look) {
            log_step("still waiting for " + what + ": " + picture("waiting-for-" + what), start);
            next_look += 5;
        }
        std::this_thread::sleep_for(50ms);
    }
    settled();
    log_step(what, start);
    picture(what);
    return true;
}

void Machine::log_step(const std::string& what, std::chrono::steady_clock::time_point waited_from)
{
    char line[64];
    std::snprintf(line, sizeof line, "%7.2f s (waited %5.2f s)  ", seconds_since(started_), seconds_since(waited_from));
    steps_ += line + what + "\n";
    write_whole(dir_ + "/steps.log", steps_);
}

bool Machine::wait_for_text(const std::string& text, double timeout_seconds)
{
    return wait_until([&](const Screen& s) { return s.contains(text); }, text, timeout_seconds);
}

namespace {
// The shell waits for a command: the row left of the cursor is the prompt
// and nothing but the cursor's own cell is written right of it.
bool at_prompt(const Screen& s, const std::string& prompt)
{
    if (s.cursor_row >= s.rows || s.cursor_col >= s.columns)
        return false;
    const std::string row = s.text(s.cursor_row) + std::string(s.columns, ' ');
    if (row.substr(0, s.cursor_col) != prompt)
        return false;
    for (unsigned c = s.cursor_col + 1; c < s.columns; c++)
        if (row[c] != ' ' && row[c] != '\0')
            return false;
    return true;
}
}  // namespace

bool Machine::wait_for_prompt(double timeout_seconds)
{
    return wait_until([&](const Screen& s) { return at_prompt(s, prompt_); }, "prompt", timeout_seconds);
}

bool Machine::run(const std::string& command, double timeout_seconds)
{
    type(command);
    // The shell has echoed the whole line before Enter goes in, so that the
    // prompt waited for is the next one.
    auto echoed = [&](const Screen& s) {
        const std::string row = s.text(s.cursor_row) + std::string(s.columns, ' ');
        return s.cursor_col >= command.size() && row.substr(s.cursor_col - command.size(), command.size()) == command;
    };
    if (!wait_until(echoed, "typed " + command, timeout_seconds))
        return false;
    const Screen before = screen();
    key("ret");
    return wait_until([&](const Screen& s) { return !(s == before) && at_prompt(s, prompt_); }, "ran " + command,
                      timeout_seconds);
}

void Machine::quit()
{
    if (pid_ <= 0)
        return;
    // No answer comes to quit: QEMU ends instead.  A failed write leaves the
    // kill below to end it.
    const std::string line = "quit\n";
    if (monitor_fd_ >= 0)
        (void)!write(monitor_fd_, line.data(), line.size());
    const auto start = Clock::now();
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) != pid_) {
        if (seconds_since(start) > 5) {
            kill(-pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
    kill(-pid_, SIGKILL);   // anything QEMU left in its group
    log_step("QEMU ended", start);
    pid_ = -1;
    if (monitor_fd_ >= 0)
        close(monitor_fd_);
    monitor_fd_ = -1;
}

std::string Machine::file(const std::string& dos_name) const
{
    if (running())
        throw std::runtime_error("C: is read after quit()");
    const std::string out = dir_ + "/out-" + upper(dos_name);
    std::error_code ec;
    fs::remove(out, ec);
    if (!run_tool({"mcopy", "-n", "-i", disk_ + kPartitionOffset, "::/" + upper(dos_name), out},
                  dir_ + "/mtools.log"))
        return "";
    return read_whole(out);
}

bool Machine::has_file(const std::string& dos_name) const
{
    if (running())
        throw std::runtime_error("C: is read after quit()");
    return run_tool({"mdir", "-b", "-i", disk_ + kPartitionOffset, "::/" + upper(dos_name)}, dir_ + "/mtools.log");
}

}  // namespace vk::freedos
