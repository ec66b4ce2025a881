// The check that the vendor tool set and its schematic libraries are there
// before a device family may be chosen.
#pragma once

namespace kelt {

// True when the family dialog may be shown. Shows "Corvat Environment
// variable, $KDEV is not set." when KDEV is empty, or the "Unable to locate
// Corvat Libraries ..." message when start-up found no KDEV library
// directory (information icon, OK, empty title), and returns false.
bool VendorLibraryCheck();

} // namespace kelt
