#pragma once
// Captions that keep their designed boxes: a control is widened only when
// its caption does not fit, and never over the control next to it.

#include <QWidget>

#include <initializer_list>

// For each control whose size hint is wider than it is: widens it towards
// the hint, up to the nearest sibling on its right that shares a row of
// pixels with it. Position and height stay.
void widenToFitCaption(std::initializer_list<QWidget *> controls);
