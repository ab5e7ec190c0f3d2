#include "platform/udpstats/linux/SnmpParse.h"

#include <charconv>
#include <vector>

namespace snmp {

namespace {

struct Name {
    std::string_view text;
    UdpCounter counter;
};

constexpr Name Names[] = {
    {"InDatagrams", UdpInDatagrams},   {"NoPorts", UdpNoPorts},           {"InErrors", UdpInErrors},
    {"OutDatagrams", UdpOutDatagrams}, {"RcvbufErrors", UdpRcvbufErrors}, {"SndbufErrors", UdpSndbufErrors},
    {"InCsumErrors", UdpInCsumErrors},
};

constexpr std::uint32_t Required =
    1u << UdpInDatagrams | 1u << UdpNoPorts | 1u << UdpInErrors | 1u << UdpOutDatagrams;

const Name *known(std::string_view name)
{
    for (const Name &n : Names)
        if (n.text == name)
            return &n;
    return nullptr;
}

// Decimal digits only, within 64 bits.
std::optional<std::uint64_t> number(std::string_view text)
{
    std::uint64_t value = 0;
    const char *end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || at != end || text.front() == '-' || text.front() == '+')
        return std::nullopt;
    return value;
}

std::vector<std::string_view> fields(std::string_view line)
{
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t", at);
        if (start == std::string_view::npos)
            break;
        const std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
        out.push_back(line.substr(start, end - start));
        at = end;
    }
    return out;
}

// Walks the text's lines. A last line without its newline was cut short:
// it is handed on with complete = false.
template <typename F> void forEachLine(std::string_view text, F take)
{
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        const bool complete = nl != std::string_view::npos;
        take(text.substr(0, complete ? nl : text.size()), complete);
        text.remove_prefix(complete ? nl + 1 : text.size());
    }
}

// Records `value` for the counter called `name`, once. False for a second
// value of the same counter or a value that is not a number.
bool take(UdpFamilyCounters &out, std::string_view name, std::string_view value)
{
    const Name *n = known(name);
    if (!n)
        return true; // a column this program does not show
    const auto v = number(value);
    if (!v || out.keeps(n->counter))
        return false;
    out.value[n->counter] = *v;
    out.known |= 1u << n->counter;
    return true;
}

std::optional<UdpFamilyCounters> complete(const UdpFamilyCounters &out, bool ok)
{
    if (!ok || (out.known & Required) != Required)
        return std::nullopt;
    return out;
}

} // namespace

std::optional<UdpFamilyCounters> parseUdp(std::string_view text)
{
    constexpr std::string_view Prefix = "Udp:";
    // The "Udp:" lines, each without its prefix, and where they stand.
    std::vector<std::string_view> lines;
    std::vector<int> at;
    int index = 0;
    bool ok = true;
    forEachLine(text, [&](std::string_view line, bool whole) {
        if (line.starts_with(Prefix)) {
            ok = ok && whole;
            lines.push_back(line.substr(Prefix.size()));
            at.push_back(index);
        }
        ++index;
    });
    // Names, then values right after them, each once.
    if (!ok || lines.size() != 2 || at[1] != at[0] + 1)
        return std::nullopt;
    const auto names = fields(lines[0]), values = fields(lines[1]);
    if (names.empty() || names.size() != values.size())
        return std::nullopt;
    UdpFamilyCounters out;
    for (std::size_t i = 0; i < names.size() && ok; ++i)
        ok = number(values[i]) && take(out, names[i], values[i]);
    return complete(out, ok);
}

std::optional<UdpFamilyCounters> parseUdp6(std::string_view text)
{
    constexpr std::string_view Prefix = "Udp6";
    UdpFamilyCounters out;
    bool ok = true;
    forEachLine(text, [&](std::string_view line, bool whole) {
        if (!ok || !line.starts_with(Prefix))
            return;
        const auto f = fields(line);
        if (!whole || f.size() != 2) {
            // A line of ours cut short or not in two fields: only one this
            // program does not show may be so.
            ok = !whole ? false : f.empty() || !known(f[0].substr(Prefix.size()));
            return;
        }
        ok = take(out, f[0].substr(Prefix.size()), f[1]);
    });
    return complete(out, ok);
}

} // namespace snmp
