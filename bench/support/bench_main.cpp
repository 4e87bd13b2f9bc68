#include "bench/support/yardstick.h"
#include "support/harness/test_home.h"

int main(int argc, char** argv)
{
    const TemporaryHome home;
    return RunBenchmarks(argc, argv);
}
