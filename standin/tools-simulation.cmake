# The simulation tools' behaviours (snl, simprep, vhdl, runTsim.bat), kept
# apart from the stand-in's table, which dispatches to RunSimulationTool.
target_sources(kelt-standin PRIVATE SimulationTools.cpp SimulationTools.h)
