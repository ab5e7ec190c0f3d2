/*
 * Reduces a strftime pattern to the few fields of LongTimeFormat, then prints times from those
 * fields alone. fromPattern expands the composite directives, walks the result directive by
 * directive to find the hour and the designator, and takes the text after the hour as the
 * separator. appendTo needs neither pattern nor locale any more; format wraps it for callers that
 * want a new string.
 */
#include "platform/runtime/LongTimeFormat.h"

namespace {

// Replaces the composite directives by what they stand for, so that the hour
// directive and the separator can be read off the result.
std::string expandPattern(std::string_view pattern, std::string_view amPmPattern, int depth = 0)
{
    // Only the outermost call expands %r, so an AM/PM pattern that itself contains %r cannot
    // recurse without end.
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 >= pattern.size()) {
            out += pattern[i];
            continue;
        }
        const char d = pattern[++i];
        if (d == 'T')
            out += "%H:%M:%S";
        else if (d == 'R')
            out += "%H:%M";
        else if (d == 'r' && depth == 0)
            out += expandPattern(amPmPattern.empty() ? "%I:%M:%S %p" : amPmPattern, {}, depth + 1);
        else {
            // Both characters are consumed together, so the T in "%%T" stays plain text.
            out += '%';
            out += d;
        }
    }
    return out;
}

struct Directive {
    std::size_t begin = std::string::npos; // index of '%'
    std::size_t end = 0;                   // one past the conversion letter
    char flag = 0;                         // GNU padding flag: '-', '_', '0' or none
    char conversion = 0;
};

// Finds the next conversion at or after from, stepping over "%%"; a begin of npos means none is
// left. "%-I:%M" read from 0 gives begin 0, flag '-', conversion 'I' and end 3.
Directive nextDirective(const std::string &p, std::size_t from)
{
    for (std::size_t i = p.find('%', from); i != std::string::npos && i + 1 < p.size();
         i = p.find('%', i + 2)) {
        Directive d;
        d.begin = i;
        std::size_t j = i + 1;
        if (p[j] == '-' || p[j] == '_' || p[j] == '0' || p[j] == '^' || p[j] == '#')
            d.flag = p[j++];
        if (j >= p.size())
            break;
        if (p[j] == 'E' || p[j] == 'O') // alternative representations
            ++j;
        if (j >= p.size())
            break;
        d.conversion = p[j];
        d.end = j + 1;
        if (d.conversion != '%')
            return d;
    }
    return {};
}

} // namespace

LongTimeFormat LongTimeFormat::fromPattern(std::string_view timePattern, std::string_view amPmPattern,
                                           std::string_view am, std::string_view pm)
{
    LongTimeFormat f;
    f.am = am;
    f.pm = pm;
    const std::string p = expandPattern(timePattern, amPmPattern);

    std::size_t designatorAt = std::string::npos;
    Directive hour;
    for (Directive d = nextDirective(p, 0); d.begin != std::string::npos; d = nextDirective(p, d.end)) {
        const char c = d.conversion;
        if ((c == 'p' || c == 'P') && designatorAt == std::string::npos)
            designatorAt = d.begin;
        if ((c == 'H' || c == 'k' || c == 'I' || c == 'l') && hour.begin == std::string::npos)
            hour = d;
    }
    if (hour.begin == std::string::npos)
        return f; // no hour at all: keep the 24-hour default

    f.twelveHour = hour.conversion == 'I' || hour.conversion == 'l';
    const bool padsWithZero = hour.conversion == 'H' || hour.conversion == 'I';
    // An explicit flag outranks the letter's own padding: %-H gives no zero, %0l gives one, and
    // plain %k, padded with a blank, gives none.
    f.leadingZero = hour.flag == '0' || (padsWithZero && hour.flag != '-' && hour.flag != '_');
    // Without a designator its position is npos, the largest index, so this comes out false.
    f.designatorFirst = designatorAt < hour.begin;

    // "%H.%M" has hour.end 2 and minute.begin 3, so "." is taken; with nothing between the two,
    // the default ":" stays.
    const Directive minute = nextDirective(p, hour.end);
    if (minute.begin != std::string::npos && minute.begin > hour.end)
        f.separator = p.substr(hour.end, minute.begin - hour.end);
    return f;
}

namespace {
void appendTwoDigits(std::string &out, int v)
{
    out += static_cast<char>('0' + v / 10);
    out += static_cast<char>('0' + v % 10);
}
} // namespace

void LongTimeFormat::appendTo(std::string &out, int secondsOfDay) const
{
    const int h24 = secondsOfDay / 3600;
    const int m = secondsOfDay / 60 % 60;
    const int s = secondsOfDay % 60;
    const std::string &designator = h24 < 12 ? am : pm;
    // Empty designators also drop the blank that would join them to the time.
    const bool withDesignator = twelveHour && !designator.empty();
    // Hours 0 and 12 both show as 12 on the 12-hour clock, and 13 shows as 1.
    const int hour = twelveHour ? (h24 % 12 == 0 ? 12 : h24 % 12) : h24;

    if (withDesignator && designatorFirst)
        out.append(designator).append(" ");
    if (leadingZero || hour >= 10)
        appendTwoDigits(out, hour);
    else
        out += static_cast<char>('0' + hour);
    out += separator;
    appendTwoDigits(out, m);
    out += separator;
    appendTwoDigits(out, s);
    if (withDesignator && !designatorFirst)
        out.append(" ").append(designator);
}

std::string LongTimeFormat::format(int secondsOfDay) const
{
    std::string out;
    appendTo(out, secondsOfDay);
    return out;
}
