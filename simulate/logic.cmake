target_sources(kelt_simulate PRIVATE
  BatchRun.cpp BatchRun.h
  SimulatorScript.cpp SimulatorScript.h
  SimulationOptions.cpp SimulationOptions.h
  FSIM01M.cpp FSIM01M.h
  FSIM02M.cpp FSIM02M.h
  TimingRun.cpp TimingRun.h
  Waveform.cpp Waveform.h
)
