/*
 * Hands the arguments to the run driver and returns its exit code.
 */
#include "run/driver.h"

int main(int argc, char** argv) { return tarvelon::run::run_program(argc, argv); }
