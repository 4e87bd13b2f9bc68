#include "tape/frame/tape_app.h"

int main(int argc, char** argv)
{
    return RunTapeProgram(argc, argv);
}
