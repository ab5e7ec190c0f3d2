#pragma once
// The text of a parsed document: its runs' texts, one after the other.

#include "platform/richedit/RtfDocument.h"

inline QString plainText(const RtfDocument &document)
{
    QString text;
    for (const RtfRun &run : document.runs)
        text += run.text;
    return text;
}
