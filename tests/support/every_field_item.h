#pragma once
// Catalogue items built field by field, and the item with every field set that the tests of the
// code copying items whole (the catalogue copies, the custom install list) start from.
#include "catalogue/install_object.h"

#include <functional>

// Adds an item filled by `fill` and returns it.
CInstallObject& AddItem(CInstallObjectArray& catalogue, const std::function<void(CInstallObject&)>& fill);

// Sets every field of `item` to something other than its initial value; OS stays off, as the item
// is an application.
void SetEveryField(CInstallObject& item);

// The fields a catalogue copy carries from one run to the next are the same in `expected` and `actual`.
void ExpectSameCopiedFields(const CInstallObject& expected, const CInstallObject& actual);
// Every field is the same.
void ExpectSameItem(const CInstallObject& expected, const CInstallObject& actual);
