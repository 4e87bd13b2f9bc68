#include "support/harness/test_home.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    const TemporaryHome home;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
