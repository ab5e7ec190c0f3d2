#pragma once
// The layout names its faces as a Windows desktop has them ("MS Sans Serif",
// "Arial"). Without a rule of its own, fontconfig answers the first with its
// default sans face, which is a good deal wider, and captions no longer fit
// the boxes the layout gives them.

// Maps both faces to Liberation Sans, which has Arial's metrics and is within
// a pixel of the other face at the layout's sizes. Call it once, before the
// first font is used (it may come before the application object).
void installFontSubstitutions();
