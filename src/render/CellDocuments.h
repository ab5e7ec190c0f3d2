#pragma once
// The three rich-text documents that a grid cell's text is wrapped into.

#include <cstdint>
#include <string>
#include <string_view>

enum class CellKind { Header, Time, Rate };

// Each holds one "%s" where the cell's text goes. All three ask for 8-point
// Arial with the Greek character set; headers yellow, bold and centred, times
// yellow; in rate cells colour 0 is light cyan and colour 1 white.
inline constexpr std::string_view HeaderTemplate =
    R"({\rtf1\ansi\ansicpg1253\deff1\deflang1032{\fonttbl{\f0\fswiss\fcharset0 Arial;})"
    R"({\f1\fswiss\fcharset161{\*\fname Arial;}Arial Greek;}}{\colortbl ;\red255\green255\blue0;})"
    R"(\pard\fs16\cf1\qc \b %s\b0})";
inline constexpr std::string_view TimeTemplate =
    R"({\rtf1\ansi\ansicpg1253\deff1\deflang1032{\fonttbl{\f0\fswiss\fcharset0 Arial;})"
    R"({\f1\fswiss\fcharset161{\*\fname Arial;}Arial Greek;}}{\colortbl ;\red255\green255\blue0;})"
    R"(\pard\fs16\cf1 %s})";
inline constexpr std::string_view RateTemplate =
    R"({\rtf1\ansi\ansicpg1253\deff1\deflang1032{\fonttbl{\f0\fswiss\fcharset0 Arial;})"
    R"({\f1\fswiss\fcharset161{\*\fname Arial;}Arial Greek;}})"
    R"({\colortbl \red100\green255\blue255;\red255\green255\blue255;}\pard\fs16\cf1 %s})";

// Row 0 holds the headers, column 0 below it the times, every other cell a
// rate fragment.
constexpr CellKind cellKind(int col, int row)
{
    return row == 0 ? CellKind::Header : col == 0 ? CellKind::Time : CellKind::Rate;
}

// The text of a rate cell: the fragment of markup that the rate document
// carries, "\cf0 in: \b\cf1 <in>\b0; \cf0out: \b\cf1 <out>\b0", each rate in
// decimal digits.
void appendRateFragment(std::string &out, std::uint64_t inRate, std::uint64_t outRate);

// The cell's document. Header and time texts come from outside (interface
// descriptions, the locale's time format) and are carried in as plain text;
// a rate cell's text is a rate fragment and goes in as it is.
std::string cellDocument(CellKind kind, std::string_view cellText);

// Pixels to twips as the renderer's rectangle is scaled: 1440 / pixelsPerInch,
// the fraction dropped (15 at 96, 12 at 120, 11 at 125). A resolution that is
// not positive counts as 96.
constexpr int twipsFactor(int pixelsPerInch)
{
    return 1440 / (pixelsPerInch > 0 ? pixelsPerInch : 96);
}
