#pragma once
// The grid's rows as tab-separated text on the clipboard.

#include "table/TableText.h"

class TrafficTable;

// Written straight into the bytes the clipboard keeps: held once, and never
// as UTF-16.
void copyToClipboard(const TrafficTable &table, CopyRows rows);
