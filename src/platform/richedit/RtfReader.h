#pragma once
// The meaning of rich text: the subset that the cell documents use.
//
// Understood: groups; the font table with \f and \*\fname; the colour table
// (red, green, blue; an entry without components means the default colour);
// \deff, \pard, \plain, \f, \fs, \cf, \b, \ql, \qc, \qr, \uc, \u with its
// fallback, \'hh and the escaped \\, \{ and \}. Bytes above 127 are read as
// code page 1253 whatever \fcharset and \ansicpg say: it is what our
// documents declare, and the only table carried here. Everything else is
// skipped: unknown control words, and whole groups that begin with \* or with
// a destination that carries no visible text.
//
// Reading never fails. A document that is malformed (unbalanced braces, a
// colour or font that is not in its table, out-of-range numbers, cut off
// anywhere) gives the text read up to the point where it stops making sense;
// nothing after the group that closes the document is read.

#include "platform/richedit/RtfDocument.h"

#include <string_view>

RtfDocument parseRtf(std::string_view source);
