#include "dalgren/dalgren.h"

int main(int argc, char** argv)
{
    return RunDalgren({argv + 1, argv + argc});
}
