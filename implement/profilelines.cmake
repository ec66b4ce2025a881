# The ZPF.PRO line rules are shared by design entry (family change, part and
# speed) and the implementation profile, so they build into kelt_entry, which
# the implementation library links.
target_sources(kelt_entry PRIVATE
  ProfileLines.cpp ProfileLines.h
)
