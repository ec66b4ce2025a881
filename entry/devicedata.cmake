# Device data (qmdevs.ptl, partlist.kdv, SKETCHER.INI library lines) and the
# vendor library check.
target_sources(kelt_entry PRIVATE
  DeviceData.cpp DeviceData.h
  VendorLibraryCheck.cpp VendorLibraryCheck.h
)
