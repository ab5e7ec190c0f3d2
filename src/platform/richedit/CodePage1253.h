#pragma once
// Greek code page 1253: the single-byte character set that the cell documents
// declare, decoded without any system converter so that the result does not
// depend on the machine's own code page.

// The UTF-16 unit for one byte; bytes the code page leaves undefined give
// U+FFFD. Bytes below 0x80 are ASCII.
char16_t cp1253ToUnicode(unsigned char byte);
