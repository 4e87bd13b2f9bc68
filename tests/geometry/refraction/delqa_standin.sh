#!/bin/sh
# Stands in for DELQA in tests: it checks its input, then does as DELQA_STANDIN says.
#   results=<folder>  copies ZPlot.OUT and DELQA.OUT from the folder
#   nothing           writes no result
#   hang              never ends
[ "$1" = "default.lpk" ] && [ -f default.lpk ] || exit 2
case "$DELQA_STANDIN" in
results=*)
    from="${DELQA_STANDIN#results=}"
    cp "$from/ZPlot.OUT" "$from/DELQA.OUT" .
    ;;
hang)
    exec sleep 100000
    ;;
esac
exit 0
