#pragma once
// Carries outside text into a rich-text document as plain text, so that no
// part of it can act as markup.

#include <string>
#include <string_view>

// Takes text in UTF-8, where every byte that is not part of a valid UTF-8
// sequence is a character of code page 1253 (descriptions and designators
// set in a legacy Greek encoding), and returns document text that reads
// back as exactly those characters: \, { and } escaped, every character
// outside printable ASCII written as \uN? (N the signed 16-bit unit; characters
// beyond U+FFFF as two units of a surrogate pair). Assumes the document's
// default of one fallback character after \u.
std::string escapeRtfText(std::string_view text);
