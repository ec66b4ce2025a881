# The simulation windows and the function that plugs the simulation and
# waveform steps into the main window.
target_sources(kelt_forms PRIVATE
  FSIM01F.cpp FSIM01F.h
  FSIM02F.cpp FSIM02F.h
  InstallSimulation.cpp InstallSimulation.h
)
target_link_libraries(kelt_forms PUBLIC kelt_simulate)
