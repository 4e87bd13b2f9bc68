TITLE Geophone Tests - Bounce
REM The oscillator board of each acquisition unit drives every line and lets go at the trigger: each geophone's
REM free swing gives its resistance, natural frequency, damping and sensitivity. The limits are the cable set's.
REM A scripted record holds a power of two samples, so the record is 1.024 s long rather than the cable set's second.
INTERNAL
TEST 1 GEOPHONE BOUNCE
DEBUG 0 2000
ACQ_PARMS bouncesample 1.024 bouncedelay FILTER_OUT FILTER_OUT 24
ACTIVE_CHANNELS ALL
DRIVE OUT ALL
SIGNAL_TYPE BOUNCE bounceampl
FILE 1
ANALYSIS BOUNCEFIT frequency OUTLIERS resthreshold bouncedskip bouncedclip totalres_min totalres_max frequency_min frequency_max damping_min damping_max sensitivity_min sensitivity_max fit_min fit_max mass onepass
ANALYSIS PHONE_FIT fit_min fit_max cutoff
ANALYSIS LINE_RESISTANCE totalres_min totalres_max cutoff
ANALYSIS PHONE_FREQUENCY frequency_min frequency_max damping_min damping_max sensitivity_min sensitivity_max cutoff
