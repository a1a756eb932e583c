#include "app/main_window.h"

int main() { return brisel::RunProgram(); }
