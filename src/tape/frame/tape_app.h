#pragma once

// Starts the tape program: the questions when the controller or another tape program runs, the drives, the window.
int RunTapeProgram(int argc, char** argv);
