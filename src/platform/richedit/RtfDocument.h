#pragma once
// A parsed rich-text document as a value: one paragraph of text runs, each
// with its own look. Parse once, lay out and paint as often as needed.

#include <QRgb>
#include <QString>
#include <optional>
#include <vector>

enum class RtfAlignment { Left, Centre, Right };

struct RtfRun {
    QString text;
    std::optional<QRgb> colour; // none: the renderer's default text colour
    bool bold = false;
    int halfPoints = 24; // font size in half points
    QString family;      // empty: the renderer's default family

    bool sameLook(const RtfRun &other) const
    {
        return colour == other.colour && bold == other.bold && halfPoints == other.halfPoints &&
               family == other.family;
    }
    bool operator==(const RtfRun &other) const { return text == other.text && sameLook(other); }
};

struct RtfDocument {
    std::vector<RtfRun> runs; // neighbours always differ in look
    RtfAlignment alignment = RtfAlignment::Left;

    bool operator==(const RtfDocument &) const = default;
};
