#include "platform/udpstats/linux/SnmpParse.h"

#include <algorithm>
#include <charconv>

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

// The fields of a line, separated by blanks, one at a time and without a
// copy: the reading runs every tick.
class Fields {
public:
    explicit Fields(std::string_view line) : m_rest(line) {}

    // The next field; empty when there is none.
    std::string_view next()
    {
        const auto blank = [](char c) { return c == ' ' || c == '\t'; };
        const char *const end = m_rest.data() + m_rest.size();
        const char *start = std::find_if_not(m_rest.data(), end, blank);
        const char *stop = std::find_if(start, end, blank);
        m_rest = std::string_view(stop, static_cast<std::size_t>(end - stop));
        return std::string_view(start, static_cast<std::size_t>(stop - start));
    }

private:
    std::string_view m_rest;
};

// Walks the lines of the text that start with prefix, found by searching for
// it, as the other lines are many and of no interest. A last line without
// its newline was cut short: it is handed on with complete = false. Each
// line comes with the offset in text where it starts.
template <typename F> void forEachLineStartingWith(std::string_view text, std::string_view prefix, F take)
{
    for (std::size_t at = text.find(prefix); at != std::string_view::npos; at = text.find(prefix, at + 1)) {
        if (at != 0 && text[at - 1] != '\n')
            continue;
        const std::size_t nl = text.find('\n', at);
        const bool complete = nl != std::string_view::npos;
        take(text.substr(at, (complete ? nl : text.size()) - at), complete, at);
        if (!complete)
            return;
        at = nl;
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
    // The first two "Udp:" lines, each without its prefix, where they start,
    // and how many there are.
    std::string_view lines[2];
    std::size_t at[2] = {};
    int found = 0;
    bool ok = true;
    forEachLineStartingWith(text, Prefix, [&](std::string_view line, bool whole, std::size_t start) {
        ok = ok && whole;
        if (found < 2) {
            lines[found] = line.substr(Prefix.size());
            at[found] = start;
        }
        ++found;
    });
    // Names, then values right after them, each once.
    if (!ok || found != 2 || at[1] != at[0] + Prefix.size() + lines[0].size() + 1)
        return std::nullopt;
    Fields names(lines[0]), values(lines[1]);
    UdpFamilyCounters out;
    std::string_view name = names.next(), value = values.next();
    if (name.empty())
        return std::nullopt;
    for (; !name.empty() && !value.empty() && ok; name = names.next(), value = values.next())
        ok = number(value) && take(out, name, value);
    // As many values as names.
    return complete(out, ok && name.empty() && value.empty());
}

std::optional<UdpFamilyCounters> parseUdp6(std::string_view text)
{
    constexpr std::string_view Prefix = "Udp6";
    UdpFamilyCounters out;
    bool ok = true;
    forEachLineStartingWith(text, Prefix, [&](std::string_view line, bool whole, std::size_t) {
        if (!ok)
            return;
        Fields f(line);
        const std::string_view name = f.next().substr(Prefix.size()), value = f.next();
        if (!whole || value.empty() || !f.next().empty()) {
            // A line of ours cut short or not in two fields: only one this
            // program does not show may be so.
            ok = whole && !known(name);
            return;
        }
        ok = take(out, name, value);
    });
    return complete(out, ok);
}

} // namespace snmp
