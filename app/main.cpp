/*
 * Starts the program with the product's configuration and returns its exit code.
 */
#include "app/main_window.h"
#include "app/program_configuration.h"

int main() { return brisel::RunProgram(brisel::ProductConfiguration()); }
