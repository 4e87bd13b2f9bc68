#include "tomvar/tomvar.h"

int main(int argc, char**)
{
    return RunTomvar(".", argc == 2);
}
