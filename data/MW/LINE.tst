TITLE Line Tests - Impedance and Leakage
REM The oscillator board of each acquisition unit drives every other line through its geophones; the inputs
REM between them take the drive itself, as the references of their board. Then each line's leakage: a reference
REM record with the inputs on the oscillator, and one through the lines.
REM DRIVE OUT takes every input off the oscillator, so the reference's CONNECT_INPUT INTERNAL comes after it.
INTERNAL
TEST 1 LINE IMPEDANCE OF EVEN CHANNELS
DEBUG 0 2000
ACQ_PARMS impsample impreclen impdelay FILTER_OUT FILTER_OUT 24
ACTIVE_CHANNELS ALL
CONNECT_INPUT ODD
DRIVE OUT EVEN
SIGNAL_TYPE SINE impfreq impampl 0
FILE 1
ANALYSIS DO_WINDOWFFT
ANALYSIS IMPEDANCE impedance_min impedance_max imp_phase_min imp_phase_max
TEST 2 LINE IMPEDANCE OF ODD CHANNELS
DEBUG 0 2000
ACQ_PARMS impsample impreclen impdelay FILTER_OUT FILTER_OUT 24
ACTIVE_CHANNELS ALL
CONNECT_INPUT EVEN
DRIVE OUT ODD
SIGNAL_TYPE SINE impfreq impampl 0
FILE 2
ANALYSIS DO_WINDOWFFT
ANALYSIS IMPEDANCE impedance_min impedance_max imp_phase_min imp_phase_max
TEST 3 CABLE LEAKAGE
DEBUG 0 2000
ACQ_PARMS impsample impreclen impdelay FILTER_OUT FILTER_OUT 24
ACTIVE_CHANNELS ALL
DRIVE OUT ALL
CONNECT_INPUT INTERNAL
SIGNAL_TYPE SINE impfreq impampl 0
FILE 3
ANALYSIS DO_WINDOWFFT
ANALYSIS CABLE_LEAKAGE leakage
CONNECT_INPUT EXTERNAL
FILE 4
ANALYSIS DO_WINDOWFFT
ANALYSIS CABLE_LEAKAGE leakage
