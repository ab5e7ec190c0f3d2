#pragma once
// The grid's rows as tab-separated text on the clipboard.

#include "table/TableText.h"

class TrafficTable;

// Written once, as UTF-8, straight into the bytes the clipboard keeps: held
// once, and never as UTF-16. The window shows the busy cursor meanwhile.
void copyToClipboard(const TrafficTable &table, CopyRows rows);
