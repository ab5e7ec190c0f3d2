#pragma once
// The clipboard's text as a string, written as the window writes it: into a
// buffer of the bound's size, then cut to what was written.

#include "table/TableText.h"

#include <string>

inline std::string copyText(const TrafficTable &table, CopyRows rows)
{
    std::string text(copyTextBound(table, rows), '\0');
    text.resize(writeCopyText(table, rows, text.data()));
    return text;
}
