// Tempiro: a keyboard-driven darkroom timer.
#include "ui/program.h"

int main(int argc, char** argv) {
    return tempiro::run_program(argc, argv);
}
