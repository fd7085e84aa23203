#include "tests/dosbox/probe_dump.h"

#include <sstream>
#include <stdexcept>

namespace vk::dosbox {

std::string Snapshot::text(unsigned row) const
{
    std::string s;
    for (unsigned c = 0; c < 80; c++)
        s += char(ch(row, c));
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

std::vector<unsigned> Snapshot::cells_holding(uint8_t code) const
{
    std::vector<unsigned> cells;
    for (unsigned i = 0; i < 80 * 25; i++)
        if (screen.at(i * 2) == code)
            cells.push_back(i);
    return cells;
}

const Snapshot& ProbeDump::typed(unsigned k) const
{
    if (k < 1 || k >= snapshots.size())
        throw std::out_of_range("the typist took no snapshot " + std::to_string(k));
    return snapshots[k];
}

std::vector<MemoryBlock> ProbeDump::blocks_named(const std::string& name) const
{
    std::vector<MemoryBlock> found;
    for (const auto& b : memory)
        if (b.name == name)
            found.push_back(b);
    return found;
}

static std::vector<uint8_t> hex_bytes(const std::string& hex)
{
    if (hex.size() % 2)
        throw std::runtime_error("odd hex string in probe dump");
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < hex.size(); i += 2)
        bytes.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

ProbeDump parse_probe_dump(const std::string& text)
{
    ProbeDump dump;
    std::istringstream in(text);
    std::string line;
    Snapshot* snap = nullptr;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream f(line);
        std::string tag;
        f >> tag;
        if (tag == "SNAP") {
            dump.snapshots.emplace_back();
            snap = &dump.snapshots.back();
            f >> snap->label;
            snap->screen.assign(80 * 25 * 2, 0);
        } else if (tag == "END") {
            snap = nullptr;
        } else if (snap && tag == "TICKS") {
            f >> snap->ticks;
        } else if (snap && tag == "BDA") {
            f >> std::hex >> snap->video_mode >> std::dec >> snap->columns >> snap->cursor_row
              >> snap->cursor_col >> snap->char_height >> std::hex >> snap->bda_cursor_shape;
        } else if (snap && tag == "CRTC") {
            f >> std::hex >> snap->crtc_cursor_start >> snap->crtc_cursor_end;
        } else if (snap && tag == "VEC") {
            std::string n, addr;
            f >> n >> addr;
            snap->vectors[std::stoul(n, nullptr, 16)] =
                uint32_t(std::stoul(addr.substr(0, 4), nullptr, 16) << 16) |
                uint32_t(std::stoul(addr.substr(5, 4), nullptr, 16));
        } else if (snap && tag == "GLYPH") {
            std::string code, hex;
            f >> code >> hex;
            auto bytes = hex_bytes(hex);
            if (bytes.size() != 32)
                throw std::runtime_error("glyph of " + code + " is not 32 bytes");
            Glyph g;
            std::copy(bytes.begin(), bytes.end(), g.begin());
            snap->glyphs[std::stoul(code, nullptr, 16)] = g;
        } else if (snap && tag == "ROW") {
            unsigned row;
            std::string hex;
            f >> row >> hex;
            auto bytes = hex_bytes(hex);
            if (row >= 25 || bytes.size() != 160)
                throw std::runtime_error("bad screen row in probe dump: " + line);
            std::copy(bytes.begin(), bytes.end(), snap->screen.begin() + row * 160);
        } else if (tag == "MCB") {
            MemoryBlock b;
            std::string seg, kind, owner, paras;
            f >> seg >> kind >> owner >> paras;
            std::getline(f >> std::ws, b.name);
            b.segment = std::stoul(seg, nullptr, 16);
            b.kind = kind.empty() ? 0 : kind[0];
            b.owner = std::stoul(owner, nullptr, 16);
            b.paragraphs = std::stoul(paras, nullptr, 16);
            dump.memory.push_back(b);
        } else if (tag == "PSP") {
            f >> std::hex >> dump.psp;
        } else if (tag == "AVAILABLE") {
            f >> std::hex >> dump.available;
        } else if (!tag.empty()) {
            throw std::runtime_error("unexpected line in probe dump: " + line);
        }
    }
    if (dump.snapshots.empty() || dump.snapshots[0].label != "LIVE")
        throw std::runtime_error("probe dump without its own snapshot");
    return dump;
}

int frame_shown(const Glyph& remap, const Glyph& covered, const std::vector<Frame16>& frames)
{
    for (size_t f = 0; f < frames.size(); f++) {
        bool match = true;
        for (int r = 0; r < 16 && match; r++)
            match = remap[r] == uint8_t(frames[f][r] | covered[r]);
        if (match)
            return int(f);
    }
    return -1;
}

}  // namespace vk::dosbox
